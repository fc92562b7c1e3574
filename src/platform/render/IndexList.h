// Indices into a mesh's vertices kept apart from the mesh's own sub-mesh lists: a list that a
// renderer refills now and then (the chunks of a chunked renderer that a view sees) and that is drawn
// over the mesh's vertex buffer. Every refill bumps version(), so the GPU copy follows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/GpuResource.h"

namespace engine {

class IndexList {
public:
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Refilling: Clear(), Append() the ranges, and the next draw uploads the whole list.
    void Clear() {
        indices_.clear();
        version_ = NextResourceVersion();
    }
    void Append(const uint32_t* first, size_t count) {
        indices_.insert(indices_.end(), first, first + count);
    }

    uint64_t version() const { return version_; }
    GpuResourceSlot& gpuSlot() const { return gpu_; }

private:
    std::vector<uint32_t> indices_;
    uint64_t version_ = NextResourceVersion();
    mutable GpuResourceSlot gpu_;
};

}  // namespace engine
