/*
 * Registers its object with the scene manager as early as Awake.
 */
#include "core/DontDestroy.h"

#include "platform/engine/Scene.h"

void DontDestroy::Awake() {
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}
