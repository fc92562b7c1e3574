/*
 * Makes and refreshes the GL objects behind meshes, index lists and textures. Each Prepare takes
 * the source's slot, lets OwnedCopy find or create a copy tied to this object's alive_ token, and
 * uploads only when the slot's version differs from the source's. An upload changes the current GL
 * bindings while a cached return leaves them alone, so callers bind what they need afterwards.
 * Mesh uploads build their vertices, then their indices, in the shared scratch_ buffer.
 */
#include "platform/render/GlResources.h"

#include <algorithm>

namespace engine {

namespace {

// SetUpVertexArray takes its offsets from this struct, so members may move, but a change of type
// or count needs the matching attribute pointer changed too.
struct PackedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    uint8_t part[4];  // the part of a combined model and its look; the rest is padding
};
// Eight floats (32 bytes) plus two groups of four bytes; any padding would upload unused bytes
// with every vertex.
static_assert(sizeof(PackedVertex) == 40);

// The constructor only reserves names. The vertex array's layout and range.indexBuffer are filled
// in by the first Prepare.
class GlMesh : public GpuResource {
public:
    explicit GlMesh(std::weak_ptr<int> owner) : owner(std::move(owner)) {
        glGenVertexArrays(1, &range.vertexArray);
        glGenBuffers(1, &vertices);
        glGenBuffers(1, &indices);
    }
    ~GlMesh() override {
        // GL names are plain numbers that another context may use again, so deleting them after
        // their own context has gone could destroy unrelated objects.
        if (owner.expired()) return;
        glDeleteVertexArrays(1, &range.vertexArray);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
    }
    std::weak_ptr<int> owner;
    GlResources::MeshRange range;
    GLuint vertices = 0, indices = 0;
};

// One GL name (a buffer, a texture), deleted with its owner unless its context is gone.
template <void (*Make)(GLuint&), void (*Free)(GLuint)>
class GlName : public GpuResource {
public:
    // The initialiser of id runs before this body, so the name written by Make is kept.
    explicit GlName(std::weak_ptr<int> owner) : owner(std::move(owner)) { Make(id); }
    ~GlName() override {
        if (!owner.expired()) Free(id);
    }
    std::weak_ptr<int> owner;
    GLuint id = 0;
};
// These wrappers give the GL calls the one-name form GlName expects; epoxy's entry points are
// function pointer variables, which cannot be template arguments.
void MakeBuffer(GLuint& id) {
    glGenBuffers(1, &id);
}
void FreeBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
void MakeTexture(GLuint& id) {
    glGenTextures(1, &id);
}
void FreeTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
using GlBuffer = GlName<MakeBuffer, FreeBuffer>;
using GlTexture = GlName<MakeTexture, FreeTexture>;

// Returns the slot's copy if it has type T and belongs to `alive`, else puts a new one in its
// place. An empty slot fails the cast and takes the same path.
template <typename T>
T* OwnedCopy(GpuResourceSlot& slot, const std::shared_ptr<int>& alive) {
    auto* copy = dynamic_cast<T*>(slot.resource.get());
    if (copy && copy->owner.lock() == alive) return copy;
    slot.resource = std::make_unique<T>(alive);
    // Zero means nothing uploaded yet, so a source's version must be nonzero for its first upload
    // to happen.
    slot.uploadedVersion = 0;
    return static_cast<T*>(slot.resource.get());
}

// Runs once per vertex array. Each attribute pointer remembers the array buffer bound when it is
// set, so the order of binds and pointers matters; later uploads into the same buffer names keep
// the layout valid.
void SetUpVertexArray(const GlMesh& mesh, GLuint instanceBuffer, GLuint instanceColorBuffer) {
    glBindVertexArray(mesh.range.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, color)));
    glEnableVertexAttribArray(9);
    // Not normalised, unlike the colours: part 5 arrives as 5.0, ready to be used as an index,
    // where normalising would give 5/255.
    glVertexAttribPointer(9, 2, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(PackedVertex, part)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A mat4 attribute takes four consecutive locations, one per 16-byte column: column 2 goes to
    // location 6 at offset 32. The divisor of 1 steps to the next matrix per instance rather than
    // per vertex.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, 64,
                              reinterpret_cast<void*>(uintptr_t(column * 16)));
        glVertexAttribDivisor(4 + column, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32), nullptr);
    glVertexAttribDivisor(8, 1);
    glBindVertexArray(0);
}

}  // namespace

GlResources::GlResources(GLuint instanceBuffer, GLuint instanceColorBuffer)
    : alive_(std::make_shared<int>(0)),
      instanceBuffer_(instanceBuffer),
      instanceColorBuffer_(instanceColorBuffer) {
    // White is neutral where shaders multiply texture and colour, so untextured surfaces need no
    // separate program.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// alive_ is released after this body, which expires the token: copies still sitting in slots then
// skip their GL deletes. The instance buffers are not deleted here.
GlResources::~GlResources() {
    glDeleteTextures(1, &white_);
}

// The reference points into the mesh's own slot, so it lasts only until that copy is replaced or
// destroyed.
const GlResources::MeshRange& GlResources::Prepare(const Mesh& mesh) {
    GpuResourceSlot& slot = mesh.gpuSlot();
    GlMesh* copy = OwnedCopy<GlMesh>(slot, alive_);
    if (slot.uploadedVersion == mesh.version()) return copy->range;
    // True for new copies only; a later version refills the same buffers and needs no new layout.
    if (slot.uploadedVersion == 0) {
        SetUpVertexArray(*copy, instanceBuffer_, instanceColorBuffer_);
        copy->range.indexBuffer = copy->indices;
    }
    slot.uploadedVersion = mesh.version();

    // Interleave; streams that are missing or short take neutral values.
    const auto& positions = mesh.vertices();
    const auto& normals = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& colors = mesh.colors();
    const auto& parts = mesh.parts();
    const auto& looks = mesh.looks();
    // Positions alone set the vertex count; surplus entries in the other streams are ignored.
    scratch_.resize(positions.size() * sizeof(PackedVertex));
    auto* out = reinterpret_cast<PackedVertex*>(scratch_.data());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3 n = i < normals.size() ? normals[i] : Vector3::up;
        const Vector2 t = i < uv.size() ? uv[i] : Vector2::zero;
        const Color32 c = i < colors.size() ? colors[i] : Color32{255, 255, 255, 255};
        out[i] = {{positions[i].x, positions[i].y, positions[i].z},
                  {n.x, n.y, n.z},
                  {t.x, t.y},
                  {c.r, c.g, c.b, c.a},
                  {i < parts.size() ? parts[i] : uint8_t(0), i < looks.size() ? looks[i] : uint8_t(0), 0, 0}};
    }
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The index buffer binding belongs to the vertex array, so upload with it bound.
    glBindVertexArray(copy->range.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, copy->vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size()), scratch_.data(), usage);

    copy->range.subMeshes.clear();
    size_t total = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) total += mesh.GetTriangles(s).size();
    scratch_.resize(total * sizeof(uint32_t));
    uint32_t first = 0;
    // Sub-meshes of 6 and 3 indices become the ranges (0, 6) and (6, 3). An empty one still gets
    // an entry, so positions in subMeshes match sub-mesh numbers. Indices are copied unshifted, as
    // all sub-meshes share one vertex buffer.
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& triangles = mesh.GetTriangles(s);
        std::copy(triangles.begin(), triangles.end(), reinterpret_cast<uint32_t*>(scratch_.data()) + first);
        copy->range.subMeshes.emplace_back(first, static_cast<uint32_t>(triangles.size()));
        first += static_cast<uint32_t>(triangles.size());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scratch_.size()), scratch_.data(), usage);
    glBindVertexArray(0);
    return copy->range;
}

GLuint GlResources::Prepare(const IndexList& list) {
    GpuResourceSlot& slot = list.gpuSlot();
    GlBuffer* copy = OwnedCopy<GlBuffer>(slot, alive_);
    if (slot.uploadedVersion == list.version()) return copy->id;
    slot.uploadedVersion = list.version();
    // Uploaded with no vertex array bound, so no array's index binding changes.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy->id);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)),
                 list.indices().data(), GL_DYNAMIC_DRAW);
    return copy->id;
}

// Filter and wrap modes are applied only during an upload, so changing them takes effect once the
// texture's version moves too.
GLuint GlResources::Prepare(const Texture2D* texture) {
    if (!texture) return white_;
    GpuResourceSlot& slot = texture->gpuSlot();
    GlTexture* copy = OwnedCopy<GlTexture>(slot, alive_);
    if (slot.uploadedVersion == texture->version()) return copy->id;
    slot.uploadedVersion = texture->version();
    glBindTexture(GL_TEXTURE_2D, copy->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->GetPixels32().data());
    const bool mipmaps = texture->mipChain() && texture->filterMode != Texture2D::FilterMode::Point;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint magnify = texture->filterMode == Texture2D::FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Without mipmaps the minifying filter must not ask for them: a texture lacking its levels
    // counts as incomplete and does not sample properly.
    GLint minify = magnify;
    if (mipmaps)
        minify = texture->filterMode == Texture2D::FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                         : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    const GLint wrap = texture->wrapMode == Texture2D::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return copy->id;
}

}  // namespace engine
