// Audio output devices: where the voice mixer's blocks go. A real-time device pulls blocks from its own
// thread as the hardware needs them; a device without one is advanced by the frame loop instead.
#pragma once

#include <string_view>

namespace engine {

class VoiceMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts output from `mixer`, which outlives the device's use of it (until Close). False when the
    // device cannot be opened; the caller then falls back to another one.
    virtual bool Open(VoiceMixer& mixer) = 0;
    // Stops output; no block is rendered after it returns.
    virtual void Close() = 0;
    // Called once per frame on the main thread with the frame's real duration. A real-time device
    // ignores it.
    virtual void AdvanceFrame(double seconds) = 0;
    virtual std::string_view name() const = 0;
    // Why the last Open failed, in the device's own words (empty when it did not fail).
    virtual std::string_view failureReason() const { return {}; }
};

}  // namespace engine
