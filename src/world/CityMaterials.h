// The materials the city is drawn with, one per kind of chunk surface, each with a small tiling
// texture made here in code (asphalt grain, pavement slabs, grass, rippled sand, concrete, windows).
// The textures are grey: the meshes' vertex colours paint them. Facade textures keep the glass
// out of the paint (their alpha marks where the vertex colour applies), so a red brick wall keeps
// dark blue windows. The water moves: its ripples drift with time.
//
// Built once per world and shared by every chunk and prop of it.
#pragma once

#include <array>
#include <memory>

#include "platform/render/Material.h"
#include "world/CityChunkGrid.h"

class CityMaterials {
public:
    CityMaterials();

    const std::shared_ptr<engine::Material>& For(CityChunkGrid::Layer layer) const {
        return byLayer_[static_cast<size_t>(layer)];
    }
    // The loose props: painted by their vertex colours on fine concrete.
    const std::shared_ptr<engine::Material>& props() const { return props_; }

private:
    std::array<std::shared_ptr<engine::Material>, CityChunkGrid::LayerCount> byLayer_;
    std::shared_ptr<engine::Material> props_;
};
