#include "traffic/TrafficLaneManagerRuntime.h"

#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"

void TrafficLaneManagerRuntime::Awake() {
    core::ClaimInstance(Instance, this);
}

void TrafficLaneManagerRuntime::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void TrafficLaneManagerRuntime::SetMap(int /*mapId*/) {}

void TrafficLaneManagerRuntime::SetTrafficActive(bool /*wantActive*/) {}

void TrafficLaneManagerRuntime::AddMonitoredTransform(engine::Transform* addTransform) {
    if (!addTransform) {
        engine::Log::Warning("Failed to add null transform to traffic monitored transforms!");
        return;
    }
    trafficMonitoredTransforms.emplace_back(addTransform);
}

void TrafficLaneManagerRuntime::RemoveMonitoredTransform(const engine::Transform* removeTransform) {
    for (size_t i = trafficMonitoredTransforms.size(); i-- > 0;) {
        if (trafficMonitoredTransforms[i].get() == removeTransform)
            trafficMonitoredTransforms.erase(trafficMonitoredTransforms.begin() + static_cast<long>(i));
    }
}

void TrafficLaneManagerRuntime::ClearMonitoredTransforms() {
    trafficMonitoredTransforms.clear();
}
