/*
 * Marks objects to survive scene loads, either unconditionally or only for the first object seen
 * under a key.
 */
#include "core/PersistAcrossScenes.h"

#include <fmt/format.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

void PersistAcrossScenes::Awake() {
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

namespace BaseUtils {

void PersistAcrossScenes::Awake() {
    // An object named Music at sibling index 2 gets the key Music_2.
    m_Key = fmt::format("{}_{}", gameObject().name, transform().GetSiblingIndex());
    if (s_PersistentKeys.contains(m_Key)) {
        engine::Destroy(&gameObject());
        return;
    }
    s_PersistentKeys.insert(m_Key);
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void PersistAcrossScenes::OnApplicationQuit() {
    s_PersistentKeys.clear();
}

}  // namespace BaseUtils
