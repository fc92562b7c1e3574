/*
 * Takes the place of a sound card by converting each frame's duration into audio frames, rendering
 * them into a scratch block and keeping only the peaks. Without an open mixer, AdvanceFrame just
 * clears the peaks.
 */
#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/VoiceMixer.h"

namespace engine {

NullAudioDevice::NullAudioDevice()
    : block_(static_cast<size_t>(VoiceMixer::kMaxBlockFrames) * VoiceMixer::kChannels) {}

bool NullAudioDevice::Open(VoiceMixer& mixer) {
    mixer_ = &mixer;
    pendingFrames_ = 0;
    return true;
}

void NullAudioDevice::AdvanceFrame(double seconds) {
    peak_ = {};
    // Written as a negation so that NaN is turned away too.
    if (!mixer_ || !(seconds > 0)) return;
    pendingFrames_ += seconds * mixer_->sampleRate();
    auto frames = static_cast<int64_t>(pendingFrames_);
    // At 48000 Hz, 0.0166 s is 796.8 frames: 796 are mixed now and 0.8 carries over, so rounding
    // does not slow playback.
    pendingFrames_ -= static_cast<double>(frames);
    // A long frame (a hitch, a test stepping minutes) is mixed only for its last second.
    const int64_t mixed = std::min<int64_t>(frames, mixer_->sampleRate());
    // For 3 s at 48000 Hz this skips 96000 frames and mixes the last 48000.
    mixer_->Skip(frames - mixed);
    frames = mixed;
    while (frames > 0) {
        const int block = static_cast<int>(std::min<int64_t>(frames, VoiceMixer::kMaxBlockFrames));
        mixer_->Render(block_.data(), block);
        for (int i = 0; i < block; ++i) {
            peak_.left = std::max(peak_.left, std::abs(block_[static_cast<size_t>(2 * i)]));
            peak_.right = std::max(peak_.right, std::abs(block_[static_cast<size_t>(2 * i + 1)]));
        }
        frames -= block;
    }
}

}  // namespace engine
