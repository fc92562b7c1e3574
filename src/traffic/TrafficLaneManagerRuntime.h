// The traffic of the active map: a pool of AI vehicles moving along the road network.
// A placeholder until the traffic runtime lands: switching maps and activity does nothing yet; the
// list of monitored transforms (what the traffic keeps its distances to) is kept already.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

class TrafficLaneManagerRuntime : public engine::Component {
public:
    static inline TrafficLaneManagerRuntime* Instance = nullptr;

    std::vector<engine::Handle<engine::Transform>> trafficMonitoredTransforms;

    // ---- map and activity
    void SetMap(int mapId);
    void SetTrafficActive(bool wantActive);

    // ---- monitored transforms
    // A null transform is refused with a log line.
    void AddMonitoredTransform(engine::Transform* addTransform);
    // Removes every occurrence.
    void RemoveMonitoredTransform(const engine::Transform* removeTransform);
    // Forgets every monitored transform.
    void ClearMonitoredTransforms();

protected:
    void Awake() override;
    void OnDestroy() override;
};
