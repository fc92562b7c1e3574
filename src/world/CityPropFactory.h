// Loose props (cones, barriers, bins, crates): one object each with a renderer, a box collider and a
// rigid body. A prop is created the way the frozen-prop behaviour keeps a prop no camera sees: its
// renderer switched off (the frozen-prop manager shows the props when their map opens), its
// collider off and its body kinematic, out of the simulation; gravity off and every axis frozen, so
// that once seen and back in the simulation it stands still until the player knocks it over.
// The props of one kind share a mesh, and all props share one material.
#pragma once

#include <array>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "world/WorldLayers.h"
#include "world/citymap/CityMap.h"

class CityPropFactory {
public:
    CityPropFactory(std::shared_ptr<engine::Material> material, WorldLayers::Placement placement);

    // The prop standing at its place shifted by `offset` (a copy across a wrap edge), under `parent`.
    engine::GameObject* Create(const CityMap::Prop& prop, engine::Vector3 offset,
                               engine::Transform& parent) const;

private:
    struct Kind {
        const char* name;
        std::shared_ptr<engine::Mesh> mesh;
        engine::Vector3 size;  // the collider, standing on the prop's origin
        float mass;
    };
    std::shared_ptr<engine::Material> material_;
    WorldLayers::Placement placement_;
    std::array<Kind, 4> kinds_;  // by CityMap::PropType
};
