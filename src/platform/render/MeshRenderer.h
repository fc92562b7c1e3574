// Draws a mesh with the renderer's materials: sub-mesh i with material i (sub-meshes without a
// material are not drawn). Renderers that share a mesh and a material are drawn together in one
// instanced draw.
#pragma once

#include <memory>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    const Mesh* drawnMesh() const override { return mesh_.get(); }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
