// One renderer of a bike and the material slots of it that take the workshop's paint colour.
#pragma once

#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"

struct BikeRecolorData {
    engine::Handle<engine::MeshRenderer> renderer;
    std::vector<int> materialSlots;
};
