/*
 * Mixes voices into interleaved stereo on the device thread while the main thread steers them
 * through a lock-free command ring. The main side keeps slots, a free list, a backlog for commands
 * that did not fit and the retired clips; the device side keeps voices and groups, changed by
 * commands and by mixing. News travels back through one atomic word per voice and the ring's count
 * of consumed commands. The device holds bare clip pointers, so a clip's owner stays in its slot
 * or in retired_ until the Stop is consumed. Maintain must run regularly to send the backlog and
 * free those clips.
 */
#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Layout of the published word: 39 bits of position, one ended bit and 24 bits of generation, 64
// in all. Widening one field means narrowing another.
constexpr uint64_t kPositionBits = 39;
constexpr uint64_t kPositionMask = (uint64_t{1} << kPositionBits) - 1;
constexpr uint64_t kEndedBit = uint64_t{1} << kPositionBits;
constexpr uint32_t kGenerationMask = 0xFFFFFF;

// One word holds all three values so that a reader cannot see the position of one sound with the
// generation of another. The fraction is dropped: generation 3 at position 10.7 becomes 3 << 40 |
// 10.
uint64_t Pack(uint32_t generation, bool ended, double position) {
    const auto frames = static_cast<uint64_t>(std::max(0.0, position)) & kPositionMask;
    return uint64_t{generation & kGenerationMask} << (kPositionBits + 1) | (ended ? kEndedBit : 0) | frames;
}

// Beyond half the ring, per-frame parameter updates give way to the commands that must get through.
constexpr size_t kUpdateHeadroom = 4096;

}  // namespace

VoiceMixer::VoiceMixer(int sampleRate) : sampleRate_(std::max(8000, sampleRate)) {
    // Filled backwards because voices are taken from the end, so voice 0 is handed out first.
    for (int i = 0; i < kMaxVoices; ++i)
        freeList_[static_cast<size_t>(i)] = static_cast<int16_t>(kMaxVoices - 1 - i);
    freeCount_ = kMaxVoices;
    backlog_.reserve(1024);
    retired_.reserve(kMaxVoices * 2);
    effectiveGain_.fill(1);
    effectivePitch_.fill(1);
}

// ---- main thread ---------------------------------------------------------------------------------

bool VoiceMixer::Push(const Command& command, bool essential) {
    // While older commands wait in the backlog, new ones may not use the ring, or a Stop could
    // overtake the Start it belongs to. Commands that are not essential are dropped instead of
    // waiting.
    if (!backlog_.empty() || !ring_.TryPush(command)) {
        if (!essential) return false;
        backlog_.push_back(command);
    }
    return true;
}

void VoiceMixer::Maintain() {
    size_t sent = 0;
    while (sent < backlog_.size() && ring_.TryPush(backlog_[sent])) ++sent;
    // Only the commands that fitted are removed; the rest keep their order for the next call.
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(sent));

    const uint64_t consumed = ring_.poppedCount();
    // Commands are popped between blocks, never while a voice is being mixed, so once the Stop is
    // counted no mixing code still reads the clip. Its owner is let go here, on the main thread.
    std::erase_if(retired_, [consumed](const Retired& entry) { return entry.serial <= consumed; });
}

// Returns -1 when all voices are taken. The voice stays reserved, even after its clip ends, until
// Release.
int VoiceMixer::AcquireVoice() {
    if (freeCount_ == 0) return -1;
    const int voice = freeList_[static_cast<size_t>(--freeCount_)];
    slots_[static_cast<size_t>(voice)].inUse = true;
    return voice;
}

void VoiceMixer::Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                       double startFrame) {
    Slot& slot = slots_[static_cast<size_t>(voice)];
    // The index itself is not checked here, so it must come from AcquireVoice. A missing clip or a
    // voice not in use makes the call do nothing.
    if (!slot.inUse || !clip) return;
    // The device may still be reading the old clip, so its owner moves to retired_ with a serial
    // read after the Stop was pushed. Restarting the same clip needs no Stop, as the slot keeps
    // owning it.
    if (slot.clip && slot.clip != clip) {
        Push({.type = Command::Type::Stop, .index = voice});
        retired_.push_back({enqueuedCount(), std::move(slot.clip)});
    }
    slot.clip = std::move(clip);
    // Wrapped to 24 bits like the packed value, otherwise Status would stop matching once the
    // count passed that range.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    slot.requestedFrame = std::clamp(startFrame, 0.0, static_cast<double>(slot.clip->samples()));
    Push({.type = Command::Type::Start,
          .index = voice,
          .generation = slot.generation,
          .clip = slot.clip.get(),
          .frame = slot.requestedFrame,
          .params = params});
    // Read after the push, so Status answers with the requested frame until the device has taken
    // this Start.
    slot.positionSerial = enqueuedCount();
}

void VoiceMixer::Release(int voice) {
    if (voice < 0 || voice >= kMaxVoices) return;
    Slot& slot = slots_[static_cast<size_t>(voice)];
    // Ignores a second release, which would put the voice on the free list twice and hand it to
    // two owners.
    if (!slot.inUse) return;
    Push({.type = Command::Type::Stop, .index = voice});
    if (slot.clip) retired_.push_back({enqueuedCount(), std::move(slot.clip)});
    slot.clip.reset();
    slot.inUse = false;
    // A later owner must never see this owner's end or position.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    slot.requestedFrame = 0;
    slot.positionSerial = enqueuedCount();
    freeList_[static_cast<size_t>(freeCount_++)] = static_cast<int16_t>(voice);
}

void VoiceMixer::SetPaused(int voice, bool paused) {
    if (!slots_[static_cast<size_t>(voice)].inUse) return;
    // Start clears the paused state on the device, so a pause meant for a new sound has to be sent
    // after its Start.
    Push({.type = paused ? Command::Type::Pause : Command::Type::Resume, .index = voice});
}

void VoiceMixer::Update(int voice, const VoiceParams& params) {
    // A dropped update is not sent again; the voice keeps its former parameters until a later call
    // gets through.
    if (!slots_[static_cast<size_t>(voice)].inUse || ring_.size() > kUpdateHeadroom) return;
    Push({.type = Command::Type::Update, .index = voice, .params = params}, false);
}

void VoiceMixer::Seek(int voice, double frame) {
    Slot& slot = slots_[static_cast<size_t>(voice)];
    if (!slot.inUse || !slot.clip) return;
    // The end itself is allowed: a voice that does not loop then finishes at the next block, and
    // one that loops wraps to the start.
    slot.requestedFrame = std::clamp(frame, 0.0, static_cast<double>(slot.clip->samples()));
    Push({.type = Command::Type::Seek, .index = voice, .frame = slot.requestedFrame});
    slot.positionSerial = enqueuedCount();
}

VoiceMixer::VoiceStatus VoiceMixer::Status(int voice) const {
    const Slot& slot = slots_[static_cast<size_t>(voice)];
    // The published word may still describe the time before the last Start, Seek or Release, so
    // the requested frame stands in for it.
    if (ring_.poppedCount() < slot.positionSerial) return {false, slot.requestedFrame};
    const uint64_t packed = published_[static_cast<size_t>(voice)].load(std::memory_order_acquire);
    const auto generation = static_cast<uint32_t>(packed >> (kPositionBits + 1));
    // A command counts as consumed just before it is applied, so the word can still be the
    // previous sound's for a moment. After Release it stays unequal until a new Start publishes.
    if (generation != slot.generation) return {false, slot.requestedFrame};
    return {(packed & kEndedBit) != 0, static_cast<double>(packed & kPositionMask)};
}

int VoiceMixer::CreateGroup(int parent) {
    if (groupCount_ >= kMaxGroups) return -1;
    const int group = groupCount_++;
    // A parent must already exist, so its number is lower than the child's; TakeCommands depends
    // on that order. Any other value makes a group without a parent.
    Push({.type = Command::Type::CreateGroup,
          .index = group,
          .group = {.parent = parent >= 0 && parent < group ? parent : -1}});
    return group;
}

void VoiceMixer::SetGroup(int group, float gain, float pitch) {
    if (group < 0 || group >= groupCount_) return;
    Push({.type = Command::Type::SetGroup, .index = group, .group = {.gain = gain, .pitch = pitch}});
}

// ---- device thread -------------------------------------------------------------------------------

void VoiceMixer::Apply(const Command& command) {
    // Handled before the voice lookup because the index counts groups here, not voices.
    if (command.type == Command::Type::CreateGroup || command.type == Command::Type::SetGroup) {
        GroupState& group = groups_[static_cast<size_t>(command.index)];
        group.gain = std::max(0.0f, command.group.gain);
        group.pitch = std::max(0.0f, command.group.pitch);
        // SetGroup does not fill in a parent, so copying it there would lose the one given at
        // creation.
        if (command.type == Command::Type::CreateGroup) group.parent = command.group.parent;
        return;
    }
    Voice& voice = voices_[static_cast<size_t>(command.index)];
    switch (command.type) {
        case Command::Type::Start:
            voice.clip = command.clip;
            voice.position = command.frame;
            voice.params = command.params;
            // Tells MixVoice to begin at the target gains instead of ramping from those of the
            // voice's previous sound.
            voice.fresh = true;
            voice.generation = command.generation;
            voice.active = true;
            voice.paused = false;
            // Published at once, so Status sees the new generation even if the voice is paused
            // before its first block.
            Publish(command.index, voice, false);
            break;
        case Command::Type::Stop:
            voice.active = false;
            voice.clip = nullptr;
            break;
        case Command::Type::Pause:
            voice.paused = true;
            break;
        case Command::Type::Resume:
            voice.paused = false;
            break;
        case Command::Type::Update:
            // The current gains are left alone, so the next block ramps from them to the new ones.
            voice.params = command.params;
            break;
        case Command::Type::Seek:
            voice.position = command.frame;
            // Seeking does not revive a voice that has ended: it stays inactive, and its published
            // end stands until the next Start.
            if (voice.active) Publish(command.index, voice, false);
            break;
        case Command::Type::CreateGroup:
        case Command::Type::SetGroup:
            break;
    }
}

void VoiceMixer::Publish(int index, const Voice& voice, bool ended) {
    published_[static_cast<size_t>(index)].store(Pack(voice.generation, ended, voice.position),
                                                 std::memory_order_release);
}

void VoiceMixer::TakeCommands() {
    Command command;
    while (ring_.TryPop(command)) Apply(command);
    // Parents always precede their children, so one pass resolves the chains.
    for (size_t g = 0; g < kMaxGroups; ++g) {
        const GroupState& group = groups_[g];
        const auto parent = static_cast<size_t>(group.parent);
        // A gain of 0.4 under a parent whose effective gain is 0.5 gives 0.2. The parent index is
        // used only when it is not negative; cast from -1 it would be far out of range.
        effectiveGain_[g] = group.gain * (group.parent >= 0 ? effectiveGain_[parent] : 1.0f);
        effectivePitch_[g] = group.pitch * (group.parent >= 0 ? effectivePitch_[parent] : 1.0f);
    }
}

float VoiceMixer::GroupGain(const Voice& voice) const {
    const int group = voice.params.group;
    return group >= 0 && group < kMaxGroups ? effectiveGain_[static_cast<size_t>(group)] : 1.0f;
}

double VoiceMixer::StepOf(const Voice& voice) const {
    const int group = voice.params.group;
    const float groupPitch =
        group >= 0 && group < kMaxGroups ? effectivePitch_[static_cast<size_t>(group)] : 1.0f;
    // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz device at pitch 1 moves 0.5 a
    // frame. Pitch 0 holds the position. The voice must have a clip, so this is called for active
    // voices only.
    return static_cast<double>(std::max(0.0f, voice.params.pitch) * groupPitch) * voice.clip->frequency() /
           sampleRate_;
}

void VoiceMixer::Render(float* out, int frames) {
    while (frames > 0) {
        const int block = std::min(frames, kMaxBlockFrames);
        // Taken once per block, so commands arriving during a long request take effect at the next
        // block rather than at the next call.
        TakeCommands();
        // The voices add to the buffer, so it has to start at zero; with nothing playing this is
        // the silence that is output.
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(block) * kChannels);
        for (int i = 0; i < kMaxVoices; ++i) {
            Voice& voice = voices_[static_cast<size_t>(i)];
            if (!voice.active || voice.paused) continue;
            MixVoice(voice, out, block);
            // MixVoice clears `active` when the clip runs out, so this publishes the end together
            // with the final position.
            Publish(i, voice, !voice.active);
        }
        out += static_cast<size_t>(block) * kChannels;
        frames -= block;
    }
}

void VoiceMixer::Skip(int64_t frames) {
    if (frames <= 0) return;
    TakeCommands();
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& voice = voices_[static_cast<size_t>(i)];
        if (!voice.active || voice.paused) continue;
        // Nothing is heard during a skip, so there is no ramp to play: the gains jump to their
        // targets and the next block carries on from there.
        voice.currentLeft = voice.params.gainLeft * GroupGain(voice);
        voice.currentRight = voice.params.gainRight * GroupGain(voice);
        voice.fresh = false;
        AdvanceSilently(voice, StepOf(voice), frames);
        Publish(i, voice, !voice.active);
    }
}

void VoiceMixer::AdvanceSilently(Voice& voice, double step, int64_t frames) {
    const auto length = static_cast<double>(voice.clip->samples());
    voice.position += step * static_cast<double>(frames);
    if (voice.position < length) return;
    // With length 100, position 90 and 40 frames at step 0.5, the position reaches 110 and wraps
    // to 10. An empty clip cannot wrap, since fmod by zero is not a number, so it ends even when
    // looping.
    if (voice.params.loop && length > 0) {
        voice.position = std::fmod(voice.position, length);
    } else {
        voice.position = length;
        voice.active = false;
    }
}

namespace {

// Mixes up to `frames` frames of a clip with linear interpolation, gains ramping linearly; returns the
// number of frames written and leaves `position` after the last one. Stops early at the clip's end
// unless it loops.
template <int Channels>
int MixSpan(const float* data, int length, bool loop, double& position, double step, float* out, int frames,
            float& left, float& right, float leftStep, float rightStep) {
    int written = 0;
    const double lastWithNext = length - 1;  // frames before this one interpolate within the clip
    while (written < frames) {
        if (position >= length) {
            if (!loop) break;
            // Keeps the part beyond the end, so pitch and timing hold across the seam: 4.5 in a
            // clip of 4 becomes 0.5.
            position = std::fmod(position, static_cast<double>(length));
        }
        if (position < lastWithNext) {
            int run = frames - written;
            // Counts the steps that still have a next frame, so the inner loop needs no end test.
            // With length 4, position 1.5 and step 0.5 that is (3 - 1.5) / 0.5 = 3. A step of 0
            // stays in place for the whole request.
            if (step > 0)
                run = std::min<int>(run, static_cast<int>(std::ceil((lastWithNext - position) / step)));
            run = std::max(run, 1);
            for (int i = 0; i < run; ++i) {
                // Repeated addition can round the position up to the last frame within a run; the
                // limit keeps the read of the following frame inside the clip.
                const int index = std::min(static_cast<int>(position), length - 2);
                const auto frac = static_cast<float>(position - index);
                const float* a = data + static_cast<ptrdiff_t>(index) * Channels;
                const float sampleLeft = a[0] + (a[Channels] - a[0]) * frac;
                const float sampleRight =
                    Channels == 1 ? sampleLeft
                                  : a[Channels - 1] + (a[2 * Channels - 1] - a[Channels - 1]) * frac;
                out[0] += sampleLeft * left;
                out[1] += sampleRight * right;
                out += 2;
                left += leftStep;
                right += rightStep;
                position += step;
            }
            written += run;
            continue;
        }
        // The last frame: towards the first frame when looping, held otherwise.
        const int index = std::min(static_cast<int>(position), length - 1);
        const auto frac = static_cast<float>(position - index);
        const float* a = data + static_cast<ptrdiff_t>(index) * Channels;
        // A clip of one frame comes here for all its output, as it has no next frame to blend
        // towards.
        const float* b = loop ? data : a;
        const float sampleLeft = a[0] + (b[0] - a[0]) * frac;
        const float sampleRight = Channels == 1 ? sampleLeft : a[1] + (b[1] - a[1]) * frac;
        out[0] += sampleLeft * left;
        out[1] += sampleRight * right;
        out += 2;
        left += leftStep;
        right += rightStep;
        position += step;
        ++written;
    }
    // Less than `frames` only when a clip that does not loop has run out; MixVoice takes that as
    // the end.
    return written;
}

}  // namespace

void VoiceMixer::MixVoice(Voice& voice, float* out, int frames) {
    const AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    const double step = StepOf(voice);
    const float targetLeft = voice.params.gainLeft * GroupGain(voice);
    const float targetRight = voice.params.gainRight * GroupGain(voice);
    const bool loop = voice.params.loop;
    if (voice.fresh) {
        voice.currentLeft = targetLeft;
        voice.currentRight = targetRight;
        voice.fresh = false;
    }
    // The current gains are tested too: with targets at 0 but a current gain above it, the fade to
    // silence still has to be played. An empty clip must not reach MixSpan, which reads at least
    // one frame.
    if (length == 0 ||
        (targetLeft == 0 && targetRight == 0 && voice.currentLeft == 0 && voice.currentRight == 0)) {
        AdvanceSilently(voice, step, frames);  // silent: only the position moves on
        return;
    }

    float left = voice.currentLeft;
    float right = voice.currentRight;
    // Spreads the change over the block to avoid a click: from 0.2 to 1 over 400 frames is 0.002 a
    // frame.
    const float leftStep = (targetLeft - left) / static_cast<float>(frames);
    const float rightStep = (targetRight - right) / static_cast<float>(frames);
    // Any channel count other than 1 is read as interleaved stereo.
    const int written = clip.channels() == 1 ? MixSpan<1>(clip.data(), length, loop, voice.position, step,
                                                          out, frames, left, right, leftStep, rightStep)
                                             : MixSpan<2>(clip.data(), length, loop, voice.position, step,
                                                          out, frames, left, right, leftStep, rightStep);
    // Stores the exact targets, not the summed ramp, whose rounding could leave a tiny remainder
    // and defeat the test for silence above.
    voice.currentLeft = targetLeft;
    voice.currentRight = targetRight;
    // A clip that has just played its last frame is over now, not one block later.
    if (written < frames || (!loop && voice.position >= length)) {
        voice.position = length;
        voice.active = false;
    }
}

}  // namespace engine
