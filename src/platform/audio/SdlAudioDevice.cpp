#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

#include "platform/audio/VoiceMixer.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The system sound library writes its own diagnostics to standard error (a page of them on a
// machine without a sound card) before SDL reports the failure. SDL loads that library at run time,
// so its message handler is reached the same way; where the library is absent nothing happens.
void QuietSystemSoundLibrary() {
    static const bool done = [] {
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
        if (!library) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaMessage);
        return true;  // the library stays loaded: SDL shares it, and with it the handler
    }();
    (void)done;
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::Open(VoiceMixer& mixer) {
    Close();
    failure_.clear();
    QuietSystemSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = std::string("SDL audio is unavailable: ") + SDL_GetError();
        return false;
    }
    ownsSubsystem_ = true;
    mixer_ = &mixer;

    SDL_AudioSpec wanted{};
    wanted.freq = mixer.sampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = VoiceMixer::kChannels;
    wanted.samples = 512;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        failure_ = SDL_GetError();
        Close();
        return false;
    }
    Log::Info("Audio: '{}' at {} Hz, blocks of {} frames.", SDL_GetCurrentAudioDriver(), obtained.freq,
              obtained.samples);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    mixer_ = nullptr;
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = length / static_cast<int>(sizeof(float) * VoiceMixer::kChannels);
    device.mixer_->Render(out, frames);
    for (int i = 0; i < frames * VoiceMixer::kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
