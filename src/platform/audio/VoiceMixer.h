// The real-time half of the audio layer: a fixed set of voices (a clip playing at a position, rate and
// stereo gain) and of groups (a gain and a pitch that apply to every voice routed through them and
// their child groups), mixed into interleaved stereo floats.
//
// Threads: the main thread owns the voice and group slots and changes them only through commands on a
// lock-free ring; the device thread drains the ring at the start of every block and publishes each
// voice's position and end through atomics. Mixing neither locks nor allocates. A clip stays alive
// until the device thread has consumed the command that stopped its last voice.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SpscRing.h"

namespace engine {

class VoiceMixer {
public:
    static constexpr int kMaxVoices = 256;
    static constexpr int kMaxGroups = 64;
    static constexpr int kChannels = 2;
    static constexpr int kMaxBlockFrames = 1024;  // longer renders are split into blocks of this size

    struct VoiceParams {
        float gainLeft = 1;
        float gainRight = 1;
        float pitch = 1;  // playback rate; 0 holds the position, negative values count as 0
        bool loop = false;
        int group = -1;  // -1: straight to the output
    };
    struct VoiceStatus {
        bool ended = false;         // a voice that is not looping ran past its clip's end
        double positionFrames = 0;  // in the clip's own frames
    };

    explicit VoiceMixer(int sampleRate = 48000);
    VoiceMixer(const VoiceMixer&) = delete;
    VoiceMixer& operator=(const VoiceMixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // ---- voices (main thread)
    // A free voice, or -1 when every voice is in use.
    int AcquireVoice();
    // Starts `clip` on an acquired voice at `startFrame`; gains apply from the first sample.
    void Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
               double startFrame = 0);
    // Stops the voice and returns it to the pool.
    void Release(int voice);
    void SetPaused(int voice, bool paused);
    // Gains ramp to the new values over the next block. Skipped while commands are backed up: callers
    // send their parameters every frame anyway.
    void Update(int voice, const VoiceParams& params);
    void Seek(int voice, double frame);
    VoiceStatus Status(int voice) const;
    int voicesInUse() const { return kMaxVoices - freeCount_; }

    // ---- groups (main thread)
    // A new group under `parent` (-1 for none), at a gain and pitch of 1; -1 when all groups are in use.
    int CreateGroup(int parent);
    void SetGroup(int group, float gain, float pitch);

    // Hands on commands that did not fit in the ring and frees clips that no voice reads any more.
    // The owner calls it once per frame.
    void Maintain();

    // ---- mixing (the device thread; the main thread for a device without one)
    // Writes `frames` stereo frames, replacing what `out` held. Values are not clipped.
    void Render(float* out, int frames);
    // Moves every playing voice on by `frames` without mixing them (a device that need not be heard).
    void Skip(int64_t frames);

private:
    struct GroupState {
        float gain = 1;
        float pitch = 1;
        int parent = -1;
    };
    struct Command {
        enum class Type : uint8_t { Start, Stop, Pause, Resume, Update, Seek, CreateGroup, SetGroup };
        Type type = Type::Update;
        int index = 0;  // voice or group
        uint32_t generation = 0;
        const AudioClip* clip = nullptr;
        double frame = 0;
        VoiceParams params;
        GroupState group;
    };
    // Device-thread state of one voice.
    struct Voice {
        const AudioClip* clip = nullptr;
        double position = 0;
        VoiceParams params;
        float currentLeft = 0;
        float currentRight = 0;
        uint32_t generation = 0;
        bool active = false;
        bool paused = false;
        bool fresh = false;  // started since the last block: no ramp from the previous owner's gains
    };
    // Main-thread record of one voice.
    struct Slot {
        std::shared_ptr<const AudioClip> clip;
        uint32_t generation = 0;
        uint64_t positionSerial = 0;  // the latest start or seek; reported until the mixer has taken it
        double requestedFrame = 0;
        bool inUse = false;
    };
    struct Retired {
        uint64_t serial;
        std::shared_ptr<const AudioClip> clip;
    };

    // main thread
    bool Push(const Command& command, bool essential = true);
    uint64_t enqueuedCount() const { return ring_.pushedCount() + backlog_.size(); }
    // device thread
    void Apply(const Command& command);
    // Applies the waiting commands and resolves the groups' gains and pitches for the next block.
    void TakeCommands();
    float GroupGain(const Voice& voice) const;
    double StepOf(const Voice& voice) const;
    void MixVoice(Voice& voice, float* out, int frames);
    static void AdvanceSilently(Voice& voice, double step, int64_t frames);
    void Publish(int index, const Voice& voice, bool ended);

    const int sampleRate_;
    SpscRing<Command, 8192> ring_;

    // main thread
    std::array<Slot, kMaxVoices> slots_{};
    std::array<int16_t, kMaxVoices> freeList_{};
    int freeCount_ = 0;
    int groupCount_ = 0;
    std::vector<Command> backlog_;  // commands waiting for room in the ring, in order
    std::vector<Retired> retired_;

    // device thread
    std::array<Voice, kMaxVoices> voices_{};
    std::array<GroupState, kMaxGroups> groups_{};
    std::array<float, kMaxGroups> effectiveGain_{};
    std::array<float, kMaxGroups> effectivePitch_{};

    // published by the device thread: generation (24 bits) | ended (1 bit) | position in frames (39 bits)
    std::array<std::atomic<uint64_t>, kMaxVoices> published_{};
};

}  // namespace engine
