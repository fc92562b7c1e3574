// An animator's graph, shared by every animator that plays it: the parameters with their defaults,
// the states (each a motion and a playback speed), the state entered first, and the transitions with
// their conditions. A transition from "any state" (from = -1) may fire from every other state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorParameters.h"
#include "platform/anim/Motion.h"

namespace engine {

class AnimatorController {
public:
    struct State {
        std::string name;
        std::shared_ptr<const Motion> motion;
        float speed = 1;
    };
    struct Condition {
        enum class Mode { If, IfNot, Greater, Less };
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;  // all must hold; triggers among them are consumed
        float duration = 0.25f;             // seconds of cross-fade
    };

    AnimatorParameters parameters;  // the defaults each animator starts with
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    int AddState(std::string name, std::shared_ptr<const Motion> motion, float speed = 1);
    void AddTransition(int from, int to, std::vector<Condition> conditions, float duration = 0.25f);
    // -1 when there is no state of that name.
    int StateIndex(std::string_view name) const;
};

}  // namespace engine
