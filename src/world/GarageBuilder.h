// The garage set (map id 3) as maps.json "garage" describes it: the showroom floor with its
// turntable, the room round it, its lights, the showroom camera's target and the rider-select spawn.
// The showroom orbit turns round the world origin 2 units below it, so the set stands on the origin
// with the top of its floor at about y = -3 and the bike on it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Light.h"
#include "world/WorldLayers.h"

class GarageBuilder {
public:
    struct Pose {
        engine::Vector3 position, euler;
    };
    struct LightData {
        engine::Light::Type type = engine::Light::Type::Point;
        Pose pose;
        engine::Color color = engine::Color::white;
        float intensity = 1;
        float range = 10;
        float spotAngle = 30;  // spot lights: the cone's full angle, degrees
    };
    // Defaults: the shipped set.
    struct Set {
        engine::Vector3 floorTop{0, -3, 0};  // the centre of the floor's top face
        engine::Vector3 floorSize{24, 0.2f, 24};
        engine::Color floorColor{0.18f, 0.18f, 0.2f, 1};
        std::string floorTag = "street";
        float floorSmoothness = 0.6f;  // a polished floor that catches the lights' highlights
        float turntableRadius = 3.2f;
        engine::Color turntableColor{0.35f, 0.35f, 0.38f, 1};
        engine::Vector3 roomSize{24, 8, 24};
        engine::Color wallColor{0.1f, 0.1f, 0.12f, 1};
        std::vector<LightData> lights;
        Pose showroomCameraTarget{{0, -2, 0}, {}};
        Pose riderSelectSpawn{{0, -2.95f, 0}, {0, 150, 0}};
    };

    struct Result {
        engine::Handle<engine::GameObject> floor;
        engine::Handle<engine::Transform> showroomCameraTarget;
        engine::Handle<engine::Transform> riderSelectSpawn;
    };

    // The "garage" section of the maps catalogue; a missing or malformed one is logged and the
    // shipped set used.
    static Set Load(const std::string& mapsPath);
    static Result Build(const Set& set, engine::Transform& root, const WorldLayers& layers);
};
