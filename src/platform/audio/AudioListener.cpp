/*
 * Registers the listener with the current audio system while it is enabled, doing nothing when
 * there is no system.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace engine {

AudioListener::AudioListener() {
    receivesFrameCallbacks_ = false;
}

AudioListener::~AudioListener() {
    // Unregisters here as well, so the system is told even if OnDisable did not run first.
    if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

void AudioListener::OnEnable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

}  // namespace engine
