// The GPU copies of meshes and textures for the GL backend. A copy lives in the mesh's or texture's
// own slot, so it goes with it; it is made on first use and refreshed whenever the source's version
// moves on. Copies made by a backend that has since gone are not touched (their context is gone too)
// and are replaced on use.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/render/IndexList.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace engine {

class GlResources {
public:
    // Where each sub-mesh starts in the index buffer.
    struct MeshRange {
        GLuint vertexArray;
        GLuint indexBuffer;                                    // the sub-meshes' lists, one after another
        std::vector<std::pair<uint32_t, uint32_t>> subMeshes;  // first index, index count
    };

    // `instanceBuffer` is bound to attributes 4-7 of every mesh's vertex array (the backend points
    // them at each batch's matrices before drawing).
    // `instanceColorBuffer` likewise to attribute 8 (one colour per instance).
    GlResources(GLuint instanceBuffer, GLuint instanceColorBuffer);
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    const MeshRange& Prepare(const Mesh& mesh);
    // A texture, or the white texture for none.
    GLuint Prepare(const Texture2D* texture);
    // The element buffer of a list of indices; leaves no vertex array bound.
    GLuint Prepare(const IndexList& list);

private:
    std::shared_ptr<int> alive_;  // copies hold it weakly: expired means their context is gone
    GLuint instanceBuffer_;
    GLuint instanceColorBuffer_;
    GLuint white_ = 0;
    std::vector<uint8_t> scratch_;
};

}  // namespace engine
