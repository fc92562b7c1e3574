/*
 * Fills a new settings record and, after a load, forces the control method back to one accepted
 * here.
 */
#include "core/SettingsStore.h"

SettingsStore::SettingsStore(bool soundEnabled, bool musicEnabled, GameManager::ControlMethods controlMethod)
    : SoundEnabled(soundEnabled),
      MusicEnabled(musicEnabled),
      ControlMethod(controlMethod),
      IsRightHanded(true) {}

void SettingsStore::RepairControlMethod() {
    // A new control method must join this test, or loading resets it.
    if (ControlMethod != GameManager::ControlMethods::Joystick &&
        ControlMethod != GameManager::ControlMethods::Tilt) {
        ControlMethod = GameManager::ControlMethods::Joystick;
    }
}
