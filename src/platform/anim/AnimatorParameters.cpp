/*
 * Keeps floats, bools and triggers alike as one float each, so a single lookup and setter serve
 * all three types.
 */
#include "platform/anim/AnimatorParameters.h"

namespace engine {

void AnimatorParameters::Add(std::string name, Type type, float defaultValue) {
    // The first definition of a name wins; adding it again changes neither type nor value.
    if (IndexOf(name) >= 0) return;
    parameters_.push_back(
        {std::move(name), type, type == Type::Float ? defaultValue : (defaultValue != 0 ? 1.0f : 0.0f)});
}

int AnimatorParameters::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

float AnimatorParameters::GetFloat(std::string_view name) const {
    const int index = IndexOf(name);
    return index >= 0 ? ValueAt(index) : 0.0f;
}

void AnimatorParameters::SetFloat(std::string_view name, float value) {
    const int index = IndexOf(name);
    if (index < 0) return;
    Parameter& parameter = parameters_[static_cast<size_t>(index)];
    // Bools and triggers are squeezed to 0 or 1 here, so 0.3 is stored as 1; SetValueAt skips this
    // step.
    parameter.value = parameter.type == Type::Float ? value : (value != 0 ? 1.0f : 0.0f);
}

}  // namespace engine
