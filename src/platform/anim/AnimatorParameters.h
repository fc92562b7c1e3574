// An animator's named parameters: floats, bools and triggers (a bool that a transition consumes).
// Unknown names read as 0 / false; setting an unknown name does nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorParameters {
public:
    enum class Type { Float, Bool, Trigger };
    struct Parameter {
        std::string name;
        Type type = Type::Float;
        float value = 0;  // bools and triggers: 0 or 1
    };

    void Add(std::string name, Type type, float defaultValue = 0);
    // -1 when there is no parameter of that name.
    int IndexOf(std::string_view name) const;

    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const { return GetFloat(name) != 0; }
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
    void SetTrigger(std::string_view name) { SetFloat(name, 1); }
    void ResetTrigger(std::string_view name) { SetFloat(name, 0); }

    const std::vector<Parameter>& all() const { return parameters_; }
    float ValueAt(int index) const { return parameters_[static_cast<size_t>(index)].value; }
    void SetValueAt(int index, float value) { parameters_[static_cast<size_t>(index)].value = value; }

private:
    std::vector<Parameter> parameters_;
};

}  // namespace engine
