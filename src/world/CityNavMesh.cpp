/*
 * Turns a city's road triangles into navigation geometry and manages the life of the resulting
 * mesh. A stored recipe starts a background build on enable, Update collects the result, and
 * AddToWorld registers it. Both `data` and a running build outlast disabling, so showing the map
 * again needs no new build.
 */
#include "world/CityNavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"

using engine::Vector3;

engine::NavMeshGeometry CityNavMesh::RoadGeometry(const CityMap& city, uint8_t area) {
    engine::NavMeshGeometry geometry;
    geometry.vertices.reserve(city.navIndices.size() * 2);
    std::array<CityMap::Vec3, 4> offsets;
    for (size_t t = 0; t + 2 < city.navIndices.size(); t += 3) {
        Vector3 corners[3];
        Vector3 centre;
        for (int i = 0; i < 3; ++i) {
            const CityMap::Vec3& v = city.navVertices[city.navIndices[t + i]];
            corners[i] = {v.x, v.y, v.z};
            centre = centre + corners[i] / 3.0f;
        }
        // Largest x or z distance from the centre to a corner, so a triangle counts as near a wrap
        // edge by its extent, not just its centre.
        float reach = 0;
        for (const Vector3& corner : corners) {
            reach = std::max({reach, std::fabs(corner.x - centre.x), std::fabs(corner.z - centre.z)});
        }
        const int count = city.WrapOffsets(centre.x, centre.z, reach, offsets);
        // The unshifted triangle is not added separately; it comes from a zero offset among those
        // returned.
        for (int o = 0; o < count; ++o) {
            const Vector3 shift{offsets[o].x, offsets[o].y, offsets[o].z};
            geometry.AddTriangle(corners[0] + shift, corners[1] + shift, corners[2] + shift, area);
        }
    }
    return geometry;
}

void CityNavMesh::BuildWhenShown(Recipe recipe) {
    recipe_ = std::move(recipe);
    // An already active component gets no further enable call by itself, so the build is started
    // here.
    if (isActiveAndEnabled()) OnEnable();
}

void CityNavMesh::OnEnable() {
    if (recipe_) {
        // One worker thread for the tiles: the build shares the cores with the game it runs beside.
        pending_ = std::async(std::launch::async, [recipe = std::move(*recipe_)] {
            return recipe.cachePath.empty()
                       ? engine::NavMeshBuilder::Build(recipe.geometry, recipe.settings, 1)
                       : engine::NavMeshBuilder::BuildCached(recipe.geometry, recipe.settings,
                                                             recipe.cachePath, 1);
        });
        pendingSince_ = engine::Time::frameCount();
        // Moving from the recipe leaves the optional engaged. Without this reset, the next enable
        // would start another build from emptied data.
        recipe_.reset();
    }
    AddToWorld();
}

void CityNavMesh::Update() {
    if (!pending_.valid()) return;
    // The frame the mesh joins in decides what the traffic finds on the roads, so a run that must
    // replay takes it in a fixed frame, whatever the speed of the machine.
    const bool ready = pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!engine::WorkDelivery::DueNow(pendingSince_, ready)) return;
    // get() empties the future, so later updates return early. It would wait here if delivery fell
    // due before the build had finished.
    data = pending_.get();
    if (!data) engine::Log::Error("{}: the road navigation mesh could not be built.", gameObject().name);
    AddToWorld();
}

void CityNavMesh::AddToWorld() {
    // Reached from both OnEnable and Update; the id check prevents a second registration.
    if (data && instanceId_ == 0) instanceId_ = engine::NavMesh::AddNavMeshData(data);
}

void CityNavMesh::OnDisable() {
    if (instanceId_ != 0) engine::NavMesh::RemoveNavMeshData(instanceId_);
    // Clearing the id lets the next enable register the mesh again.
    instanceId_ = 0;
}
