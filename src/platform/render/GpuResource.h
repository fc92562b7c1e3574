// The GPU-side copy of a mesh or a texture. The CPU-side object owns it, so GPU memory goes when the
// mesh or texture goes; the backend that made it fills it in and knows its real type.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

// Versions of meshes and textures come from one counter, so a version names one state of one
// object: a new mesh or texture that reuses a freed one's address never looks like the old one.
// Atomic: images may be decoded into textures off the main thread.
inline uint64_t NextResourceVersion() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

struct GpuResourceSlot {
    std::unique_ptr<GpuResource> resource;
    uint64_t uploadedVersion = 0;  // the owner's version() when it was last uploaded
};

}  // namespace engine
