#include "world/CityBuildingMesher.h"

#include <cmath>

#include "platform/engine/Mathf.h"
#include "world/CityPalette.h"

using engine::Color32;
using engine::Vector3;

namespace {

// Where each floor's window band starts and ends above the floor, and the parapet kept free above the top.
constexpr float kWindowBottom = 1.0f;
constexpr float kWindowTop = 2.2f;
constexpr float kParapet = 0.4f;

// One facade: alternate wall and window bands from the ground to the roof.
void AddFacade(CityMeshBatch& batch, Vector3 from, Vector3 to, float height, Vector3 facing, Color32 wall) {
    auto band = [&](float low, float high, Color32 color) {
        const Vector3 a{0, low, 0}, b{0, high, 0};
        batch.AddQuad(from + a, to + a, to + b, from + b, facing, color, CityMeshBatch::Render);
    };
    float wallFrom = 0;
    for (float floor = 0; floor + kWindowTop <= height - kParapet; floor += CityBuildingMesher::FloorHeight) {
        band(wallFrom, floor + kWindowBottom, wall);
        band(floor + kWindowBottom, floor + kWindowTop, CityPalette::window);
        wallFrom = floor + kWindowTop;
    }
    band(wallFrom, height, wall);
}

}  // namespace

void CityBuildingMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    for (const CityMap::Building& building : city.buildings) {
        CityMeshBatch& batch = grid.Batch(building.base.x, building.base.z, CityChunkGrid::Layer::Buildings);
        const Vector3 base{building.base.x, building.base.y, building.base.z};
        const Color32 wall = CityPalette::facades[building.style % CityPalette::facades.size()];
        batch.AddBox(base, {building.halfX * 2, building.height, building.halfZ * 2}, building.yaw, wall,
                     CityMeshBatch::Collision);

        const float yaw = building.yaw * engine::Mathf::Deg2Rad;
        const Vector3 right = Vector3{std::cos(yaw), 0, -std::sin(yaw)} * building.halfX;
        const Vector3 forward = Vector3{std::sin(yaw), 0, std::cos(yaw)} * building.halfZ;
        const Vector3 corners[4] = {base - right - forward, base - right + forward, base + right + forward,
                                    base + right - forward};
        const Vector3 roof{0, building.height, 0};
        batch.AddQuad(corners[0] + roof, corners[1] + roof, corners[2] + roof, corners[3] + roof, Vector3::up,
                      CityPalette::Darker(wall, 70), CityMeshBatch::Render);
        for (int i = 0; i < 4; ++i) {
            const Vector3 from = corners[i], to = corners[(i + 1) % 4];
            AddFacade(batch, from, to, building.height, (from + to) * 0.5f - base, wall);
        }
    }
}
