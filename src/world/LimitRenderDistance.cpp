/*
 * Once, on waking, turns the scene's list of layer names and distances into an array indexed by
 * layer number and hands it to the camera on the same object.
 */
#include "world/LimitRenderDistance.h"

#include <array>

#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"

void LimitRenderDistance::Awake() {
    SelfCamera = GetComponent<engine::Camera>();
    engine::Camera* camera = SelfCamera.get();
    if (!camera) {
        engine::Log::Error("LimitRenderDistance was not attached to a camera!");
        return;
    }
    // 0 leaves a layer to the far plane.
    std::array<float, engine::Layers::Count> distances{};
    for (const LayerRenderLimitData& limit : RenderLimitData) {
        const int layer = engine::Layers::NameToLayer(limit.LayerName);
        if (layer < 0 || layer >= engine::Layers::Count) {
            engine::Log::Error(
                "LimitRenderDistance: there is no layer \"{}\"; its draw distance is left out.",
                limit.LayerName);
            continue;
        }
        // Entries are written in list order, so a layer listed twice keeps its last distance.
        distances[size_t(layer)] = limit.RenderDistance;
    }
    camera->SetLayerCullDistances(distances);
}
