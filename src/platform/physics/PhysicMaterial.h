// Surface properties of a collider: friction and bounciness, and how two surfaces combine them.
#pragma once

namespace engine {

struct PhysicMaterial {
    // When the two surfaces ask for different modes, the one listed later wins.
    enum class Combine { Average, Minimum, Multiply, Maximum };

    // A contact whose surfaces slide past each other slower than 0.1 m/s uses the static coefficient,
    // faster ones the dynamic coefficient.
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;

    static float CombineValues(float a, Combine modeA, float b, Combine modeB) {
        const Combine mode = static_cast<int>(modeA) > static_cast<int>(modeB) ? modeA : modeB;
        switch (mode) {
            case Combine::Minimum:
                return a < b ? a : b;
            case Combine::Multiply:
                return a * b;
            case Combine::Maximum:
                return a > b ? a : b;
            case Combine::Average:
                break;
        }
        return (a + b) * 0.5f;
    }
};

}  // namespace engine
