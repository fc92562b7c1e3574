// The navigation meshes in play and the agent types they are built for. The host (or a test)
// creates one; it becomes NavigationWorld::Current() and the NavMesh facade acts on it.
#pragma once

#include <memory>
#include <vector>

#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshData.h"

namespace engine {

class NavigationWorld {
public:
    struct Instance {
        int id = 0;
        std::shared_ptr<const NavMeshData> data;
    };

    // Starts with one agent type: id 0, the default settings.
    NavigationWorld();
    ~NavigationWorld();
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    static NavigationWorld* Current();

    // ---- meshes in play; ids are never reused
    int Add(std::shared_ptr<const NavMeshData> data);  // 0 for no data
    void Remove(int id);
    void RemoveAll() { instances_.clear(); }
    const std::vector<Instance>& instances() const { return instances_; }

    // ---- agent types, in the order they were made
    const std::vector<NavMeshBuildSettings>& agentTypes() const { return agentTypes_; }
    // A new agent type with default settings and a fresh id.
    const NavMeshBuildSettings& CreateAgentType();
    // Replaces the settings of the agent type with the same id; false when there is none.
    bool UpdateAgentType(const NavMeshBuildSettings& settings);

private:
    static inline NavigationWorld* current_ = nullptr;
    std::vector<Instance> instances_;
    std::vector<NavMeshBuildSettings> agentTypes_;
    int nextInstanceId_ = 1;
    int nextAgentTypeId_ = 1;
};

}  // namespace engine
