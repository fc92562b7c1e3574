// Builds a wheel model: the tyre, the rim, what joins the rim to the hub (wire spokes, cast blades,
// split spokes, turbine vanes or a solid disc), the hub and the brake disc. The wheel turns about its
// local x axis and is centred on its root.
#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"

class WheelModelFactory {
public:
    enum class Style { Spoke, Blade, Split, Turbine, Disc };

    struct Wheel {
        float radius = 0.35f;  // to the tread
        float width = 0.14f;   // of the tyre
        engine::Color rimColor{0.8f, 0.8f, 0.82f, 1};
        int spokes = 24;  // spokes, blades or vanes (a disc has none)
        Style style = Style::Spoke;
    };

    // "spoke", "blade", "split", "turbine", "disc"; false for a name that is not a style.
    static bool ParseStyle(const std::string& name, Style& style);
    // A new wheel object under `parent`, at its origin, on its layer.
    static engine::GameObject& Instantiate(const Wheel& wheel, engine::Transform& parent,
                                           const std::string& name);
};
