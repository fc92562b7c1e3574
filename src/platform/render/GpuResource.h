// The GPU-side copy of a mesh or a texture. The CPU-side object owns it, so GPU memory goes when the
// mesh or texture goes; the backend that made it fills it in and knows its real type.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
};

struct GpuResourceSlot {
    std::unique_ptr<GpuResource> resource;
    uint64_t uploadedVersion = 0;  // the owner's version() when it was last uploaded
};

}  // namespace engine
