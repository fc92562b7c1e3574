/*
 * Registers enabled cameras in a shared list and converts points between world, viewport and
 * screen. The conversions build on each other: the viewport rectangle gives the aspect, the aspect
 * shapes the projection, and projection times view is applied forwards or inverted. Nothing is
 * cached, so a change to the lens, transform or screen size shows in the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderRegistry.h"

namespace engine {

Camera::Camera() {
    receivesFrameCallbacks_ = false;
}

Camera::~Camera() {
    RenderRegistry::cameras().Remove(listPosition_);
}

void Camera::OnEnable() {
    RenderRegistry::cameras().Add(this, listPosition_);
}

void Camera::OnDisable() {
    RenderRegistry::cameras().Remove(listPosition_);
}

bool Camera::SetLayerCullDistances(std::span<const float> distances) {
    // The size is checked before anything is written, so a refused call leaves the old distances
    // in place.
    if (distances.size() != layerCullDistances_.size()) {
        Log::Error("Camera '{}': layer cull distances need {} entries, not {}.", gameObject().name,
                   layerCullDistances_.size(), distances.size());
        return false;
    }
    for (size_t i = 0; i < distances.size(); ++i) layerCullDistances_[i] = std::max(0.0f, distances[i]);
    return true;
}

float Camera::CullDistance(int layer) const {
    // A layer outside the table counts as 0 and so is drawn up to the far plane.
    const float distance = layer >= 0 && layer < Layers::Count ? layerCullDistances_[layer] : 0;
    return distance > 0 ? std::min(distance, farClipPlane) : farClipPlane;
}

Rect Camera::pixelRect() const {
    const float w = float(Screen::width()), h = float(Screen::height());
    // Clamping cuts off what hangs over the screen: on a width of 800, a rect from 0.5 to 1.2
    // becomes pixels 400 to 800.
    const float x0 = Mathf::Clamp01(rect.xMin()) * w, x1 = Mathf::Clamp01(rect.xMax()) * w;
    const float y0 = Mathf::Clamp01(rect.yMin()) * h, y1 = Mathf::Clamp01(rect.yMax()) * h;
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    // An empty viewport gets aspect 1, which avoids a division by zero.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Scale is ignored, as a lens ignores the size of its mount; z flips into OpenGL's convention.
    const Matrix4x4 toLocal =
        Matrix4x4::Rotate(Quaternion::Inverse(t.rotation())) * Matrix4x4::Translate(-t.position());
    return Matrix4x4::Scale({1, 1, -1}) * toLocal;
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
    const Vector4 view = worldToCameraMatrix() * ToVector4(position, 1);
    const Vector4 clip = projectionMatrix() * view;
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    // The view looks down -z, so negating z gives a positive depth in front. A point behind a
    // perspective camera still gets an x and y, mirrored, so callers must check the sign of z.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    const Vector3 viewport = WorldToViewportPoint(position);
    const Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
    const Rect pixels = pixelRect();
    // Maps pixels to -1..1 across the viewport: pixel 600 of 0 to 800 gives 0.5. An empty viewport
    // falls back to the centre.
    const float nx = pixels.width > 0 ? (screenPoint.x - pixels.x) / pixels.width * 2 - 1 : 0;
    const float ny = pixels.height > 0 ? (screenPoint.y - pixels.y) / pixels.height * 2 - 1 : 0;
    // The point on the near plane under the pixel, then along the view ray to the asked depth.
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).inverse();
    const Vector3 nearPoint = inverse.MultiplyPoint({nx, ny, -1});
    const Vector3 farPoint = inverse.MultiplyPoint({nx, ny, 1});
    const Vector3 forward = transform().forward();
    const float nearDepth = Vector3::Dot(nearPoint - transform().position(), forward);
    const float farDepth = Vector3::Dot(farPoint - transform().position(), forward);
    // Depth is measured along forward, not along the slanted ray. With planes at 1 and 101, depth
    // 51 gives t = 0.5; depths outside the planes extrapolate, hence the unclamped lerp.
    const float t = farDepth != nearDepth ? (screenPoint.z - nearDepth) / (farDepth - nearDepth) : 0;
    return Vector3::LerpUnclamped(nearPoint, farPoint, t);
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
    // The z passed in is ignored: the ray starts on the near plane, not at the camera's position.
    const Vector3 nearPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, nearClipPlane});
    const Vector3 farPoint = ScreenToWorldPoint({screenPoint.x, screenPoint.y, farClipPlane});
    return Ray(nearPoint, farPoint - nearPoint);
}

Camera* Camera::main() {
    // Disabled cameras are not found, since OnDisable takes them off this list.
    for (Camera* camera : RenderRegistry::cameras()) {
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

}  // namespace engine
