/*
 * Appends states and transitions to the controller's lists and looks states up by name; the index
 * AddState returns is the state's position, so reordering or erasing states would break
 * transitions that refer to it.
 */
#include "platform/anim/AnimatorController.h"

namespace engine {

int AnimatorController::AddState(std::string name, std::shared_ptr<const Motion> motion, float speed) {
    states.push_back({std::move(name), std::move(motion), speed});
    return static_cast<int>(states.size()) - 1;
}

void AnimatorController::AddTransition(int from, int to, std::vector<Condition> conditions, float duration) {
    transitions.push_back({from, to, std::move(conditions), duration});
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    // With duplicate names the first state added is the one found.
    return -1;
}

}  // namespace engine
