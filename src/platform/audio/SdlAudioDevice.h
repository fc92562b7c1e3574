// The sound card through SDL: a stereo 32-bit float stream at the mixer's rate (SDL converts to what the
// hardware takes), pulled by SDL's audio thread in blocks of about 10 ms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;

    bool Open(VoiceMixer& mixer) override;
    void Close() override;
    void AdvanceFrame(double) override {}
    std::string_view name() const override { return "SDL"; }
    std::string_view failureReason() const override { return failure_; }

private:
    static void Callback(void* self, uint8_t* stream, int length);

    VoiceMixer* mixer_ = nullptr;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
    std::string failure_;
};

}  // namespace engine
