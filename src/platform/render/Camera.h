// Cameras: where the scene is seen from. Perspective (vertical field of view) or orthographic, near
// and far planes, a viewport rectangle, what to clear the view with, which layers it sees and how far
// each layer is drawn: layerCullDistances()[layer] > 0 draws that layer only up to that distance
// along the view direction; 0 means up to the far plane. Cameras draw in order of depth.
//
// The camera looks along its transform's forward (+z) axis, y up, in the engine's left-handed world.
#pragma once

#include <array>
#include <span>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Rect.h"

namespace engine {

class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    Camera();
    ~Camera() override;

    // ---- lens
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units

    // ---- what it draws
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    LayerMask cullingMask = LayerMask::Everything();
    float depth = 0;        // lower depths draw first
    Rect rect{0, 0, 1, 1};  // viewport, as fractions of the screen

    // ---- per-layer cull distances (32 entries, 0 = the far plane)
    const std::array<float, Layers::Count>& layerCullDistances() const { return layerCullDistances_; }
    // Takes exactly 32 distances; negative ones count as 0. Anything else is refused (logged).
    bool SetLayerCullDistances(std::span<const float> distances);
    // How far objects on `layer` are drawn: its cull distance, or the far plane when that is 0 or beyond.
    float CullDistance(int layer) const;

    // ---- geometry of the view
    Rect pixelRect() const;
    float aspect() const;
    // World to camera space (right-handed, looking down -z, as the projection expects).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // Screen points are pixels from the bottom left; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
    Ray ScreenPointToRay(Vector3 screenPoint) const;

    // The first enabled camera tagged "MainCamera"; nullptr when there is none.
    static Camera* main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::array<float, Layers::Count> layerCullDistances_{};
    int listPosition_ = -1;
};

}  // namespace engine
