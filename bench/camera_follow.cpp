// One frame of the follow camera behind a target riding a circle: the whole runtime frame with only the
// camera's lens and manager in the scene, per angle, and the heap allocations a frame makes once warm.
#include <benchmark/benchmark.h>

#include "audio/CountingAllocator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/render/Camera.h"
#include "vehicle/CameraManager.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

void BM_FollowCameraFrame(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Runtime runtime;
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<engine::Camera>();
    auto* camera = cameraObject->AddComponent<CameraManager>();
    engine::Transform& target = engine::GameObject::Create("Target")->transform();
    camera->SetFollowTarget(&target);
    camera->SetCameraMode(CameraManager::CameraMode::Ingame, false);
    camera->CameraAngle = static_cast<int>(state.range(0));
    camera->SetCameraAngle(camera->CameraAngle, false);

    constexpr float frameTime = 1.0f / 60;
    float yaw = 0;
    const auto ride = [&] {
        yaw += 45 * frameTime;
        const Quaternion heading = Quaternion::Euler(5, yaw, 0);
        target.SetPositionAndRotation(target.position() + heading * Vector3::forward * (20 * frameTime),
                                      heading);
        runtime.Frame(frameTime);
    };
    for (int frame = 0; frame < 120; ++frame) ride();  // warm-up

    int allocations = 0;
    for (auto _ : state) {
        testing_support::AllocationScope scope;
        ride();
        allocations += scope.count();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FollowCameraFrame)
    ->Arg(CameraManager::ThirdPersonAngle)
    ->Arg(CameraManager::CinematicChaseAngle)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
