#include "platform/render/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/render/GlShaderSources.h"

namespace engine {

namespace {

bool BuildSurface(GlProgram& program, const char* vertex, const char* defines, std::string* error) {
    return program.Build(vertex, GlShaderSources::SurfaceFragment, defines, error);
}

void SetColor3(GLint location, Color c) {
    glUniform3f(location, c.r, c.g, c.b);
}

GLint PixelsOf(float value) {
    return static_cast<GLint>(std::lround(value));
}

}  // namespace

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(Target target, std::string* error) {
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        if (error)
            *error = "the GL context is version " + std::to_string(epoxy_gl_version()) + ", 3.3 is needed";
        return nullptr;
    }
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend(target));
    if (!backend->Initialise(error)) return nullptr;
    return backend;
}

GlRenderBackend::GlRenderBackend(Target target) : target_(target) {}

bool GlRenderBackend::Initialise(std::string* error) {
    description_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + ", " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!BuildSurface(lit_.program, GlShaderSources::MeshVertex, "#define LIT\n", error) ||
        !BuildSurface(unlit_.program, GlShaderSources::MeshVertex, "", error) ||
        !BuildSurface(sprite_.program, GlShaderSources::SpriteVertex, "", error) ||
        !sky_.Build(GlShaderSources::SkyVertex, GlShaderSources::SkyFragment, "", error) ||
        !ui_.Build(GlShaderSources::UiVertex, GlShaderSources::UiFragment, "", error))
        return false;
    for (Surface* surface : {&lit_, &unlit_, &sprite_}) {
        const GlProgram& p = surface->program;
        surface->uniforms = {
            p.Uniform("u_viewProjection"),     p.Uniform("u_texture"),       p.Uniform("u_color"),
            p.Uniform("u_emission"),           p.Uniform("u_metallic"),      p.Uniform("u_smoothness"),
            p.Uniform("u_cameraPosition"),     p.Uniform("u_sunDirection"),  p.Uniform("u_sunColor"),
            p.Uniform("u_ambientSky"),         p.Uniform("u_ambientGround"), p.Uniform("u_lightCount"),
            p.Uniform("u_lightPositionRange"), p.Uniform("u_lightColor"),    p.Uniform("u_lightDirection"),
            p.Uniform("u_lightCone"),          p.Uniform("u_fogMode"),       p.Uniform("u_fogColor"),
            p.Uniform("u_fogParams"),          p.Uniform("u_additive")};
    }
    skyInverseViewProjection_ = sky_.Uniform("u_inverseViewProjection");
    skyCamera_ = sky_.Uniform("u_cameraPosition");
    skyTop_ = sky_.Uniform("u_top");
    skyHorizon_ = sky_.Uniform("u_horizon");
    skyGround_ = sky_.Uniform("u_ground");
    uiScreenSize_ = ui_.Uniform("u_screenSize");
    uiTexture_ = ui_.Uniform("u_texture");

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &instanceColorBuffer_);
    glGenBuffers(1, &quadIndices_);
    glGenVertexArrays(1, &emptyArray_);

    // Sprites: world position, uv, colour; quads drawn through the shared quad index buffer.
    glGenVertexArrays(1, &spriteArray_);
    glGenBuffers(1, &spriteBuffer_);
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    constexpr GLsizei spriteStride = sizeof(RenderFrame::SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, spriteStride,
                          reinterpret_cast<void*>(offsetof(RenderFrame::SpriteVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, spriteStride,
                          reinterpret_cast<void*>(offsetof(RenderFrame::SpriteVertex, uv)));
    glEnableVertexAttribArray(3);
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
    glBindVertexArray(0);

    resources_ = std::make_unique<GlResources>(instanceBuffer_, instanceColorBuffer_);
    EnsureQuadIndices(1024);
    if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(problem) + " while setting up";
        return false;
    }
    return true;
}

GlRenderBackend::~GlRenderBackend() {
    resources_.reset();
    const GLuint buffers[] = {instanceBuffer_, instanceColorBuffer_, spriteBuffer_, uiBuffer_, quadIndices_};
    glDeleteBuffers(5, buffers);
    const GLuint arrays[] = {spriteArray_, uiArray_, emptyArray_};
    glDeleteVertexArrays(3, arrays);
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        const GLuint renderbuffers[] = {colorBuffer_, depthBuffer_};
        glDeleteRenderbuffers(2, renderbuffers);
    }
}

void GlRenderBackend::EnsureQuadIndices(size_t quads) {
    if (quads <= quadIndexCapacity_) return;
    quadIndexCapacity_ = std::max(quads, quadIndexCapacity_ * 2);
    std::vector<uint32_t> indices(quadIndexCapacity_ * 6);
    for (uint32_t q = 0; q < quadIndexCapacity_; ++q) {
        const uint32_t v = q * 4;  // corners: bottom-left, top-left, top-right, bottom-right
        const uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void GlRenderBackend::BindTarget(int width, int height) {
    if (target_ == Target::Window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colorBuffer_);
        glGenRenderbuffers(1, &depthBuffer_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (width == framebufferWidth_ && height == framebufferHeight_) return;
    framebufferWidth_ = width;
    framebufferHeight_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The offscreen frame buffer of {} by {} is incomplete.", width, height);
}

void GlRenderBackend::Draw(const RenderFrame& frame, const UiDrawList& ui) {
    BindTarget(frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    for (size_t i = 0; i < frame.passCount; ++i) DrawPass(frame, frame.passes[i]);
    DrawUi(ui, frame.width, frame.height);
    glBindVertexArray(0);
}

void GlRenderBackend::DrawPass(const RenderFrame& frame, const RenderFrame::CameraPass& pass) {
    const GLint x = PixelsOf(pass.viewport.x), y = PixelsOf(pass.viewport.y);
    const GLsizei w = PixelsOf(pass.viewport.width), h = PixelsOf(pass.viewport.height);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (pass.clear) {
        case Camera::ClearFlags::SolidColor:
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(frame, pass);
            break;
        case Camera::ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.instances.size() * sizeof(Matrix4x4)),
                 pass.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.instanceColors.size() * sizeof(Color32)),
                 pass.instanceColors.data(), GL_STREAM_DRAW);
    for (Surface* surface : {&lit_, &unlit_, &sprite_}) SetPassUniforms(*surface, frame, pass);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(pass.opaque);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawBatches(pass.blended);
    glDisable(GL_CULL_FACE);
    DrawSprites(pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::DrawSky(const RenderFrame& frame, const RenderFrame::CameraPass& pass) {
    glDisable(GL_DEPTH_TEST);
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
    glBindVertexArray(emptyArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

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
    const int mode = !fog.enabled ? 0 : 1 + static_cast<int>(fog.mode);
    glUniform1i(u.fogMode, mode);
    SetColor3(u.fogColor, fog.color);
    glUniform3f(u.fogParams, fog.density, fog.startDistance, fog.endDistance);
}

void GlRenderBackend::SetMaterial(Surface& surface, const Material& material) {
    const SurfaceUniforms& u = surface.uniforms;
    const Color c = material.color();
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    SetColor3(u.emission, material.emissionColor());
    glUniform1f(u.metallic, Mathf::Clamp01(material.metallic));
    glUniform1f(u.smoothness, Mathf::Clamp01(material.smoothness));
    glUniform1i(u.additive, material.shader == Material::Shader::Additive ? 1 : 0);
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
        Surface& surface = material.shader == Material::Shader::Lit ? lit_ : unlit_;
        glUseProgram(surface.program.id());
        SetMaterial(surface, material);
        SetBlend(material.shader == Material::Shader::Additive);
        const GlResources::MeshRange& range = resources_->Prepare(*batch.mesh);
        if (size_t(batch.subMesh) >= range.subMeshes.size()) continue;
        const auto [first, count] = range.subMeshes[size_t(batch.subMesh)];
        glBindVertexArray(range.vertexArray);
        // Point the matrix attributes at this batch's instances.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const uintptr_t base = uintptr_t(batch.firstInstance) * sizeof(Matrix4x4);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  reinterpret_cast<void*>(base + column * 16));
        glBindBuffer(GL_ARRAY_BUFFER, instanceColorBuffer_);
        glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32),
                              reinterpret_cast<void*>(uintptr_t(batch.firstInstance) * sizeof(Color32)));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(uintptr_t(first) * sizeof(uint32_t)),
                                GLsizei(batch.instanceCount));
    }
}

void GlRenderBackend::DrawSprites(const RenderFrame::CameraPass& pass) {
    if (pass.sprites.empty()) return;
    EnsureQuadIndices(pass.spriteVertices.size() / 4);
    glBindVertexArray(spriteArray_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.spriteVertices.size() * sizeof(RenderFrame::SpriteVertex)),
                 pass.spriteVertices.data(), GL_STREAM_DRAW);
    glUseProgram(sprite_.program.id());
    for (const RenderFrame::SpriteBatch& batch : pass.sprites) {
        SetMaterial(sprite_, *batch.material);
        SetBlend(batch.material->shader == Material::Shader::Additive);
        glDrawElements(GL_TRIANGLES, GLsizei(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(batch.firstQuad) * 6 * sizeof(uint32_t)));
    }
}

void GlRenderBackend::DrawUi(const UiDrawList& ui, int width, int height) {
    const auto& quads = ui.quads();
    if (quads.empty()) return;
    EnsureQuadIndices(quads.size());
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(uiArray_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    uiVertices_.clear();
    for (const UiDrawList::Quad& quad : quads)
        uiVertices_.insert(uiVertices_.end(), quad.corners, quad.corners + 4);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiVertex)), uiVertices_.data(),
                 GL_STREAM_DRAW);
    glUseProgram(ui_.id());
    glUniform2f(uiScreenSize_, float(width), float(height));
    glUniform1i(uiTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawList::Run& run : ui.runs()) {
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
        glDrawElements(GL_TRIANGLES, GLsizei(run.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(run.firstQuad) * 6 * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

bool GlRenderBackend::ReadPixels(int x, int y, int w, int h, std::span<Color32> out) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_ == Target::Window ? 0 : framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (const GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        Log::Error("Reading the frame failed (GL error {}).", problem);
        return false;
    }
    return true;
}

}  // namespace engine
