// Draw submission on the CPU for a city-sized scene: 5,000 static meshes over a 2 by 2 km world, most
// of them culled, seen from street level by a camera that turns a little every frame. Measures the
// renderer's whole render step (culling, visibility bookkeeping, sorting, batching) with the null
// backend, so the figure is the CPU cost a GPU backend starts from.
//
// BM_MovingMeshes/N: N meshes that all move every frame (a fleet of cars and their wheels), all in
// view, in a few meshes and materials; "renderUs" is the render step alone (moving them is not
// counted), "perMeshNs" its cost per mesh, which stays
// flat from 1,000 to 20,000 when the moving-mesh path is linear.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/RenderSystem.h"

namespace {

using engine::Vector3;

constexpr int Buildings = 4000;
constexpr int Props = 1000;  // small things on a layer drawn only to 200 units
constexpr int PropLayer = 8;

struct City {
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::unique_ptr<engine::RenderSystem> renderer;
    engine::Camera* camera = nullptr;

    explicit City(bool isStatic) {
        engine::Log::SetQuiet(true);
        engine::Screen::SetSize(1280, 720);
        renderer =
            std::make_unique<engine::RenderSystem>(*runtime, std::make_unique<engine::NullRenderBackend>());
        std::vector<std::shared_ptr<engine::Mesh>> meshes = {engine::ProceduralMesh::Box({1, 1, 1}),
                                                             engine::ProceduralMesh::Cylinder(0.5f, 1, 12)};
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 8; ++i) {
            materials.push_back(std::make_shared<engine::Material>(engine::Material::Shader::Lit));
            materials.back()->SetColor({0.3f + 0.08f * i, 0.5f, 0.6f, 1});
        }
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < Buildings + Props; ++i) {
            const bool prop = i >= Buildings;
            engine::GameObject* object = engine::GameObject::Create(prop ? "Prop" : "Building");
            object->SetLayer(prop ? PropLayer : 0);
            object->transform().SetPosition({next() * 2000 - 1000, 0, next() * 2000 - 1000});
            object->transform().SetLocalScale(
                prop ? Vector3{0.5f, 1, 0.5f}
                     : Vector3{10 + next() * 20, 10 + next() * 60, 10 + next() * 20});
            auto* renderer = object->AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(meshes[size_t(i) % meshes.size()]);
            renderer->SetSharedMaterial(materials[size_t(i) % materials.size()]);
            renderer->SetStatic(isStatic);
        }
        engine::GameObject* eye = engine::GameObject::Create("Camera");
        eye->transform().SetPosition({0, 2, 0});
        camera = eye->AddComponent<engine::Camera>();
        camera->farClipPlane = 600;
        std::array<float, 32> distances{};
        distances[PropLayer] = 200;
        camera->SetLayerCullDistances(distances);
    }
    ~City() {
        renderer.reset();
        runtime.reset();
    }
};

void Submit(benchmark::State& state, bool isStatic) {
    City city(isStatic);
    float yaw = 0;
    for (auto _ : state) {
        city.camera->transform().SetEulerAngles({0, yaw, 0});
        yaw += 1;
        city.renderer->Render();
    }
    const auto& stats = city.renderer->lastFrameStats();
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
}

void BM_CitySubmission_Static(benchmark::State& state) {
    Submit(state, true);
}
void BM_CitySubmission_Dynamic(benchmark::State& state) {
    Submit(state, false);
}

// Moving meshes in a square the camera looks down on from above, every one in view.
struct Fleet {
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::unique_ptr<engine::RenderSystem> renderer;
    std::vector<engine::Transform*> movers;
    std::vector<Vector3> homes;

    explicit Fleet(int count) {
        engine::Log::SetQuiet(true);
        engine::Screen::SetSize(1280, 720);
        renderer =
            std::make_unique<engine::RenderSystem>(*runtime, std::make_unique<engine::NullRenderBackend>());
        const std::vector<std::shared_ptr<engine::Mesh>> meshes = {
            engine::ProceduralMesh::Box({4, 1.4f, 2}), engine::ProceduralMesh::Box({2, 0.8f, 1.8f}),
            engine::ProceduralMesh::Cylinder(0.35f, 0.25f, 12),
            engine::ProceduralMesh::Box({0.2f, 0.2f, 0.1f})};
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 3; ++i) materials.push_back(std::make_shared<engine::Material>());
        const int side = static_cast<int>(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            engine::GameObject* object = engine::GameObject::Create("Mover");
            const Vector3 home{float(i % side) * 6 - float(side) * 3, 0,
                               float(i / side) * 6 - float(side) * 3};
            object->transform().SetPosition(home);
            auto* renderer = object->AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(meshes[size_t(i) % meshes.size()]);
            renderer->SetSharedMaterial(materials[size_t(i / 7) % materials.size()]);
            renderer->instanceColor = engine::Color(float(i % 5) / 4, 0.5f, 0.5f, 1);
            movers.push_back(&object->transform());
            homes.push_back(home);
        }
        engine::GameObject* eye = engine::GameObject::Create("Camera");
        eye->transform().SetPosition({0, float(side) * 6, 0});
        eye->transform().SetEulerAngles({90, 0, 0});
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->farClipPlane = float(side) * 12;
        camera->fieldOfView = 90;
    }
    ~Fleet() {
        renderer.reset();
        runtime.reset();
    }
};

void BM_MovingMeshes(benchmark::State& state) {
    Fleet fleet(static_cast<int>(state.range(0)));
    float t = 0;
    double renderSeconds = 0;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < fleet.movers.size(); ++i)
            fleet.movers[i]->SetPosition(fleet.homes[i] + Vector3{std::sin(t + float(i)), 0, 0});
        const auto started = std::chrono::steady_clock::now();
        fleet.renderer->Render();
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const auto& stats = fleet.renderer->lastFrameStats();
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["renderUs"] = renderSeconds * 1e6 / double(state.iterations());
    state.counters["perMeshNs"] = renderSeconds * 1e9 / double(state.iterations()) / double(state.range(0));
}

BENCHMARK(BM_CitySubmission_Static)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CitySubmission_Dynamic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovingMeshes)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
