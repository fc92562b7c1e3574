// The city cut into square chunks: each chunk gathers the geometry of the items that stand in it
// (by their canonical position), one batch per kind of surface, so the whole city is drawn by a few
// hundred renderers and collides through as many static triangle meshes. Flat surfaces and water
// are split at chunk borders; items that stand across a border stay whole in their own chunk.
#pragma once

#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"
#include "world/CityMeshBatch.h"
#include "world/CityRect.h"
#include "world/citymap/CityMap.h"

class CityChunkGrid {
public:
    // What a chunk holds, one batch each; the first six are the ground surfaces of CityMap::Surface.
    // Facades (the walls with their windows), scenery (lamp posts, trees, roof clutter) and details
    // (benches, bushes, hydrants: small, drawn only nearby) are drawn and never collide; what of
    // them should stop the bike collides through the structures.
    enum class Layer : int {
        Street,
        Pavement,
        Grass,
        Sand,
        Dirt,
        Ramp,
        Buildings,
        Structures,
        Water,
        Facades,
        Scenery,
        Details
    };
    static constexpr int LayerCount = 12;
    // World units to texture coordinates on the faces of each layer (its texture's tile size).
    static float TextureScaleOf(Layer layer);
    static Layer LayerOf(CityMap::Surface surface) { return static_cast<Layer>(surface); }

    // The trigger volume of the water inside one chunk (world space).
    struct WaterVolume {
        engine::Vector3 center, size;
    };

    struct Chunk {
        int column = 0, row = 0;
        engine::Vector3 origin;  // the cell's corner at ground level; batches are relative to it
        std::vector<CityMeshBatch> batches;
        std::vector<WaterVolume> water;

        CityMeshBatch& operator[](Layer layer) { return batches[static_cast<size_t>(layer)]; }
        const CityMeshBatch& operator[](Layer layer) const { return batches[static_cast<size_t>(layer)]; }
        // The world box around all it holds; false for an empty chunk.
        bool Extent(engine::Vector3& min, engine::Vector3& max) const;
    };

    // A square grid over the world of side `worldSize`, centred on the origin.
    CityChunkGrid(float worldSize, float chunkSize);

    // The chunk of an item at a canonical position; positions past an edge belong to the edge's chunks.
    Chunk& At(float x, float z);
    CityMeshBatch& Batch(float x, float z, Layer layer) { return At(x, z)[layer]; }
    // A flat rectangle at height y facing up, split at the chunk borders.
    void AddRect(const CityRect& rect, float y, Layer layer, engine::Color32 color,
                 CityMeshBatch::Parts parts = CityMeshBatch::Both);
    // A water volume from bottomY to topY, split at the chunk borders.
    void AddWater(const CityRect& rect, float bottomY, float topY);

    const std::vector<Chunk>& chunks() const { return chunks_; }

private:
    int Column(float x) const;
    // The part of the ground a chunk owns: its cell, reaching out to infinity at the world's edges.
    CityRect Cell(int column, int row) const;
    template <typename Visit>
    void ForEachCell(const CityRect& rect, Visit&& visit);

    float half_, chunkSize_;
    int columns_;
    std::vector<Chunk> chunks_;
};
