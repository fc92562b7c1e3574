/*
 * Keeps the list of active meshes and the agent types, and tracks which world is current through
 * one static pointer.
 */
#include "platform/nav/NavigationWorld.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

NavigationWorld::NavigationWorld() : agentTypes_{NavMeshBuildSettings{}} {
    if (current_) Log::Error("A second navigation world was created; the newest one is current.");
    current_ = this;
}

NavigationWorld::~NavigationWorld() {
    // An older world may be destroyed after a newer one took over, and must not clear its pointer.
    if (current_ == this) current_ = nullptr;
}

NavigationWorld* NavigationWorld::Current() {
    return current_;
}

int NavigationWorld::Add(std::shared_ptr<const NavMeshData> data) {
    if (!data) return 0;
    instances_.push_back({nextInstanceId_, std::move(data)});
    return nextInstanceId_++;
}

void NavigationWorld::Remove(int id) {
    // An unknown id changes nothing. Other holders of the shared data keep it alive.
    std::erase_if(instances_, [id](const Instance& instance) { return instance.id == id; });
}

const NavMeshBuildSettings& NavigationWorld::CreateAgentType() {
    NavMeshBuildSettings settings;
    settings.agentTypeID = nextAgentTypeId_++;
    agentTypes_.push_back(settings);
    // The reference points into the vector, so the next CreateAgentType may invalidate it; copy
    // the settings to keep them.
    return agentTypes_.back();
}

bool NavigationWorld::UpdateAgentType(const NavMeshBuildSettings& settings) {
    auto found = std::find_if(agentTypes_.begin(), agentTypes_.end(), [&](const NavMeshBuildSettings& s) {
        return s.agentTypeID == settings.agentTypeID;
    });
    if (found == agentTypes_.end()) return false;
    *found = settings;
    return true;
}

}  // namespace engine
