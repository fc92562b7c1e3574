// Two ways of keeping an object across scene loads.
//  - ::PersistAcrossScenes marks its object to survive, like DontDestroy.
//  - BaseUtils::PersistAcrossScenes keeps exactly one copy: an object whose "name_siblingIndex" key is
//    already known destroys itself, so reloading a scene that holds it does not duplicate it.
#pragma once

#include <set>
#include <string>

#include "platform/engine/Component.h"

class PersistAcrossScenes : public engine::Component {
protected:
    void Awake() override;
};

namespace BaseUtils {

class PersistAcrossScenes : public engine::Component {
public:
    const std::string& key() const { return m_Key; }
    void OnApplicationQuit() override;

protected:
    void Awake() override;

private:
    static inline std::set<std::string> s_PersistentKeys;
    std::string m_Key;
};

}  // namespace BaseUtils
