/*
 * Each frame, turns the registered cameras, renderers and particle systems into a RenderFrame and
 * a UI draw list, and hands both to the backend. Animate advances the frame's clock and the
 * particles; Render then culls, builds one pass per camera, adds the shadow pass, decides whether
 * the last scene image still holds, and collects the interface. The frame, the draw list and the
 * scratch vectors are members refilled every time, and passes[i] belongs to cameras_[i] throughout
 * the frame. The order matters, since the shadow pass reads a finished camera pass and the
 * fingerprint reads them all.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/FrameProfile.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/SceneFingerprint.h"

namespace engine {

namespace {

// A soft round dot, white, fading out towards its rim: the default particle and flare sprite.
std::shared_ptr<Material> MakeGlowMaterial() {
    constexpr int size = 32;
    auto texture = std::make_shared<Texture2D>(size, size, Texture2D::Format::RGBA32, true);
    texture->name = "Glow";
    texture->wrapMode = Texture2D::WrapMode::Clamp;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres map into -1..1: x = 0 gives -0.984 and x = 31 gives +0.984, so the dot
            // sits exactly in the middle of the texture.
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            // The corners lie further than 1 from the centre, where the clamp gives zero alpha.
            // Squaring softens the edge: halfway out, 0.5 * 0.5 * 255 rounds to 64.
            const float fade = Mathf::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
            texture->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(fade * fade * 255))});
        }
    }
    texture->Apply();
    auto material = std::make_shared<Material>(Material::Shader::Additive, "Glow");
    material->SetMainTexture(std::move(texture));
    return material;
}

// Visibility callbacks are game code: they may destroy the object, and one that throws must not
// take the frame down.
template <typename Hook>
void TellComponents(const Handle<Renderer>& renderer, Hook hook) {
    if (!renderer || !renderer->gameObject().activeInHierarchy()) return;
    // The handle and the component count are read again on each turn, because a hook may destroy
    // the renderer or change the list, which would break an iterator or a stored count.
    for (size_t i = 0; renderer && i < renderer->gameObject().components().size(); ++i) {
        GameObject& object = renderer->gameObject();
        Component& component = *object.components()[i];
        try {
            hook(component);
        } catch (const std::exception& error) {
            Log::Error("A visibility callback on '{}' threw: {}", object.name, error.what());
        }
    }
}

}  // namespace

RenderSystem::RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)), glowMaterial_(MakeGlowMaterial()) {
    // Set here so the frame size and the bounds check in ReadFrame already match the screen before
    // the first Render.
    frame_.width = Screen::width();
    frame_.height = Screen::height();
    if (current_) Log::Warning("A second renderer was created; the newest one draws captures.");
    current_ = this;
    runtime_.AddSubsystem(this);
    Log::Info("Renderer: {}", backend_->description());
}

RenderSystem::~RenderSystem() {
    runtime_.RemoveSubsystem(this);
    // An older renderer going away must not clear the pointer to a newer one.
    if (current_ == this) current_ = nullptr;
}

void RenderSystem::AddUiLayer(UiLayer* layer) {
    // Null and already listed layers are ignored, so a layer draws once per frame. The list holds
    // plain pointers: a layer has to be removed before it is destroyed.
    if (layer && std::find(uiLayers_.begin(), uiLayers_.end(), layer) == uiLayers_.end())
        uiLayers_.push_back(layer);
}

void RenderSystem::RemoveUiLayer(UiLayer* layer) {
    std::erase(uiLayers_, layer);
}

void RenderSystem::Animate(float deltaTime) {
    // The fingerprint includes this clock, so a paused scene can only match because zero steps
    // leave it as it was.
    frame_.time += deltaTime;
    for (ParticleSystem* system : RenderRegistry::particleSystems()) system->Simulate(deltaTime);
}

void RenderSystem::Render() {
    // The automatic quality level follows the real length of frames (it ignores them in runs with
    // fixed frame times).
    RenderQuality::ReportFrameTime(Time::unscaledDeltaTime());
    frame_.width = Screen::width();
    frame_.height = Screen::height();
    frame_.fog = RenderSettings::fog;
    frame_.sky = RenderSettings::sky;
    frame_.renderScale = RenderQuality::settings().renderScale;
    // The measured span takes in culling, pass building, shadows and the fingerprint, but neither
    // the interface nor the backend's drawing.
    const auto started = std::chrono::steady_clock::now();
    CullAndBuild();
    MatchKeptScene();
    const double cpuSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    {
        FrameProfile::Scope ui(FramePhase::Ui);
        DrawInterface();
    }
    backend_->Draw(frame_, ui_);
    CountStats();
    // Stored after CountStats, which resets the whole struct and would wipe it.
    stats_.cpuSeconds = cpuSeconds;
    // Last: the callbacks may change or destroy what was just drawn.
    TellVisibilityChanges();
}

void RenderSystem::CullAndBuild() {
    cameras_.assign(RenderRegistry::cameras().begin(), RenderRegistry::cameras().end());
    // Lower depth comes first in the passes. The sort is stable so cameras of equal depth keep
    // their registry order instead of swapping between frames.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // The vector only grows, so spare passes keep their storage for later. Entries from passCount
    // on are left over from earlier frames and must not be read.
    if (frame_.passes.size() < cameras_.size()) frame_.passes.resize(cameras_.size());
    frame_.passCount = 0;
    culler_.BeginFrame();
    const PassBuilder::Defaults defaults{glowMaterial_.get(), glowMaterial_.get()};
    for (Camera* camera : cameras_) {
        const VisibilityCuller::Frustum frustum = VisibilityCuller::MakeFrustum(*camera);
        seen_.clear();
        culler_.CullCamera(frustum, seen_);
        // The first camera gets ShadowView + 1, the second ShadowView + 2, so none shares the
        // shadow's number. Worked out before the call, because the passCount++ among its arguments
        // would leave the order of the two reads open.
        const int view = PassBuilder::ShadowView + 1 + static_cast<int>(frame_.passCount);
        builder_.Build(*camera, frustum, seen_, defaults, view, frame_.passes[frame_.passCount++]);
    }
    // Needs the main camera's finished pass for the sun, so it follows the loop. EndFrame then
    // fills the two lists TellVisibilityChanges walks.
    BuildShadow();
    culler_.EndFrame(becameVisible_, becameInvisible_);
}

void RenderSystem::MatchKeptScene() {
    const bool wasKept = frame_.keepScene;
    frame_.keepScene = backend_->drawsPixels() && Time::deltaTime() == 0 && frame_.passCount > 0;
    frame_.sceneUnchanged = false;
    if (!frame_.keepScene) return;
    const uint64_t fingerprint = SceneFingerprint::Of(frame_);
    // The first paused frame has wasKept false, so it is drawn and its digest stored; the second
    // one with an equal digest counts as unchanged. A digest left from an earlier pause cannot
    // match by mistake, since any running frame in between resets keepScene.
    frame_.sceneUnchanged = wasKept && fingerprint == keptFingerprint_;
    keptFingerprint_ = fingerprint;
}

void RenderSystem::BuildShadow() {
    RenderFrame::Shadow& shadow = frame_.shadow;
    const RenderQuality::Settings& quality = RenderQuality::settings();
    // Stays off until the last line, so each early return below leaves a frame without shadows.
    shadow.enabled = false;
    shadow.casters.clear();
    shadow.instances.clear();
    const Camera* camera = Camera::main();
    if (quality.shadowMapSize <= 0 || !camera || frame_.passCount == 0) return;
    // The sun as the main camera's pass found it.
    const auto at = std::find(cameras_.begin(), cameras_.end(), camera);
    if (at == cameras_.end()) return;
    const RenderFrame::Lighting& lighting = frame_.passes[size_t(at - cameras_.begin())].lighting;
    // A black sun casts nothing. The direction points away from the sun, so for a unit vector y =
    // -0.05 is a sun about 3 degrees above the horizon; lower ones are skipped.
    if (lighting.sunColor.r + lighting.sunColor.g + lighting.sunColor.b <= 0 ||
        lighting.sunDirection.y >= -0.05f)
        return;

    // A square round a point ahead of the camera, so the rider and the road in front are inside.
    const float reach = quality.shadowDistance;
    Vector3 ahead = camera->transform().forward();
    ahead.y = 0;
    // A camera looking straight up or down leaves almost no horizontal part to normalize, so the
    // square is then centred on the camera itself.
    ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::zero;
    const Vector3 focus = camera->transform().position() + ahead * (reach * 0.6f);
    const Quaternion toSun = Quaternion::LookRotation(lighting.sunDirection);
    // Snapped to whole texels in the sun's view, so edges stay put while the camera moves.
    const float texel = 2 * reach / float(quality.shadowMapSize);
    Vector3 local = Quaternion::Inverse(toSun) * focus;
    local.x = std::round(local.x / texel) * texel;
    local.y = std::round(local.y / texel) * texel;
    const Vector3 centre = toSun * local;
    // Half the depth up-sun puts the focus in the middle of the range, with 250 units on either
    // side.
    const Vector3 eye = centre - lighting.sunDirection * (ShadowDepth * 0.5f);
    // The inverse rotation turns the sun's direction to +z, and the scale flips it so that points
    // ahead of the eye get negative z.
    const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(toSun)) *
                           Matrix4x4::Translate(-eye);
    shadow.viewProjection = Matrix4x4::Ortho(-reach, reach, -reach, reach, 0, ShadowDepth) * view;
    shadow.size = quality.shadowMapSize;
    shadow.filterTaps = quality.shadowFilterTaps;

    casters_.clear();
    const VisibilityCuller::Frustum sunView =
        VisibilityCuller::MakeBoxFrustum(shadow.viewProjection, eye, lighting.sunDirection, ShadowDepth);
    culler_.CullUnseen(sunView, casters_);
    builder_.BuildShadowCasters(casters_, sunView, shadow);
    shadow.enabled = true;
}

void RenderSystem::DrawInterface() {
    ui_.Reset({float(frame_.width), float(frame_.height)});
    // The size is read on each turn, so a layer added from within DrawUi is still drawn in this
    // frame.
    for (size_t i = 0; i < uiLayers_.size(); ++i) {
        ui_.BeginLayer();
        uiLayers_[i]->DrawUi(ui_);
    }
    ui_.Finish();
}

void RenderSystem::TellVisibilityChanges() {
    // The lists hold handles rather than pointers because one callback may destroy a renderer that
    // comes later in either list.
    for (const Handle<Renderer>& renderer : becameInvisible_)
        TellComponents(renderer, [](Component& c) { c.OnBecameInvisible(); });
    for (const Handle<Renderer>& renderer : becameVisible_)
        TellComponents(renderer, [](Component& c) { c.OnBecameVisible(); });
}

void RenderSystem::CountStats() {
    stats_ = {};
    stats_.cameras = static_cast<int>(frame_.passCount);
    stats_.visibleRenderers = static_cast<int>(RenderRegistry::visibleRenderers().size());
    for (size_t i = 0; i < frame_.passCount; ++i) {
        const RenderFrame::CameraPass& pass = frame_.passes[i];
        stats_.drawCalls += static_cast<int>(pass.opaque.size() + pass.blended.size() + pass.sprites.size());
        stats_.instances += static_cast<int>(pass.instances.size());
        stats_.sprites += static_cast<int>(pass.spriteVertices.size() / 4);
        // A batch of 36 indices and 10 instances adds 12 * 10 = 120 triangles, widened before
        // multiplying so large batches do not overflow. Sprite quads are left out of this total.
        for (const auto* batches : {&pass.opaque, &pass.blended}) {
            for (const RenderFrame::DrawBatch& batch : *batches)
                stats_.triangles += static_cast<long long>(batch.indexCount / 3) * batch.instanceCount;
        }
    }
    stats_.uiQuads = static_cast<int>(ui_.quads().size());
    if (frame_.shadow.enabled) {
        stats_.shadowDrawCalls = static_cast<int>(frame_.shadow.casters.size());
        for (const RenderFrame::DrawBatch& batch : frame_.shadow.casters)
            stats_.triangles += static_cast<long long>(batch.indexCount / 3) * batch.instanceCount;
    }
}

bool RenderSystem::ReadFrame(int x, int y, int w, int h, std::span<Color32> out) const {
    // The sign checks come before the casts to size_t, which would turn a negative size into a
    // huge one. The buffer must hold exactly w * h pixels; a larger one is refused too.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > frame_.width || y + h > frame_.height ||
        out.size() != size_t(w) * size_t(h)) {
        Log::Error("A capture of {} by {} at ({}, {}) does not fit the {} by {} frame.", w, h, x, y,
                   frame_.width, frame_.height);
        return false;
    }
    return backend_->ReadPixels(x, y, w, h, out);
}

}  // namespace engine
