// The scene's single skid-mark renderer: a ring of the last MaxMarks marks, drawn as one dynamic mesh
// of chained quads. Emitters add marks and keep the index of their last one to chain the next to it;
// a chain breaks (the next mark starts afresh) when the emitter passes -1 (it does so after a world
// re-centring) and when the previous mark has already left the ring.
//
// Storage is made once; adding marks and rebuilding the mesh allocate nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector.h"

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace engine

class Skidmarks : public engine::Component {
public:
    struct MarkSection {
        engine::Vector3 Pos;  // lifted by GroundOffset along the normal
        engine::Vector3 Normal;
        engine::Vector4 Tangent;
        engine::Vector3 Posl, Posr;  // left and right edge points
        float Intensity = 0;         // at most 1
        int LastIndex = -1;          // the previous mark of the chain
    };

    static inline Skidmarks* Instance = nullptr;

    int MaxMarks = 1024;
    float GroundOffset = 0.02f;
    // A chained mark closer than this to its previous mark is not added (the previous index is answered).
    float MinDistance = 0.1f;
    // Scene data: the marks' material (alpha-blended, vertex colours carry the intensity).
    std::shared_ptr<engine::Material> material;

    // Adds a mark chained to `lastIndex` (-1 starts a chain) and answers its index for the next one.
    int AddSkidMark(engine::Vector3 pos, engine::Vector3 normal, float intensity, float width, int lastIndex);

    // ---- read by tests and the renderer
    int markCount() const { return markCount_; }
    const MarkSection* Mark(int index) const;
    const engine::Mesh& mesh() const { return *mesh_; }
    // Rebuilds the mesh now if marks were added since the last rebuild (also done after each frame).
    void RebuildIfChanged();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Still in the ring (the newest MaxMarks marks).
    bool IsLive(int index) const {
        return index >= 0 && index < markCount_ && markCount_ - index <= MaxMarks;
    }
    MarkSection& Slot(int index) { return marks_[static_cast<size_t>(index % MaxMarks)]; }

    std::vector<MarkSection> marks_;
    int markCount_ = 0;
    bool updated_ = false;
    std::shared_ptr<engine::Mesh> mesh_;
    std::vector<engine::Vector3> vertices_, normals_;
    std::vector<engine::Color32> colors_;
    std::vector<engine::Vector2> uvs_;
    std::vector<uint32_t> triangles_;
};
