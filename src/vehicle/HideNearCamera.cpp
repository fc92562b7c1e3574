/*
 * Compares the distance to the main camera with Radius every LateUpdate, touching the renderer
 * only when the answer changes. A distance of exactly Radius still counts as near and hides it.
 */
#include "vehicle/HideNearCamera.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

void HideNearCamera::Awake() {
    renderer_ = GetComponent<engine::Renderer>();
}

void HideNearCamera::LateUpdate() {
    engine::Renderer* renderer = renderer_.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!renderer || !camera) return;
    const float distance = (camera->transform().position() - transform().position()).magnitude();
    const bool show = distance > Radius;
    if (renderer->enabled() != show) renderer->SetEnabled(show);
}
