// Builds a bike model from its catalogue description: the body (frame, tank, seat, tail, fairing
// where the style has one, side covers, engine, exhausts, swing arm) on the main body, the forks,
// handlebars, headlight and front mudguard on the steer pivot, the wheel axles with the wheel spawn
// points under them, and every point the bike's physics, rider and camera use. Wheels are not part of
// the body: the workshop puts them on (SetVehicleWheels), so they can be swapped.
//
// Coordinates are the bike's own: x to the right, y up from the ground under the tyres, z forward.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Vector.h"

struct BikeDefinition;
class BikeConfig;

class BikeModelFactory {
public:
    // What shapes the body; each bike of the catalogue reads as its style at a glance.
    enum class Style { Commuter, Tourer, Naked, Sport, Enduro, Superbike };

    struct Pose {
        engine::Vector3 position;
        engine::Vector3 euler;  // degrees
    };
    // A surface of the bike: paint, accent, frame, seat, chrome.
    struct MaterialData {
        std::string name;
        engine::Color color = engine::Color::white;
        float metallic = 0;
        float smoothness = 0.5f;
    };
    struct Exhaust {
        engine::Vector3 position;  // where the silencer ends towards the front
        float length = 0.5f;
        float radius = 0.05f;
    };
    struct Model {
        Style style = Style::Commuter;
        // Index = material slot of the body's meshes; the paint and accent slots come first.
        std::vector<MaterialData> materials;
        // The material slots that take the workshop's paint colour.
        std::vector<int> paintSlots;
        std::vector<Exhaust> exhausts;
        // True when the style wears a full fairing with a screen.
        bool fairing = false;
        Pose mainBody, steerPivot, frontWheelSpawn, rearWheelSpawn, wheelAxleFront, wheelAxleBack,
            nitroParticleL, nitroParticleR, camera3rdPerson, camera1stPerson, riderSpawn, rightHand, leftHand,
            rightFoot, leftFoot, eventPoint;
    };

    // "commuter", "tourer", ...; false for a name that is not a style.
    static bool ParseStyle(const std::string& name, Style& style);

    // Builds the bike under `root` and adds its BikeConfig (a copy of the definition, with every
    // transform, the paint slots and the IK points wired).
    static BikeConfig& Build(engine::GameObject& root, const BikeDefinition& bike);
    // A new bike object made from `bike` (its components wake once it is built).
    static BikeConfig& Instantiate(const BikeDefinition& bike, engine::Transform* parent = nullptr);
};
