// One cross-promotion advert view: a texture widget on a screen showing the advert that the manager
// picks for the view's slot and position. It reports one impression per advert and session, plays the
// advert's animation frames when it has any, and on a tap (or a controller's confirm while it is
// highlighted) reports a click and opens the advert's link. A view keeps its advert while enabled;
// the next enabling shows the slot's current one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"
#include "platform/widgets/TextureWidget.h"
#include "promo/IASFrameLoader.h"
#include "promo/IASLinkOpener.h"
#include "promo/IAS_Manager.h"

class IAS_Handler : public engine::Component, public engine::PointerHandler {
public:
    using IASAdSize = IAS_Manager::IASAdSize;

    // ---- scene data
    IASAdSize adSize = IASAdSize::Square;
    int adOffset = 0;  // 0 = the slot's main position, 1 ... its extra positions
    engine::Handle<IASFrameLoader> frameLoader;
    engine::Handle<IASLinkOpener> linkOpener;
    // Decorations around the image (a frame, a caption): faded out while no image is on the widget.
    std::vector<engine::Handle<engine::Widget>> shownWithAdvert;

    // ---- state
    int activeId = 0;  // the catalogue id of the advert shown
    int activeAdTextureId = -1;
    std::string activeUrl;
    bool isTextureAssigned = false;
    bool isActiveTextureAnimated = false;
    int activeFrameIndex = 0;
    float timeSinceLastFrame = 0, timeUntilNextFrame = 0;
    engine::Handle<engine::TextureWidget> selfTexture;  // on the view's own object

    void SetupAdvert();
    void OnClick() override;
    // The confirm press on a highlighted advert: opens it as a tap would.
    void OnControllerSelect();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnIASReady(IASAdSize size);
    void OnIASForced(IASAdSize size);
    void OnIASForceReset();
    void OnIASAnimationReady(int adTextureId);
    void DoClick();
    // The frames of the advert shown, or nullptr.
    const std::vector<IASFrameLoader::Frame>* ActiveFrames() const;
    void ShowImage(std::shared_ptr<const engine::Texture2D> texture);

    int readyListener_ = 0, forcedListener_ = 0, resetListener_ = 0, animationListener_ = 0;
};
