/*
 * Cuts a square world into a grid of equal chunks and sorts geometry into them. An item that stays
 * whole goes through At to the chunk under its position, while flat rectangles and water go
 * through ForEachCell, which hands each chunk its own part. Both paths rely on Column clamping to
 * the grid and on chunks_ being stored row by row.
 */
#include "world/CityChunkGrid.h"

#include <algorithm>
#include <cmath>

using engine::Vector3;

namespace {
constexpr float kOutside = 1e9f;
}

// With no default label, a compiler that checks switches can point out a new Layer that has no
// scale. Layers that break out share the last return, one texture repeat per 4 units.
float CityChunkGrid::TextureScaleOf(Layer layer) {
    switch (layer) {
        case Layer::Street:
            return 1 / 6.0f;
        case Layer::Pavement:
            return 1 / 1.6f;  // two slabs of 0.8 each way per tile
        case Layer::Grass:
        case Layer::Sand:
        case Layer::Dirt:
            return 1 / 5.0f;
        case Layer::Water:
            return 1 / 12.0f;
        case Layer::Facades:
            return 1;  // facades map their own coordinates
        case Layer::Ramp:
        case Layer::Buildings:
        case Layer::Structures:
        case Layer::Scenery:
        case Layer::Details:
            break;
    }
    return 1 / 4.0f;
}

// Leaves min and max untouched when it returns false, so a caller must check the result before
// using them.
bool CityChunkGrid::Chunk::Extent(Vector3& min, Vector3& max) const {
    bool found = false;
    auto grow = [&](Vector3 low, Vector3 high) {
        min = found ? Vector3::Min(min, low) : low;
        max = found ? Vector3::Max(max, high) : high;
        found = true;
    };
    for (const CityMeshBatch& batch : batches) {
        if (!batch.empty()) grow(batch.min(), batch.max());
    }
    for (const WaterVolume& volume : water)
        grow(volume.center - volume.size * 0.5f, volume.center + volume.size * 0.5f);
    return found;
}

CityChunkGrid::CityChunkGrid(float worldSize, float chunkSize)
    : half_(worldSize * 0.5f),
      chunkSize_(chunkSize),
      columns_(std::max(1, static_cast<int>(std::ceil(worldSize / chunkSize)))) {
    // Sized once here, so later calls do not move the chunks that At hands out by reference.
    chunks_.resize(static_cast<size_t>(columns_) * columns_);
    for (int row = 0; row < columns_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            Chunk& chunk = chunks_[static_cast<size_t>(row) * columns_ + column];
            chunk.column = column;
            chunk.row = row;
            chunk.origin = {-half_ + column * chunkSize_, 0, -half_ + row * chunkSize_};
            // Batches are added in the order of Layer's values, because operator[] uses the value
            // as the index.
            chunk.batches.reserve(LayerCount);
            for (int layer = 0; layer < LayerCount; ++layer)
                chunk.batches.emplace_back(chunk.origin, TextureScaleOf(static_cast<Layer>(layer)));
        }
    }
}

int CityChunkGrid::Column(float x) const {
    // With a world of 1000 and chunks of 100, x = 250 gives column 7, and x = 600 gives 11,
    // clamped to 9. The grid is square, so the same sum turns z into a row.
    return std::clamp(static_cast<int>(std::floor((x + half_) / chunkSize_)), 0, columns_ - 1);
}

CityChunkGrid::Chunk& CityChunkGrid::At(float x, float z) {
    return chunks_[static_cast<size_t>(Column(z)) * columns_ + Column(x)];
}

CityRect CityChunkGrid::Cell(int column, int row) const {
    CityRect cell{-half_ + column * chunkSize_, -half_ + row * chunkSize_, -half_ + (column + 1) * chunkSize_,
                  -half_ + (row + 1) * chunkSize_};
    // Border cells reach far out, so a rectangle past the world's edge is kept whole instead of
    // cropped.
    if (column == 0) cell.minX = -kOutside;
    if (row == 0) cell.minZ = -kOutside;
    if (column == columns_ - 1) cell.maxX = kOutside;
    if (row == columns_ - 1) cell.maxZ = kOutside;
    return cell;
}

template <typename Visit>
void CityChunkGrid::ForEachCell(const CityRect& rect, Visit&& visit) {
    if (rect.empty()) return;
    for (int row = Column(rect.minZ); row <= Column(rect.maxZ); ++row) {
        for (int column = Column(rect.minX); column <= Column(rect.maxX); ++column) {
            const CityRect part = rect.Intersect(Cell(column, row));
            // The loops include the last row and column, so a part can come out empty and is
            // skipped.
            if (!part.empty()) visit(chunks_[static_cast<size_t>(row) * columns_ + column], part);
        }
    }
}

void CityChunkGrid::AddRect(const CityRect& rect, float y, Layer layer, engine::Color32 color,
                            CityMeshBatch::Parts parts) {
    ForEachCell(rect, [&](Chunk& chunk, const CityRect& part) {
        chunk[layer].AddRect(part.minX, part.minZ, part.maxX, part.maxZ, y, color, parts);
    });
}

void CityChunkGrid::AddWater(const CityRect& rect, float bottomY, float topY) {
    ForEachCell(rect, [&](Chunk& chunk, const CityRect& part) {
        const Vector3 min{part.minX, bottomY, part.minZ}, max{part.maxX, topY, part.maxZ};
        chunk.water.push_back({(min + max) * 0.5f, max - min});
    });
}
