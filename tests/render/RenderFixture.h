// A runtime with the renderer attached on the null backend, and builders for the usual test scene:
// cameras, boxes and probes that count visibility callbacks.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace render_test {

// Counts what its object hears about visibility.
class VisibilityProbe : public engine::Component {
public:
    // Both counts run from the object's creation and are not reset between frames, so a test over
    // several frames sees totals.
    int becameVisible = 0;
    int becameInvisible = 0;
    void OnBecameVisible() override { ++becameVisible; }
    void OnBecameInvisible() override { ++becameInvisible; }
};

class RenderFixture : public ::testing::Test {
protected:
    // Screen, Application, Layers and RenderSettings keep static state that outlives a test, so
    // they are reset before the runtime and renderer are built. The member initialisers, which
    // make the mesh and material, run before this body.
    RenderFixture() {
        engine::Screen::ResetForTests();
        engine::Application::ResetForTests();
        engine::Layers::ResetToDefaults();
        engine::RenderSettings::ResetForTests();
        runtime = std::make_unique<engine::Runtime>();
        renderer =
            std::make_unique<engine::RenderSystem>(*runtime, std::make_unique<engine::NullRenderBackend>());
    }
    ~RenderFixture() override {
        // The renderer was built on the runtime, so it goes first. Doing this in the body also
        // ends both while unitBox and defaultMaterial are still held; as later members, those
        // would otherwise be destroyed before them.
        renderer.reset();
        runtime.reset();
    }

    // A camera at `position` looking along `forward` (default: +z).
    engine::Camera* MakeCamera(engine::Vector3 position, engine::Vector3 forward = engine::Vector3::forward) {
        engine::GameObject* object = engine::GameObject::Create("Camera");
        object->transform().SetPosition(position);
        object->transform().SetRotation(engine::Quaternion::LookRotation(forward));
        return object->AddComponent<engine::Camera>();
    }
    // A unit box at `position` on `layer`, with a probe.
    engine::MeshRenderer* MakeBox(engine::Vector3 position, int layer = 0,
                                  std::shared_ptr<engine::Material> material = nullptr) {
        engine::GameObject* object = engine::GameObject::Create("Box");
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        object->AddComponent<VisibilityProbe>();
        // This local hides the fixture's renderer member for the rest of the method.
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(unitBox);
        // Boxes made without a material share one, as all boxes share unitBox. A test that needs a
        // box with a material of its own passes a new one.
        renderer->SetSharedMaterial(material ? material : defaultMaterial);
        return renderer;
    }
    // The component must sit on an object that has a probe, as MakeBox's do, because the result of
    // GetComponent is dereferenced unchecked.
    static VisibilityProbe& ProbeOf(engine::Component* component) {
        return *component->gameObject().GetComponent<VisibilityProbe>();
    }
    void Frame(float dt = 0.02f) { runtime->Frame(dt); }

    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::RenderSystem> renderer;
    std::shared_ptr<engine::Mesh> unitBox = engine::ProceduralMesh::Box(engine::Vector3::one);
    std::shared_ptr<engine::Material> defaultMaterial = std::make_shared<engine::Material>();
};

}  // namespace render_test
