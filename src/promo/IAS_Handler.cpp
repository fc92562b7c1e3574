#include "promo/IAS_Handler.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "promo/IASFrameLoader.h"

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
        IAS_Manager::OnAnimatedTexturesReady.Add([this](int id) { OnIASAnimationReady(id); });
    ShowImage(selfTexture ? selfTexture->mainTexture() : nullptr);
    SetupAdvert();
}

void IAS_Handler::OnDisable() {
    IAS_Manager::OnIASImageDownloaded.Remove(readyListener_);
    IAS_Manager::OnForceChangeWanted.Remove(forcedListener_);
    IAS_Manager::OnIASForceReset.Remove(resetListener_);
    IAS_Manager::OnAnimatedTexturesReady.Remove(animationListener_);
    isTextureAssigned = false;
}

void IAS_Handler::SetupAdvert() {
    if (isTextureAssigned || !IAS_Manager::IsAdReady(adSize, adOffset)) return;
    isActiveTextureAnimated = false;
    auto texture = IAS_Manager::GetAdTexture(adSize, adOffset);
    if (!texture || !selfTexture) return;
    ShowImage(std::move(texture));
    isTextureAssigned = true;

    // One lookup for all three, so they describe the same advert.
    const AdData* ad = IAS_Manager::instance->GetAdData(adSize, adOffset);
    activeId = IAS_Manager::GetAdId(adSize, adOffset, ad);
    activeAdTextureId = IAS_Manager::GetAdTextureId(adSize, adOffset, ad);
    activeUrl = IAS_Manager::GetAdURL(adSize, adOffset, ad);
    IAS_Manager::instance->OnImpression(activeId);
    if (IAS_Manager::IsAnimatedAdTexture(adSize, adOffset, ad))
        IASFrameLoader::LoadAnimatedTextures(*IAS_Manager::instance, activeAdTextureId, adSize, adOffset);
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

const std::vector<IAS_Manager::IASAnimatedFrameData>* IAS_Handler::ActiveFrames() const {
    const IAS_Manager* manager = IAS_Manager::instance;
    if (!manager || activeAdTextureId < 0 ||
        static_cast<size_t>(activeAdTextureId) >= manager->advertTextures.size())
        return nullptr;
    return &manager->advertTextures[static_cast<size_t>(activeAdTextureId)].animatedTextureFrames;
}

void IAS_Handler::OnIASAnimationReady(int adTextureId) {
    if (adTextureId != activeAdTextureId) return;
    // An animation that gave no frames leaves the still image in place, not animated.
    const auto* frames = ActiveFrames();
    if (!frames || frames->empty()) return;
    isActiveTextureAnimated = true;
    activeFrameIndex = 0;
    timeSinceLastFrame = 0;
    ShowImage(frames->front().texture);
}

void IAS_Handler::Update() {
    if (!isActiveTextureAnimated) return;
    timeSinceLastFrame += engine::Time::unscaledDeltaTime();
    if (timeSinceLastFrame < timeUntilNextFrame) return;
    // The images may be gone (the manager starting over) before the reset reaches this view.
    const auto* frames = ActiveFrames();
    if (!frames || frames->empty()) {
        isActiveTextureAnimated = false;
        return;
    }
    const IAS_Manager::IASAnimatedFrameData& frame =
        (*frames)[static_cast<size_t>(activeFrameIndex) % frames->size()];
    timeUntilNextFrame = frame.timeUntilFrameChange;
    timeSinceLastFrame = 0;
    activeFrameIndex = (activeFrameIndex + 1) % static_cast<int>(frames->size());
    ShowImage(frame.texture);
}

void IAS_Handler::ShowImage(std::shared_ptr<const engine::Texture2D> texture) {
    if (!selfTexture) return;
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
    if (!selfTexture || activeUrl.empty()) return;
    if (IAS_Manager::instance) IAS_Manager::instance->OnClick(activeId);
    if (linkOpener) linkOpener->OpenURL(activeUrl);
}
