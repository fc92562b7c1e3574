// The main camera and what it reaches in the scene: its lens and water detector, the interface panels
// it refreshes, the underwater overlay, the drag areas that turn it in game and in the showroom, and
// the pose it jumps to when a showroom view opens.
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRoot.h"
#include "scene/SceneBuild.h"
#include "vehicle/CameraManager.h"
#include "vehicle/DragGarageCameraHandler.h"
#include "vehicle/PlayerDragHandler.h"
#include "vehicle/WaterDetectionHandler.h"
#include "world/LimitRenderDistance.h"

namespace scene {

namespace {

using ScreenType = ScreenManager::ScreenType;

// The lens is inside water when this sphere is.
constexpr float WaterProbeRadius = 0.1f;
// Below every other widget of its screen, so buttons and driving controls take their touches first.
constexpr int DragAreaDepth = -100;
// Below the screens: the interface stays readable under water.
constexpr int UnderwaterOverlayDepth = -10;
constexpr engine::Color UnderwaterTint{0.05f, 0.25f, 0.4f, 0.55f};

// Where the showroom orbit starts (its angle 0), looking at the bike on the turntable.
constexpr engine::Vector3 ShowroomStartPosition{2, -2, 0};
constexpr engine::Vector3 ShowroomLookPoint{0, -1.5f, 0};

template <typename Handler>
Handler* AddDragArea(SceneBuild& build, ScreenType type) {
    ScreenData* screen = build.screens->GetScreenByType(type);
    if (!screen || !screen->screenObj) return nullptr;
    engine::Transform& root = screen->screenObj->transform();
    engine::Widget* area = ui::MakeArea("Camera Drag Area", &root, 0, 0);
    ui::Stretch(*area, root);
    area->SetDepth(DragAreaDepth);
    area->touchable = true;
    return area->gameObject().AddComponent<Handler>();
}

}  // namespace

CameraManager* BuildMainCamera(const SceneContent& content) {
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->tag = "MainCamera";
    // Out of the way of every ray and sphere cast; triggers still see it.
    object->SetLayer(engine::Layers::NameToLayer("Ignore Raycast"));
    object->AddComponent<engine::Camera>()->farClipPlane = content.cameraFarClipPlane;
    auto* limits = object->AddComponent<LimitRenderDistance>();
    for (const SceneContent::RenderLimit& limit : content.renderLimits)
        limits->RenderLimitData.push_back({limit.layerName, limit.renderDistance});
    auto* probe = object->AddComponent<engine::SphereCollider>();
    probe->SetRadius(WaterProbeRadius);
    probe->SetIsTrigger(true);
    object->AddComponent<WaterDetectionHandler>();
    return object->AddComponent<CameraManager>();
}

void WireCamera(SceneBuild& build) {
    CameraManager& camera = *build.camera;
    camera.mainUIRoot = build.uiRoot;
    camera.uiRootPanel = build.screenArea;
    if (ScreenData* ingame = build.screens->GetScreenByType(ScreenType::Ingame))
        camera.ingameUIPanel = ingame->screenObj ? ingame->screenObj->GetComponent<engine::Panel>() : nullptr;

    engine::Transform& root = build.uiRoot->transform();
    engine::Panel* underwater = ui::MakePanel("Underwater Overlay", &root, UnderwaterOverlayDepth, &root);
    engine::Sprite* tint =
        ui::MakeSprite("Tint", &underwater->transform(), "WhiteSquare", UnderwaterTint, 0, 0, 0);
    ui::Stretch(*tint, underwater->transform());
    underwater->gameObject().SetActive(false);
    camera.UnderwaterUIOverlay = &underwater->gameObject();

    engine::GameObject* showroomStart = engine::GameObject::Create("Showroom Camera Start");
    showroomStart->transform().SetPositionAndRotation(
        ShowroomStartPosition, engine::Quaternion::LookRotation(ShowroomLookPoint - ShowroomStartPosition));
    camera.garageTargetTransform = &showroomStart->transform();

    AddDragArea<PlayerDragHandler>(build, ScreenType::Ingame);
    for (ScreenType showroom : {ScreenType::BikeSelect, ScreenType::BikeCustomise, ScreenType::RiderSelect})
        AddDragArea<DragGarageCameraHandler>(build, showroom);
}

}  // namespace scene
