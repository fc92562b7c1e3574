// Builds a traffic car from its template: a kinematic rigid body with a box collider on the "Traffic"
// layer, a painted body (one shared white material, the car's paint as its renderer's instance
// colour, so every car of a template is one draw), a details mesh (glass, bumpers, lights, plates,
// the police stripe and light bar, the taxi sign, the lorry's cargo box), brake lights that switch
// between two shared materials, turning visual wheels, wheel colliders, the engine, transmission,
// horn and burning sounds, the AICarHandler with its tuning and the VehicleRefData the runtime reads.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/GameObject.h"
#include "traffic/TrafficVehicleTemplate.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
class Material;
class Mesh;
}  // namespace engine

class TrafficCarBuilder {
public:
    // Shared by every car.
    struct Assets {
        std::shared_ptr<engine::Material> paint, details, tyre, rim, brakeLightsOff, brakeLightsOn;
        // A clip by name; null (or a null answer) leaves that sound silent.
        std::function<std::shared_ptr<const engine::AudioClip>(const std::string&)> clip;
        engine::AudioMixerGroup* mixer = nullptr;
        int layer = 0;

        // The materials above, made with their usual colours.
        static Assets MakeDefault();
    };
    // Made once per template and shared by its cars.
    struct Meshes {
        std::shared_ptr<engine::Mesh> body, details, brakeLights, wheel;
    };

    // Wheels of one size and width, shared by the templates that have them: their cars' wheels are
    // then one instanced draw per material rather than one per template.
    using WheelMeshes = std::map<std::pair<float, float>, std::shared_ptr<engine::Mesh>>;

    // With `wheels`, a wheel mesh made for an earlier template of the same wheel size is reused.
    static Meshes BuildMeshes(const TrafficVehicleTemplate& car, WheelMeshes* wheels = nullptr);
    // Fills `root` (named and placed already); the paint is drawn from the shared random source.
    static void Build(engine::GameObject& root, const TrafficVehicleTemplate& car, const Meshes& meshes,
                      const Assets& assets);
};
