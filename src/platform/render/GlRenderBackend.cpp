/*
 * Draws one finished frame with OpenGL: a shadow map first, then each camera pass (opaque batches,
 * sky, blended batches, sprites), then the interface on top. Draw decides whether the scene goes
 * straight to the target or into a separate frame that is stretched or kept, so an unchanged scene
 * can be copied instead of drawn again. Mesh shaders come in numbered variants, built when first
 * needed and given the current pass's uniforms. Passes and shadow casters share two instance
 * buffers that are refilled before each use, and sprites and interface share one quad index
 * buffer. Texture unit 0 carries material textures and unit 1 stays with the shadow map.
 */
#include "platform/render/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/render/CombinedMeshRenderer.h"
#include "platform/render/GlShaderSources.h"

namespace engine {

namespace {

// Mesh variants and sprites go through the same fragment shader, so a change there reaches both;
// only the vertex shader and the defines differ.
bool BuildSurface(GlProgram& program, const char* vertex, const char* defines, std::string* error) {
    return program.Build(vertex, GlShaderSources::SurfaceFragment, defines, error);
}

void SetColor3(GLint location, Color c) {
    glUniform3f(location, c.r, c.g, c.b);
}

// Rounds to the nearest pixel, with halves going away from zero: 10.5 gives 11 and 10.4 gives 10.
GLint PixelsOf(float value) {
    return static_cast<GLint>(std::lround(value));
}

// Hands the C++ array limits to the shaders, so the sizes declared there match the ones SetPalette
// and SetLooks clamp their uploads to.
std::string PaletteDefine() {
    return "#define PALETTE " + std::to_string(CombinedMeshRenderer::MaxParts) + "\n#define LOOKS " +
           std::to_string(CombinedMeshRenderer::MaxLooks) + "\n";
}

}  // namespace

// The GL context must be current here and for every later call. Returns null and fills error, when
// one is given, if the version is too low or setting up fails.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(Target target, std::string* error) {
    // epoxy gives the version as ten times the major number plus the minor, so 33 is desktop GL
    // 3.3 and 30 is GL ES 3.0.
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        if (error)
            *error = "the GL context is version " + std::to_string(epoxy_gl_version()) + ", 3.3 is needed";
        return nullptr;
    }
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend(target));
    // On failure the half-built backend is destroyed here, so the destructor must cope with
    // objects that were never created.
    if (!backend->Initialise(error)) return nullptr;
    return backend;
}

GlRenderBackend::GlRenderBackend(Target target) : target_(target) {}

// The order matters: programs come before their uniform lookups, the instance buffers before the
// resources that are given their names, and both vertex arrays before the index buffer is filled.
bool GlRenderBackend::Initialise(std::string* error) {
    description_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + ", " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The plain mesh programs are built now, so a context that cannot compile them fails here; the
    // other variants when first drawn with.
    if (!BuildVariant(MeshVariantOf(true, 0, false, false, false), error) ||
        !BuildVariant(MeshVariantOf(false, 0, false, false, false), error) ||
        !BuildSurface(sprite_.program, GlShaderSources::SpriteVertex, "", error) ||
        !sky_.Build(GlShaderSources::SkyVertex, GlShaderSources::SkyFragment, "", error) ||
        !shadow_.Build(GlShaderSources::ShadowVertex, GlShaderSources::ShadowFragment, "", error) ||
        !shadowPalette_.Build(GlShaderSources::ShadowVertex, GlShaderSources::ShadowFragment,
                              PaletteDefine().c_str(), error) ||
        !ui_.Build(GlShaderSources::UiVertex, GlShaderSources::UiFragment, "", error))
        return false;
    // Sprites have a single program and no variants, so their uniforms are looked up once here;
    // BuildVariant does the same for each mesh variant.
    FindUniforms(sprite_);
    skyInverseViewProjection_ = sky_.Uniform("u_inverseViewProjection");
    skyCamera_ = sky_.Uniform("u_cameraPosition");
    skyTop_ = sky_.Uniform("u_top");
    skyHorizon_ = sky_.Uniform("u_horizon");
    skyGround_ = sky_.Uniform("u_ground");
    skySunToward_ = sky_.Uniform("u_sunToward");
    skySunColor_ = sky_.Uniform("u_sunColor");
    skySunDisc_ = sky_.Uniform("u_sunDisc");
    skyClouds_ = sky_.Uniform("u_clouds");
    skyCloudParams_ = sky_.Uniform("u_cloudParams");
    shadowViewProjection_ = shadow_.Uniform("u_viewProjection");
    shadowPaletteViewProjection_ = shadowPalette_.Uniform("u_viewProjection");
    shadowPaletteMatrices_ = shadowPalette_.Uniform("u_palette");
    uiScreenSize_ = ui_.Uniform("u_screenSize");
    uiTexture_ = ui_.Uniform("u_texture");

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &instanceColorBuffer_);
    glGenBuffers(1, &quadIndices_);
    // Holds no attributes. The core profile refuses to draw without a vertex array bound, so the
    // sky binds this one.
    glGenVertexArrays(1, &emptyArray_);

    // Sprites: world position, uv, colour; quads drawn through the shared quad index buffer.
    glGenVertexArrays(1, &spriteArray_);
    glGenBuffers(1, &spriteBuffer_);
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    // The index buffer binding is stored in the bound vertex array, so it is made while the sprite
    // array is bound. The interface array below needs its own binding to the same buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    constexpr GLsizei spriteStride = sizeof(RenderFrame::SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, spriteStride,
                          reinterpret_cast<void*>(offsetof(RenderFrame::SpriteVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, spriteStride,
                          reinterpret_cast<void*>(offsetof(RenderFrame::SpriteVertex, uv)));
    glEnableVertexAttribArray(3);
    // Normalised bytes: 0 to 255 reaches the shader as 0 to 1.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, spriteStride,
                          reinterpret_cast<void*>(offsetof(RenderFrame::SpriteVertex, color)));

    // Interface: pixel position, uv, colour.
    glGenVertexArrays(1, &uiArray_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiArray_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    constexpr GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, uiStride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // Unbinding keeps later buffer bindings from changing the interface array by accident.
    glBindVertexArray(0);

    resources_ = std::make_unique<GlResources>(instanceBuffer_, instanceColorBuffer_);
    EnsureQuadIndices(1024);
    // A map of one texel gives texture unit 1 a depth texture with comparison set up before any
    // shadow is drawn; DrawShadowMap replaces it with one of the frame's size.
    EnsureShadowMap(1);
    // GL records errors instead of returning them, so this one check covers the calls made during
    // the set-up.
    if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(problem) + " while setting up";
        return false;
    }
    return true;
}

// Also runs after a failed Initialise. GL ignores the name 0 in its delete calls, and a frame
// target that was never bound releases nothing.
GlRenderBackend::~GlRenderBackend() {
    // The resources were given the names of the instance buffers, so they go before those buffers
    // are deleted.
    resources_.reset();
    const GLuint buffers[] = {instanceBuffer_, instanceColorBuffer_, spriteBuffer_, uiBuffer_, quadIndices_};
    glDeleteBuffers(5, buffers);
    const GLuint arrays[] = {spriteArray_, uiArray_, emptyArray_};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &shadowFramebuffer_);
    scene_.Release();
    baked_.Release();
    offscreen_.Release();
}

// Grows the shared index buffer to hold at least this many quads and never shrinks it. Leaves
// vertex array 0 bound, so callers must bind their own array after this call, not before.
void GlRenderBackend::EnsureQuadIndices(size_t quads) {
    if (quads <= quadIndexCapacity_) return;
    // At least doubling keeps refills rare as the count creeps up: with room for 1024, asking for
    // 1025 makes room for 2048, while asking for 5000 makes exactly 5000.
    quadIndexCapacity_ = std::max(quads, quadIndexCapacity_ * 2);
    std::vector<uint32_t> indices(quadIndexCapacity_ * 6);
    for (uint32_t q = 0; q < quadIndexCapacity_; ++q) {
        const uint32_t v = q * 4;  // corners: bottom-left, top-left, top-right, bottom-right
        // Two triangles that share the diagonal from corner 0 to corner 2. Quad 2 starts at vertex
        // 8 and gives 8, 9, 10, 8, 10, 11.
        const uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    // The upload needs some vertex array bound to carry the index binding. The interface array
    // refers to the same buffer object, so it sees the new contents too.
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
}

// Creates the texture and frame buffer on the first call and afterwards only gives the texture new
// storage when the size changes. Ends with frame buffer 0 bound, so the caller binds the one it
// wants.
void GlRenderBackend::EnsureShadowMap(int size) {
    if (size == shadowSize_) return;
    shadowSize_ = size;
    if (!shadowTexture_) {
        glGenTextures(1, &shadowTexture_);
        glGenFramebuffers(1, &shadowFramebuffer_);
    }
    // The shadow map is bound on unit 1, the unit SetPassUniforms names for the shadow sampler.
    // Working on unit 0 would replace the material texture there, hence the switch back at the
    // end.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Lookups compare against the stored depth and filter the answers: soft edges for one lookup.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns how far the reference depth passes the test instead of
    // the depth itself; less-or-equal means lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off;
    // otherwise the frame buffer could count as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The shadow map of {} texels is incomplete.", size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Renders the depth of the casters as seen from the light. It fills the same instance buffers that
// DrawPass fills, so it must finish before the first pass uploads its own instances.
void GlRenderBackend::DrawShadowMap(const RenderFrame::Shadow& shadow) {
    EnsureShadowMap(shadow.size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, shadow.size, shadow.size);
    // Clearing obeys both the scissor rectangle and the depth mask, so either one left over from
    // earlier drawing could leave old depths in the map.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Both sides: the city's walls are single faces, and the offset keeps lit faces out of their
    // own shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    // Both programs get the matrix up front, since uniforms stay with their program. The plain one
    // is set last and so is the one in use when the loop starts, which is what palette = false
    // stands for.
    glUseProgram(shadowPalette_.id());
    glUniformMatrix4fv(shadowPaletteViewProjection_, 1, GL_FALSE, shadow.viewProjection.m);
    glUseProgram(shadow_.id());
    glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, shadow.viewProjection.m);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadow.instances.size() * sizeof(Matrix4x4)),
                 shadow.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadow.instanceColors.size() * sizeof(Color32)),
                 shadow.instanceColors.data(), GL_STREAM_DRAW);
    bool palette = false;
    for (const RenderFrame::DrawBatch& batch : shadow.casters) {
        // Switches program only when a caster differs in kind from the one before, so casters
        // sorted by kind cost few switches.
        if ((batch.palette != nullptr) != palette) {
            palette = batch.palette != nullptr;
            glUseProgram(palette ? shadowPalette_.id() : shadow_.id());
        }
        if (palette) SetPalette(shadowPaletteMatrices_, batch);
        DrawInstanced(batch);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws one batch with whatever program is in use. The matrices and colours of the whole pass or
// shadow must already be in the instance buffers, because the batch only names a range within
// them.
void GlRenderBackend::DrawInstanced(const RenderFrame::DrawBatch& batch) {
    const GlResources::MeshRange& range = resources_->Prepare(*batch.mesh);
    const GLuint list = batch.indices ? resources_->Prepare(*batch.indices) : 0;
    uint32_t first = batch.firstIndex;
    // A batch with its own index list uses firstIndex as given. Otherwise the start comes from the
    // mesh: 0 for all submeshes, or the start of the chosen one. A submesh number past the end
    // draws nothing.
    if (!batch.indices) {
        if (batch.subMesh == RenderFrame::AllSubMeshes) {
            first = 0;
        } else if (size_t(batch.subMesh) < range.subMeshes.size()) {
            first = range.subMeshes[size_t(batch.subMesh)].first;
        } else {
            return;
        }
    }
    glBindVertexArray(range.vertexArray);
    // The index buffer is part of the vertex array's state: a chunked draw borrows the array with its
    // view's list and gives the mesh's own back afterwards.
    if (list) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list);
    // Point the matrix attributes at this batch's instances.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // GL 3.3 has no draw call with a first instance, so the attributes are moved instead. With
    // 64-byte matrices, firstInstance 3 starts at byte 192 and its four columns at 192, 208, 224
    // and 240, on attributes 4 to 7.
    const uintptr_t base = uintptr_t(batch.firstInstance) * sizeof(Matrix4x4);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                              reinterpret_cast<void*>(base + column * 16));
    glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer_);
    glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32),
                          reinterpret_cast<void*>(uintptr_t(batch.firstInstance) * sizeof(Color32)));
    // The start is given in bytes into the bound index buffer: first index 12 becomes 48, at four
    // bytes an index.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(batch.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(uintptr_t(first) * sizeof(uint32_t)),
                            GLsizei(batch.instanceCount));
    if (list) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, range.indexBuffer);
}

// Binds the frame for both drawing and reading, creating it on first use. A new size gives it
// fresh storage with undefined contents; the same size keeps what was drawn, which the kept scene
// and the baked interface depend on.
void GlRenderBackend::FrameTarget::Bind(int w, int h, const char* what) {
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The size is recorded even if the frame turns out incomplete, so the error below is logged
    // once for each change of size and not on every bind.
    if (w == width && h == height) return;
    width = w;
    height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The {} frame buffer of {} by {} is incomplete.", what, w, h);
}

void GlRenderBackend::FrameTarget::Release() {
    // A target that was never bound has nothing to delete.
    if (!framebuffer) return;
    glDeleteFramebuffers(1, &framebuffer);
    const GLuint renderbuffers[] = {color, depth};
    glDeleteRenderbuffers(2, renderbuffers);
}

// The window's own frame buffer is number 0 and follows the window's size, so width and height
// matter only to the offscreen one.
void GlRenderBackend::BindTarget(int width, int height) {
    if (target_ == Target::Window)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else
        offscreen_.Bind(width, height, "offscreen");
}

// The values fill the struct in order, so this list must follow the order of the fields in
// SurfaceUniforms. Two swapped entries would still compile and send values to the wrong uniforms.
void GlRenderBackend::FindUniforms(Surface& surface) {
    const GlProgram& p = surface.program;
    surface.uniforms = {p.Uniform("u_viewProjection"),
                        p.Uniform("u_texture"),
                        p.Uniform("u_color"),
                        p.Uniform("u_emission"),
                        p.Uniform("u_metallic"),
                        p.Uniform("u_smoothness"),
                        p.Uniform("u_cameraPosition"),
                        p.Uniform("u_sunDirection"),
                        p.Uniform("u_sunColor"),
                        p.Uniform("u_ambientSky"),
                        p.Uniform("u_ambientGround"),
                        p.Uniform("u_lightCount"),
                        p.Uniform("u_lightPositionRange"),
                        p.Uniform("u_lightColor"),
                        p.Uniform("u_lightDirection"),
                        p.Uniform("u_lightCone"),
                        p.Uniform("u_fogMode"),
                        p.Uniform("u_fogColor"),
                        p.Uniform("u_fogParams"),
                        p.Uniform("u_additive"),
                        p.Uniform("u_time"),
                        p.Uniform("u_textureScroll"),
                        p.Uniform("u_tintMask"),
                        p.Uniform("u_cameraForward"),
                        p.Uniform("u_fade"),
                        p.Uniform("u_shadowMap"),
                        p.Uniform("u_shadowMatrix"),
                        p.Uniform("u_shadowParams"),
                        p.Uniform("u_palette"),
                        p.Uniform("u_looks")};
}

// Packs the choices into an index for meshSurfaces_; BuildVariant unpacks it, so the two must
// change together. Unlit takes 0 and 1, lit starts at 2. Lit with 4 shadow lookups and fade but
// not matte is 2 + 2 * 4 + 2 + 0 = 12; palette variants repeat the same layout PlainVariants
// further on.
int GlRenderBackend::MeshVariantOf(bool lit, int shadowLookups, bool fade, bool matte, bool palette) {
    const int placed = palette ? PlainVariants : 0;
    if (!lit) return placed + (fade ? 1 : 0);
    // Any count above one shares the variant with four lookups, so a filterTaps of 2 also samples
    // four times.
    return placed + 2 + (shadowLookups > 1 ? 2 : shadowLookups) * 4 + (fade ? 2 : 0) + (matte ? 1 : 0);
}

// The program that owns the location must be in use. Matrices beyond MaxParts are left out, as the
// shader's array ends there.
void GlRenderBackend::SetPalette(GLint location, const RenderFrame::DrawBatch& batch) {
    const GLsizei count = GLsizei(std::min<uint32_t>(batch.paletteSize, CombinedMeshRenderer::MaxParts));
    glUniformMatrix4fv(location, count, GL_FALSE, batch.palette[0].m);
}

void GlRenderBackend::SetLooks(GLint location, const RenderFrame::DrawBatch& batch) {
    // Without looks there may be no first element to take the address of.
    if (batch.lookCount == 0) return;
    const GLsizei count = GLsizei(std::min<uint32_t>(batch.lookCount, CombinedMeshRenderer::MaxLooks));
    // Each look is sent as three vec4s starting at its colour, so a look must stay twelve floats
    // in a row: 2 looks send 6 vectors.
    glUniform4fv(location, 3 * count, batch.looks[0].color);
}

// Turns a variant number back into shader defines and stores the built surface in its slot. On
// failure the slot stays as it was and error tells why.
bool GlRenderBackend::BuildVariant(int variant, std::string* error) {
    auto surface = std::make_unique<Surface>();
    std::string defines = variant >= PlainVariants ? PaletteDefine() : "";
    const int plain = variant % PlainVariants;
    if (plain >= 2) {
        // What remains is lookups * 4 + fade * 2 + matte. Variant 12 leaves 10: 10 / 4 = 2 selects
        // four taps, bit 2 is set for fade, and bit 1 is clear, so it is not matte.
        const int lit = plain - 2;
        defines += "#define LIT\n";
        if (lit / 4 > 0) defines += lit / 4 == 1 ? "#define SHADOW_TAPS 1\n" : "#define SHADOW_TAPS 4\n";
        if (lit & 2) defines += "#define FADE\n";
        if (lit & 1) defines += "#define MATTE\n";
    } else if (plain == 1) {
        defines += "#define FADE\n";
    }
    if (!BuildSurface(surface->program, GlShaderSources::MeshVertex, defines.c_str(), error)) return false;
    FindUniforms(*surface);
    meshSurfaces_[size_t(variant)] = std::move(surface);
    return true;
}

// Picks the variant for a material and builds it if this is its first use. Returns null when it
// cannot be built, and DrawBatches then skips the batch.
GlRenderBackend::Surface* GlRenderBackend::MeshSurface(const Material& material, bool fade, bool palette) {
    const bool lit = material.shader == Material::Shader::Lit;
    // A surface with neither metal nor gloss gets the matte variant. MeshVariantOf ignores this
    // for unlit materials.
    const bool matte = material.metallic <= 0 && material.smoothness <= 0;
    const int variant = MeshVariantOf(lit, shadowLookups_, fade, matte, palette);
    if (!meshSurfaces_[size_t(variant)]) {
        std::string error;
        if (!BuildVariant(variant, &error)) {
            Log::Error("A shader variant could not be built: {}", error);
            return nullptr;
        }
        // DrawPass set the pass uniforms on the variants that existed when the pass began. One
        // built in the middle of the pass missed that and would draw with a zero camera matrix, so
        // it gets them here.
        if (frame_ && pass_) SetPassUniforms(*meshSurfaces_[size_t(variant)], *frame_, *pass_);
    }
    return meshSurfaces_[size_t(variant)].get();
}

// Draws the scene, or reuses the kept one, and then the interface. A 1920 by 1080 frame at scale
// 0.75 draws its scene at 1440 by 810.
void GlRenderBackend::Draw(const RenderFrame& frame, const UiDrawList& ui) {
    // A reduced scale draws the scene into a smaller frame and stretches it over the target; the
    // interface is always drawn at full size. A scene that is to be kept is drawn into that frame
    // too (at full size when not scaled), so later frames copy it instead of drawing it.
    const float scale = std::clamp(frame.renderScale, 0.25f, 1.0f);
    const bool scaled = scale < 1;
    const int sceneWidth = scaled ? std::max(1, int(std::lround(frame.width * scale))) : frame.width;
    const int sceneHeight = scaled ? std::max(1, int(std::lround(frame.height * scale))) : frame.height;
    // Reuse needs three things: the frame says nothing changed, the last frame kept its scene, and
    // the size still fits. keptScene_ still describes the previous frame here; it is updated only
    // after this test.
    const bool reuse =
        frame.sceneUnchanged && keptScene_ && scene_.width == sceneWidth && scene_.height == sceneHeight;
    if (!reuse) {
        DrawScene(frame, sceneWidth, sceneHeight, scaled ? scale : 1, scaled || frame.keepScene);
        // The baked interface lies over the old scene, so a new scene makes it worthless.
        bakedQuads_.clear();
        bakedValid_ = false;
    }
    keptScene_ = frame.keepScene;
    // All quads are uploaded once; DrawUi may then be called several times for different ranges of
    // them.
    UploadUi(ui);
    if (frame.keepScene) {
        DrawOverKeptScene(ui, frame.width, frame.height, scaled);
    } else {
        BindTarget(frame.width, frame.height);
        if (scaled) CopyFrame(scene_, sceneWidth, sceneHeight, frame.width, frame.height, GL_LINEAR);
        DrawUi(ui, 0, ui.quads().size(), frame.width, frame.height);
    }
    glBindVertexArray(0);
}

void GlRenderBackend::DrawScene(const RenderFrame& frame, int sceneWidth, int sceneHeight, float scale,
                                bool apart) {
    // Set before any pass, because MeshSurface uses it to choose the shadow variant of lit
    // materials.
    shadowLookups_ = frame.shadow.enabled ? frame.shadow.filterTaps : 0;
    if (frame.shadow.enabled) DrawShadowMap(frame.shadow);
    // DrawShadowMap leaves its own frame buffer bound, so the target is bound after it. When the
    // scene is drawn apart, the next line binds over it.
    BindTarget(frame.width, frame.height);
    if (apart) scene_.Bind(sceneWidth, sceneHeight, "scene");
    glDisable(GL_SCISSOR_TEST);
    // Clears the whole frame first, since the passes clear only inside their own viewports and may
    // not cover everything.
    glViewport(0, 0, sceneWidth, sceneHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    for (size_t i = 0; i < frame.passCount; ++i) DrawPass(frame, frame.passes[i], scale);
}

// Suppose 5 quads are baked, 10 are to be drawn and the first 8 match the last frame. Quads 5 to 7
// are drawn into the baked frame, that frame is copied to the target, and only quads 8 and 9 are
// drawn on top.
void GlRenderBackend::DrawOverKeptScene(const UiDrawList& ui, int width, int height, bool scaled) {
    // The baked frame holds the kept scene and the leading quads that have stood still, so a paused
    // world under a still menu costs one copy a frame. Quads that changed since they were baked
    // start it over; quads that now stand as they stood in the frame before join it.
    const size_t quadCount = ui.quads().size();
    // The quads overlap in order, so a changed one cannot be taken out of the baked frame. If the
    // match ends before the last baked quad, everything is baked again from the scene.
    if (bakedValid_ && ui.CommonPrefix(bakedQuads_) < bakedQuads_.size()) bakedValid_ = false;
    if (!bakedValid_) {
        baked_.Bind(width, height, "baked interface");
        CopyFrame(scene_, scene_.width, scene_.height, width, height, scaled ? GL_LINEAR : GL_NEAREST);
        bakedQuads_.clear();
        bakedValid_ = true;
    }
    // A quad must look the same in two frames running before it is baked, which keeps moving quads
    // from forcing a new start every frame.
    const size_t still = ui.CommonPrefix(lastQuads_);
    if (still > bakedQuads_.size()) {
        // The size is unchanged, so this keeps the contents and only makes the frame the one drawn
        // into.
        baked_.Bind(width, height, "baked interface");
        DrawUi(ui, bakedQuads_.size(), still, width, height);
        bakedQuads_.assign(ui.quadKeys().begin(), ui.quadKeys().begin() + std::ptrdiff_t(still));
    }
    lastQuads_.assign(ui.quadKeys().begin(), ui.quadKeys().end());
    BindTarget(width, height);
    CopyFrame(baked_, width, height, width, height, GL_NEAREST);
    DrawUi(ui, bakedQuads_.size(), quadCount, width, height);
}

// Copies colour into whatever frame is bound for drawing, so the destination must be bound before
// the call. It changes only the read binding, which stays on the source.
void GlRenderBackend::CopyFrame(const FrameTarget& from, int fromWidth, int fromHeight, int width, int height,
                                GLenum filter) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    // Blits obey the scissor rectangle, so one left on would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
}

// Draws one camera's view. The viewport comes in full-size pixels and is scaled to the scene
// frame; one that rounds to no width or height is skipped.
void GlRenderBackend::DrawPass(const RenderFrame& frame, const RenderFrame::CameraPass& pass, float scale) {
    const GLint x = PixelsOf(pass.viewport.x * scale), y = PixelsOf(pass.viewport.y * scale);
    const GLsizei w = PixelsOf(pass.viewport.width * scale), h = PixelsOf(pass.viewport.height * scale);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, but the scissor does; it keeps this camera from wiping
    // what others drew around it.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (pass.clear) {
        case Camera::ClearFlags::SolidColor:
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Skybox:  // the sky fills what the opaque geometry leaves
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }

    // Replaces the contents left by the shadow map or the previous pass; from here on,
    // firstInstance counts within this pass.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.instances.size() * sizeof(Matrix4x4)),
                 pass.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.instanceColors.size() * sizeof(Color32)),
                 pass.instanceColors.data(), GL_STREAM_DRAW);
    // Remembered so that MeshSurface can set up a variant it builds during this pass.
    frame_ = &frame;
    pass_ = &pass;
    for (const auto& surface : meshSurfaces_) {
        if (surface) SetPassUniforms(*surface, frame, pass);
    }
    SetPassUniforms(sprite_, frame, pass);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(pass.opaque);
    // The sky comes after the opaque geometry, so hidden sky pixels are rejected by depth, and
    // before the blended batches, which need it behind them.
    if (pass.clear == Camera::ClearFlags::Skybox) DrawSky(frame, pass);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Blended surfaces are still hidden by nearer opaque ones but write no depth, so they do not
    // hide one another. Their order in the list therefore shows in the picture.
    glDepthMask(GL_FALSE);
    DrawBatches(pass.blended);
    glDisable(GL_CULL_FACE);
    DrawSprites(pass);
    // The mask must be back on for the next depth clear, which would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::DrawSky(const RenderFrame& frame, const RenderFrame::CameraPass& pass) {
    // At the far plane, only where nothing was drawn.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.id());
    const Matrix4x4 inverse = (pass.projection * pass.view).inverse();
    glUniformMatrix4fv(skyInverseViewProjection_, 1, GL_FALSE, inverse.m);
    glUniform3f(skyCamera_, pass.position.x, pass.position.y, pass.position.z);
    SetColor3(skyTop_, frame.sky.topColor);
    SetColor3(skyHorizon_, frame.sky.horizonColor);
    SetColor3(skyGround_, frame.sky.groundColor);
    const RenderFrame::Lighting& light = pass.lighting;
    // The light's direction is the way it travels, so it is negated to point at the sun.
    glUniform3f(skySunToward_, -light.sunDirection.x, -light.sunDirection.y, -light.sunDirection.z);
    SetColor3(skySunColor_, light.sunColor);
    // The size is an angle in degrees, sent as a cosine. No cosine reaches 2, so that value stands
    // for no disc.
    glUniform1f(skySunDisc_, frame.sky.sunSize > 0 ? std::cos(frame.sky.sunSize * Mathf::Deg2Rad) : 2.0f);
    const bool clouds = frame.sky.clouds != nullptr;
    // Dropping whole units keeps the offset small and precise however long the game runs: a drift
    // of 0.01 at 250 seconds is 2.5 and is sent as 0.5.
    glUniform4f(skyCloudParams_, clouds ? 1.0f : 0.0f, frame.sky.cloudTiling,
                std::fmod(frame.sky.cloudDrift.x * frame.time, 1.0f),
                std::fmod(frame.sky.cloudDrift.y * frame.time, 1.0f));
    glUniform1i(skyClouds_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources_->Prepare(frame.sky.clouds.get()));
    glBindVertexArray(emptyArray_);
    // Three vertices without any attributes: one triangle whose corners the vertex shader has to
    // work out itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Sends what stays the same for a whole pass. Uniforms belong to their program, so each surface
// needs its own call. It leaves that program in use, and drawing code must select its own again.
void GlRenderBackend::SetPassUniforms(Surface& surface, const RenderFrame& frame,
                                      const RenderFrame::CameraPass& pass) {
    const SurfaceUniforms& u = surface.uniforms;
    glUseProgram(surface.program.id());
    const Matrix4x4 viewProjection = pass.projection * pass.view;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniform1i(u.texture, 0);
    glUniform3f(u.cameraPosition, pass.position.x, pass.position.y, pass.position.z);
    const RenderFrame::Lighting& light = pass.lighting;
    glUniform3f(u.sunDirection, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
    SetColor3(u.sunColor, light.sunColor);
    SetColor3(u.ambientSky, light.ambientSky);
    SetColor3(u.ambientGround, light.ambientGround);
    glUniform1i(u.lightCount, light.localCount);
    float positions[Light::MaxLocalLights * 4];
    float colors[Light::MaxLocalLights * 3];
    float directions[Light::MaxLocalLights * 3];
    float cones[Light::MaxLocalLights * 2];
    // The lights are packed into flat arrays for one upload each. Light 2 fills positions 8 to 11,
    // colours and directions 6 to 8, and cones 4 and 5, outer cosine first. localCount must not
    // exceed MaxLocalLights.
    for (int i = 0; i < light.localCount; ++i) {
        const RenderFrame::LocalLight& l = light.locals[size_t(i)];
        const float at[4] = {l.position.x, l.position.y, l.position.z, l.range};
        std::copy(at, at + 4, positions + i * 4);
        const float rgb[3] = {l.color.r, l.color.g, l.color.b};
        std::copy(rgb, rgb + 3, colors + i * 3);
        const float towards[3] = {l.direction.x, l.direction.y, l.direction.z};
        std::copy(towards, towards + 3, directions + i * 3);
        cones[i * 2] = l.cosOuter;
        cones[i * 2 + 1] = l.cosInner;
    }
    if (light.localCount > 0) {
        glUniform4fv(u.lightPositionRange, light.localCount, positions);
        glUniform3fv(u.lightColor, light.localCount, colors);
        glUniform3fv(u.lightDirection, light.localCount, directions);
        glUniform2fv(u.lightCone, light.localCount, cones);
    }
    const RenderSettings::Fog& fog = frame.fog;
    // 0 means no fog, so the modes move up by one: the first value of the enum is sent as 1.
    const int mode = !fog.enabled ? 0 : 1 + static_cast<int>(fog.mode);
    glUniform1i(u.fogMode, mode);
    SetColor3(u.fogColor, fog.color);
    glUniform3f(u.fogParams, fog.density, fog.startDistance, fog.endDistance);
    glUniform1f(u.time, frame.time);
    glUniform3f(u.cameraForward, pass.forward.x, pass.forward.y, pass.forward.z);
    // Clears any fade range left by the last batch; DrawBatches sets it again for each batch.
    glUniform2f(u.fade, 0, 0);
    const RenderFrame::Shadow& shadow = frame.shadow;
    glUniform1i(u.shadowMap, 1);
    // Variants built without shadow lookups have no such uniform and skip the matrix work.
    if (shadow.enabled && u.shadowMatrix >= 0) {
        // Clip space -1..1 to texture space 0..1.
        const Matrix4x4 toTexture =
            Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        const Matrix4x4 matrix = toTexture * shadow.viewProjection;
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, matrix.m);
        // One texel, in world units (to push lookups off the surface) and in map units.
        const float texelWorld = 2 / (shadow.viewProjection.m[0] * float(shadow.size));
        glUniform2f(u.shadowParams, texelWorld * 1.5f, 1.0f / float(shadow.size));
    }
}

// Works on the program in use, so the surface's program must be selected before the call.
void GlRenderBackend::SetMaterial(Surface& surface, const Material& material) {
    const SurfaceUniforms& u = surface.uniforms;
    const Color c = material.color();
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    SetColor3(u.emission, material.emissionColor());
    glUniform1f(u.metallic, Mathf::Clamp01(material.metallic));
    glUniform1f(u.smoothness, Mathf::Clamp01(material.smoothness));
    glUniform1i(u.additive, material.shader == Material::Shader::Additive ? 1 : 0);
    glUniform1i(u.tintMask, material.textureAlphaMasksTint ? 1 : 0);
    glUniform2f(u.textureScroll, material.textureScroll.x, material.textureScroll.y);
    // Unit 0 is the one u_texture was pointed at in SetPassUniforms.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources_->Prepare(material.mainTexture().get()));
}

void GlRenderBackend::SetBlend(bool additive) {
    // The frame's alpha stays opaque, so captures never come out see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderBackend::DrawBatches(const std::vector<RenderFrame::DrawBatch>& batches) {
    for (const RenderFrame::DrawBatch& batch : batches) {
        const Material& material = *batch.material;
        // A fade end above zero selects the fading variant, and a palette selects the one that
        // places parts by their matrices.
        Surface* found = MeshSurface(material, batch.fadeEnd > 0, batch.palette != nullptr);
        if (!found) continue;
        Surface& surface = *found;
        glUseProgram(surface.program.id());
        SetMaterial(surface, material);
        if (batch.palette) {
            SetPalette(surface.uniforms.palette, batch);
            SetLooks(surface.uniforms.looks, batch);
        }
        glUniform2f(surface.uniforms.fade, batch.fadeStart, batch.fadeEnd);
        // Has no effect during the opaque batches, where blending is switched off.
        SetBlend(material.shader == Material::Shader::Additive);
        DrawInstanced(batch);
    }
}

void GlRenderBackend::DrawSprites(const RenderFrame::CameraPass& pass) {
    if (pass.sprites.empty()) return;
    // Must come before the sprite array is bound, as growing the index buffer leaves no array
    // bound.
    EnsureQuadIndices(pass.spriteVertices.size() / 4);
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.spriteVertices.size() * sizeof(RenderFrame::SpriteVertex)),
                 pass.spriteVertices.data(), GL_STREAM_DRAW);
    glUseProgram(sprite_.program.id());
    for (const RenderFrame::SpriteBatch& batch : pass.sprites) {
        SetMaterial(sprite_, *batch.material);
        SetBlend(batch.material->shader == Material::Shader::Additive);
        // Six indices a quad at four bytes each: a batch that starts at quad 10 reads from byte
        // 240.
        glDrawElements(GL_TRIANGLES, GLsizei(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(batch.firstQuad) * 6 * sizeof(uint32_t)));
    }
}

void GlRenderBackend::UploadUi(const UiDrawList& ui) {
    const auto& quads = ui.quads();
    // The old vertices stay in the buffer, but with no quads DrawUi gets an empty range and never
    // reads them.
    if (quads.empty()) return;
    EnsureQuadIndices(quads.size());
    glBindVertexArray(uiArray_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    uiVertices_.clear();
    for (const UiDrawList::Quad& quad : quads)
        uiVertices_.insert(uiVertices_.end(), quad.corners, quad.corners + 4);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
}

// Draws the quads from from up to, but not including, to, into the frame that is bound. UploadUi
// must have sent this list's vertices first. Runs keep their order, so later quads land on top.
void GlRenderBackend::DrawUi(const UiDrawList& ui, size_t from, size_t to, int width, int height) {
    if (from >= to) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(uiArray_);
    glUseProgram(ui_.id());
    glUniform2f(uiScreenSize_, float(width), float(height));
    glUniform1i(uiTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawList::Run& run : ui.runs()) {
        // The part of the run inside [from, to).
        const size_t first = std::max<size_t>(run.firstQuad, from);
        const size_t last = std::min<size_t>(run.firstQuad + run.quadCount, to);
        if (first >= last) continue;
        // A negative clip number means the run is not clipped, so the scissor of the run before
        // must be switched off.
        if (run.clip >= 0) {
            const Rect& clip = ui.clips()[size_t(run.clip)];
            glEnable(GL_SCISSOR_TEST);
            glScissor(PixelsOf(clip.xMin()), PixelsOf(clip.yMin()), PixelsOf(clip.width),
                      PixelsOf(clip.height));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        SetBlend(run.blend == UiBlend::Additive);
        glBindTexture(GL_TEXTURE_2D, resources_->Prepare(run.texture));
        glDrawElements(GL_TRIANGLES, GLsizei((last - first) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(first) * 6 * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Copies a rectangle of the finished target into out, which must have room for w * h colours. As
// usual in GL, y counts from the bottom and the lowest row comes first.
bool GlRenderBackend::ReadPixels(int x, int y, int w, int h, std::span<Color32> out) {
    // CopyFrame leaves the read binding on its source, so the target is selected explicitly here.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_ == Target::Window ? 0 : offscreen_.framebuffer);
    // Four-byte pixels make every row a multiple of four, so this alignment adds no padding: a row
    // of 3 pixels takes 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        Log::Error("Reading the frame failed (GL error {}).", problem);
        return false;
    }
    return true;
}

}  // namespace engine
