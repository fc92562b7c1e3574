/*
 * Keeps one widget showing an advert by listening, from enabling to disabling, to the manager's
 * and the frame loader's notifications. SetupAdvert asks for the picked advert, copies its id,
 * texture id and link, reports the impression and requests animation frames; isTextureAssigned
 * then blocks another choice until a disabling, a forced change or a reset clears it. Frames
 * arrive later and are matched by activeAdTextureId, after which Update steps through them in
 * unscaled time. A click uses the copied values, so it belongs to the advert on screen even if the
 * manager has moved on.
 */
#include "promo/IAS_Handler.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "promo/IASAdvertQueries.h"

void IAS_Handler::Awake() {
    selfTexture = GetComponent<engine::TextureWidget>();
    if (!selfTexture)
        engine::Log::Error("IAS_Handler on {} has no texture widget to draw its advert on",
                           gameObject().name);
}

void IAS_Handler::OnEnable() {
    readyListener_ = IAS_Manager::OnIASImageDownloaded.Add([this](IASAdSize size) { OnIASReady(size); });
    forcedListener_ = IAS_Manager::OnForceChangeWanted.Add([this](IASAdSize size) { OnIASForced(size); });
    resetListener_ = IAS_Manager::OnIASForceReset.Add([this] { OnIASForceReset(); });
    animationListener_ =
        IASFrameLoader::OnAnimatedTexturesReady.Add([this](int id) { OnIASAnimationReady(id); });
    // Puts the widget's present texture through ShowImage again, so the decorations' alpha agrees
    // with whether there is an image before SetupAdvert finds an advert.
    ShowImage(selfTexture ? selfTexture->mainTexture() : nullptr);
    SetupAdvert();
}

void IAS_Handler::OnDisable() {
    IAS_Manager::OnIASImageDownloaded.Remove(readyListener_);
    IAS_Manager::OnForceChangeWanted.Remove(forcedListener_);
    IAS_Manager::OnIASForceReset.Remove(resetListener_);
    IASFrameLoader::OnAnimatedTexturesReady.Remove(animationListener_);
    // Cleared so that the next OnEnable gets past the first check in SetupAdvert and picks again.
    isTextureAssigned = false;
}

void IAS_Handler::SetupAdvert() {
    // While no image is ready nothing changes; OnIASReady calls again once one for this slot has
    // loaded.
    if (isTextureAssigned || !IASAdvertQueries::IsAdReady(adSize, adOffset)) return;
    isActiveTextureAnimated = false;
    auto texture = IASAdvertQueries::GetAdTexture(adSize, adOffset);
    if (!texture || !selfTexture) return;
    ShowImage(std::move(texture));
    isTextureAssigned = true;

    // One lookup for all three, so they describe the same advert.
    const AdData* ad = IASAdvertQueries::Advert(adSize, adOffset);
    activeId = ad->adUniqueId;
    activeAdTextureId = ad->adTextureId;
    activeUrl = ad->adUrl;
    IAS_Manager::instance->OnImpression(activeId);
    if (IASAdvertQueries::IsAnimatedAdTexture(adSize, adOffset) && frameLoader)
        frameLoader->LoadAnimatedTextures(activeAdTextureId,
                                          IASAdvertQueries::GetAdFilename(adSize, adOffset));
}

void IAS_Handler::OnIASReady(IASAdSize size) {
    if (size == adSize) SetupAdvert();
}

void IAS_Handler::OnIASForced(IASAdSize size) {
    if (size != adSize) return;
    isTextureAssigned = false;
    isActiveTextureAnimated = false;
    activeAdTextureId = -1;
    SetupAdvert();
}

void IAS_Handler::OnIASForceReset() {
    isTextureAssigned = false;
    isActiveTextureAnimated = false;
    activeAdTextureId = -1;
    ShowImage(nullptr);
}

const std::vector<IASFrameLoader::Frame>* IAS_Handler::ActiveFrames() const {
    const IASFrameLoader::Animation* animation =
        frameLoader ? frameLoader->GetAnimation(activeAdTextureId) : nullptr;
    return animation ? &animation->animatedTextureFrames : nullptr;
}

void IAS_Handler::OnIASAnimationReady(int adTextureId) {
    if (adTextureId != activeAdTextureId) return;
    // An animation that gave no frames leaves the still image in place, not animated.
    const auto* frames = ActiveFrames();
    if (!frames || frames->empty()) return;
    isActiveTextureAnimated = true;
    // The next frame change shows frame 0 once more and takes its duration from there; index 1
    // follows after that.
    activeFrameIndex = 0;
    timeSinceLastFrame = 0;
    ShowImage(frames->front().texture);
}

void IAS_Handler::Update() {
    if (!isActiveTextureAnimated) return;
    // Unscaled time keeps the animation running while the game's time scale is 0.
    timeSinceLastFrame += engine::Time::unscaledDeltaTime();
    if (timeSinceLastFrame < timeUntilNextFrame) return;
    // The frames may be gone (the manager starting over) before the reset reaches this view.
    const auto* frames = ActiveFrames();
    if (!frames || frames->empty()) {
        isActiveTextureAnimated = false;
        return;
    }
    const IASFrameLoader::Frame& frame = (*frames)[static_cast<size_t>(activeFrameIndex) % frames->size()];
    timeUntilNextFrame = frame.timeUntilFrameChange;
    timeSinceLastFrame = 0;
    activeFrameIndex = (activeFrameIndex + 1) % static_cast<int>(frames->size());
    ShowImage(frame.texture);
}

void IAS_Handler::ShowImage(std::shared_ptr<const engine::Texture2D> texture) {
    if (!selfTexture) return;
    // Taken before the move, which leaves texture empty.
    const bool shown = texture != nullptr;
    selfTexture->SetTexture(std::move(texture));
    // Faded rather than deactivated: this also runs while the screen's objects are being activated.
    for (const auto& part : shownWithAdvert)
        if (part) part->SetAlpha(shown ? 1.0f : 0.0f);
}

void IAS_Handler::OnClick() {
    DoClick();
}

void IAS_Handler::OnControllerSelect() {
    DoClick();
}

void IAS_Handler::DoClick() {
    // Until a first advert has been assigned activeUrl is empty and a tap does nothing.
    if (!selfTexture || activeUrl.empty()) return;
    // The click is reported first so that its ping already counts in activePings when the link
    // opener starts waiting.
    if (IAS_Manager::instance) IAS_Manager::instance->OnClick(activeId);
    if (linkOpener) linkOpener->OpenURL(activeUrl);
}
