/*
 * Turns a sound recipe into a mono clip by computing its samples. Synthesise seeds one noise
 * source from the clip's name and calls the generator for the recipe's kind, which fixes a length
 * in frames, fills a buffer and scales it to a set peak. Looping sounds bend their frequencies to
 * whole cycles of the buffer, cross-fade noise over the seam or round their length to whole
 * phrases. The noise source is passed by reference, so draws follow program order: adding or
 * moving one changes the noise that comes after it.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/Mathf.h"

namespace engine {
namespace {

using Recipe = SoundSynth::Recipe;
using Samples = std::vector<float>;

constexpr float kRate = SoundSynth::kSampleRate;
constexpr float kTwoPi = 2 * Mathf::PI;

// Deterministic white noise in -1..1.
class Noise {
public:
    // FNV-1a over the bytes of the seed, so equal names give equal noise on every run. The cast to
    // uint8_t keeps the hash the same whether char is signed or not.
    explicit Noise(std::string_view seed) {
        uint32_t hash = 2166136261u;
        for (char c : seed) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        // Xorshift maps zero to zero, so a zero state would give the same value for ever; 1 stands
        // in for it.
        state_ = hash ? hash : 1;
    }
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state covers 1 to 2^32 - 1, so the quotient lies between 0 and 2 and the result
        // between -1 and 1. A state of 2^31 gives exactly 0.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// Filters white noise into pink (-3 dB per octave) or brown (-6 dB per octave).
class ColouredNoise {
public:
    // Keeps a reference, so the noise source must outlive this filter, and each value drawn here
    // also advances the sequence its other users see.
    ColouredNoise(Noise& noise, Recipe::Colour colour) : noise_(noise), colour_(colour) {}
    float Next() {
        const float white = noise_.Next();
        switch (colour_) {
            case Recipe::Colour::White:
                return white;
            case Recipe::Colour::Pink:
                // Three leaky integrators with different memories, from long (0.99765) to short
                // (0.57). Their sum, with a little direct white, approximates the pink slope.
                pink_[0] = 0.99765f * pink_[0] + white * 0.0990460f;
                pink_[1] = 0.96300f * pink_[1] + white * 0.2965164f;
                pink_[2] = 0.57000f * pink_[2] + white * 1.0526913f;
                return (pink_[0] + pink_[1] + pink_[2] + white * 0.1848f) * 0.25f;
            case Recipe::Colour::Brown:
                // A leaky running sum. Dividing by 1.02 keeps it within -1..1 for input in that
                // range: at 1 with input 1 it gives 1.02 / 1.02 = 1. The steps are small, hence
                // the gain of 3.5 afterwards.
                brown_ = (brown_ + 0.02f * white) / 1.02f;
                return brown_ * 3.5f;
        }
        return white;
    }

private:
    Noise& noise_;
    Recipe::Colour colour_;
    std::array<float, 3> pink_{};
    float brown_ = 0;
};

// The clamp means a buffer is never empty, which the divisions by clip length further down rely
// on. The shortest is 480 frames, the longest 1,440,000.
size_t FramesFor(float seconds) {
    return static_cast<size_t>(std::clamp(seconds, 0.02f, 60.0f) * kRate);
}
// For offsets rather than lengths: zero is allowed and there is no upper limit, so callers check
// the result against the buffer's size.
size_t FrameAt(float seconds) {
    return static_cast<size_t>(std::max(0.0f, seconds) * kRate);
}
float TimeOf(size_t frame) {
    return static_cast<float>(frame) / kRate;
}

// The nearest frequency that fits a whole number of cycles (at least `minCycles`, a multiple of it)
// into `frames`.
float WholeCycles(float hz, size_t frames, int minCycles = 1) {
    const float seconds = static_cast<float>(frames) / kRate;
    // Rounds in units of minCycles. At 55 Hz over one second, a unit of 1 keeps 55 cycles, while a
    // unit of 2 rounds 27.5 up to 28 pairs, so 56 cycles and 56 Hz. A frequency of 0 still yields
    // minCycles cycles.
    const float cycles = std::max<float>(
        static_cast<float>(minCycles), minCycles * std::round(hz * seconds / static_cast<float>(minCycles)));
    return cycles / seconds;
}

// Scales quiet buffers up as well as loud ones down, so generators can add their parts at any
// level. Silence is left as it is, since there is no peak to divide by.
void Normalise(Samples& samples, float peak) {
    float largest = 0;
    for (float s : samples) largest = std::max(largest, std::abs(s));
    if (largest <= 0) return;
    const float scale = peak / largest;
    for (float& s : samples) s *= scale;
}

// Coloured noise whose end runs into its start: the tail is cross-faded over the head.
Samples LoopingNoise(size_t frames, Recipe::Colour colour, Noise& noise) {
    // At most 1200 frames (0.05 s), but no more than a quarter of short loops: 480 frames fade
    // over 120.
    const size_t fade = std::min(frames / 4, static_cast<size_t>(0.05f * kRate));
    ColouredNoise source(noise, colour);
    for (int i = 0; i < 2000; ++i) source.Next();  // let the filters settle
    // The extra `fade` frames are the natural continuation of the loop's last frame, and they are
    // what gets blended over the head.
    Samples raw(frames + fade);
    for (float& s : raw) s = source.Next();
    Samples out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(frames));
    for (size_t i = 0; i < fade; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the output is raw[frames], the very sample that follows raw[frames - 1], so the
        // jump back to the start is as smooth as any other step. By the end of the fade the head
        // is back to its own samples.
        out[i] = raw[i] * t + raw[frames + i] * (1 - t);
    }
    // A peak of 1 lets callers mix the noise in at a fixed fraction, such as the 0.12 of the
    // engine's rumble.
    Normalise(out, 1);
    return out;
}

Samples Engine(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    const float hz = WholeCycles(r.baseHz, frames, 2);  // firing pulses at half the rate must fit too
    const int harmonics = std::clamp(r.harmonics, 1, 16);
    std::array<float, 16> phase{};
    // Random phases in 0..2 pi keep the harmonics from all starting together. All 16 are drawn
    // whatever the harmonic count, so changing that count leaves the rumble's noise the same.
    for (float& p : phase) p = (noise.Next() + 1) * Mathf::PI;
    const Samples rumble = LoopingNoise(frames, Recipe::Colour::Brown, noise);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        float tone = 0;
        for (int k = 1; k <= harmonics; ++k) {
            tone += std::sin(kTwoPi * hz * static_cast<float>(k) * t + phase[static_cast<size_t>(k - 1)]) /
                    static_cast<float>(k);
        }
        // Swings the level between 0.65 and 1.35 once every two cycles of hz; the even cycle count
        // chosen above makes this close at the seam too.
        const float firing = 1 + 0.35f * std::sin(kTwoPi * hz * 0.5f * t);
        out[i] = tone * firing + 0.12f * rumble[i];
    }
    Normalise(out, 0.7f);
    return out;
}

Samples Whine(const Recipe& r) {
    const size_t frames = FramesFor(r.seconds);
    const float hz = WholeCycles(r.baseHz, frames);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float w = kTwoPi * hz * TimeOf(i);
        // The overtones are whole multiples of a frequency that already fits the buffer, so they
        // close at the seam as well.
        out[i] = std::sin(w) + 0.35f * std::sin(2 * w) + 0.15f * std::sin(3 * w);
    }
    Normalise(out, 0.5f);
    return out;
}

// Rises over `attack` seconds and falls over `release` seconds before the end.
float Envelope(float t, float length, float attack, float release) {
    // The lower of the two ramps wins. With length 1, attack 0.01 and release 0.05, both t = 0.005
    // and t = 0.975 give 0.5. If the ramps overlap, the level never reaches 1.
    return std::clamp(std::min(t / attack, (length - t) / release), 0.0f, 1.0f);
}

Samples Horn(const Recipe& r) {
    const size_t frames = FramesFor(r.seconds);
    const float length = TimeOf(frames);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        float s = 0;
        for (float hz : {r.baseHz, r.baseHz * 1.26f}) {  // a major third
            // Odd harmonics at 1/k are the first terms of a square wave, which gives the reedy
            // edge. The pitch is not fitted to the buffer because the envelope brings both ends
            // down.
            for (int k = 1; k <= 7; k += 2)
                s += std::sin(kTwoPi * hz * static_cast<float>(k) * t) / static_cast<float>(k);
        }
        out[i] = s * Envelope(t, length, 0.01f, 0.05f);
    }
    Normalise(out, 0.7f);
    return out;
}

Samples Impact(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    const float weight = std::clamp(r.weight, 0.0f, 1.0f);
    const float decay = TimeOf(frames) / 6.9f;  // about -60 dB at the end
    // Heavier means duller and deeper: weight 0 gives a 6300 Hz cutoff and a 120 Hz thump, weight
    // 1 gives 300 Hz and 40 Hz.
    const float cutoff = 6000 * (1 - weight) + 300;
    // Coefficient of a one-pole low-pass: the nearer to 1, the more of the old value is kept and
    // the duller the noise.
    const float smoothing = std::exp(-kTwoPi * cutoff / kRate);
    const float thumpHz = 40 + 80 * (1 - weight);
    Samples out(frames);
    float low = 0;
    float thumpPhase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        low = low * smoothing + noise.Next() * (1 - smoothing);
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by t would bend the pitch wrongly. It starts at twice thumpHz and settles
        // towards it.
        thumpPhase += kTwoPi * thumpHz * (1 + std::exp(-t * 30)) / kRate;  // the thump drops in pitch
        out[i] = low * 4 * std::exp(-t / decay) +
                 (0.5f + weight) * std::sin(thumpPhase) * std::exp(-t / (decay * 0.5f));
    }
    Normalise(out, 0.9f);
    return out;
}

Samples Click(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        // The decay times are fixed at 4 ms and 2 ms, so a longer recipe only adds near silence
        // after the click.
        out[i] =
            std::sin(kTwoPi * 2000 * t) * std::exp(-t / 0.004f) + 0.5f * noise.Next() * std::exp(-t / 0.002f);
    }
    Normalise(out, 0.6f);
    return out;
}

Samples Splash(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    const float length = TimeOf(frames);
    ColouredNoise bubbles(noise, Recipe::Colour::Brown);
    Samples out(frames);
    float previous = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        const float white = noise.Next();
        const float hiss = white - previous;  // a first difference keeps the high, watery part
        previous = white;
        // Rises over 30 ms, then decays with a fifth of the clip's length as its time constant. A
        // clip shorter than 30 ms is all rise.
        const float body = t < 0.03f ? t / 0.03f : std::exp(-(t - 0.03f) / (length / 5));
        out[i] = hiss * body * (0.6f + 0.4f * std::abs(bubbles.Next()));
    }
    Normalise(out, 0.7f);
    return out;
}

Samples Skid(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    const float hz = WholeCycles(r.baseHz, frames);
    // About 7 Hz, fitted like the squeal: a loop of 0.1 s holds 0.7 cycles, rounded to one, so it
    // wobbles at 10 Hz.
    const float wobble = WholeCycles(7, frames);
    const Samples grit = LoopingNoise(frames, Recipe::Colour::Pink, noise);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        const float squeal = std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * 2 * hz * t);
        out[i] = squeal * (0.8f + 0.2f * std::sin(kTwoPi * wobble * t)) + 0.3f * grit[i];
    }
    Normalise(out, 0.5f);
    return out;
}

Samples Siren(const Recipe& r) {
    const float period = std::clamp(r.period, 0.05f, 30.0f);
    // Whole sweeps only, so the pitch at the end meets the pitch at the start: 5 s with a period
    // of 2 s is 2.5 sweeps, rounded to 3, and lasts 6 s.
    const float sweeps = std::max(1.0f, std::round(r.seconds / period));
    const size_t frames = FramesFor(sweeps * period);
    const float length = TimeOf(frames);
    // A triangle sweep averages the two ends; scaling by whole cycles over the loop closes the phase.
    const float cycles = length * (r.lowHz + r.highHz) / 2;
    const float scale = std::max(1.0f, std::round(cycles)) / cycles;
    Samples out(frames);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        // Sweep time comes from the real buffer length, so the sweeps still fit after FramesFor
        // has truncated or clamped it.
        const float x = std::fmod(TimeOf(i) / (length / sweeps), 1.0f);
        const float sweep = x < 0.5f ? 2 * x : 2 - 2 * x;
        const float hz = (r.lowHz + (r.highHz - r.lowHz) * sweep) * scale;
        const auto p = static_cast<float>(phase);
        out[i] = std::sin(p) + 0.2f * std::sin(2 * p);
        // Stored after the sample is written, so the clip starts at phase 0. Wrapping a double
        // keeps the rounding error small over a long loop.
        phase = std::fmod(phase + kTwoPi * hz / kRate, static_cast<double>(kTwoPi));
    }
    Normalise(out, 0.6f);
    return out;
}

Samples Tone(const Recipe& r) {
    const size_t frames = FramesFor(r.seconds);
    const float length = TimeOf(frames);
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        // The decay alone leaves about 2% (e^-4) at the end; the 10 ms release takes that down to
        // nothing, so no click remains.
        const float envelope = Envelope(t, length, 0.005f, 0.01f) * std::exp(-t / (length / 4));
        out[i] = (std::sin(kTwoPi * r.baseHz * t) + 0.3f * std::sin(kTwoPi * 2 * r.baseHz * t)) * envelope;
    }
    Normalise(out, 0.6f);
    return out;
}

Samples Whoosh(const Recipe& r, Noise& noise) {
    const size_t frames = FramesFor(r.seconds);
    const float length = TimeOf(frames);
    Samples out(frames);
    float low = 0;
    for (size_t i = 0; i < frames; ++i) {
        // Half a sine over the clip: 0 at the start, 1 in the middle and back to 0. It drives both
        // the filter and, squared, the loudness.
        const float shape = std::sin(Mathf::PI * TimeOf(i) / length);
        const float cutoff = 200 + 3000 * shape;  // opens and closes with the swell
        const float smoothing = std::exp(-kTwoPi * cutoff / kRate);
        low = low * smoothing + noise.Next() * (1 - smoothing);
        out[i] = low * shape * shape;
    }
    Normalise(out, 0.6f);
    return out;
}

float NoteHz(int midiNote) {
    // Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

// Adds a note that has died away before `duration` is over, so phrases join without a click.
template <typename Wave>
void AddNote(Samples& out, size_t start, float duration, float hz, float level, Wave wave) {
    // Limiting `start` first keeps the unsigned subtraction from wrapping: a start of 1000 in a
    // buffer of 900 leaves 0 frames, and the note is dropped.
    const size_t frames = std::min(FramesFor(duration), out.size() - std::min(start, out.size()));
    for (size_t i = 0; i < frames; ++i) {
        const float t = TimeOf(i);
        out[start + i] += level * wave(kTwoPi * hz * t) * Envelope(t, duration, 0.005f, duration * 0.6f);
    }
}

// Four bars of C, G, A minor and F: a walking bass, an arpeggio, a kick on beats one and three and a
// hat on the off-beats, repeated for as many whole phrases as fit the requested length.
Samples Music(const Recipe& r, Noise& noise) {
    const float beat = 60 / std::clamp(r.bpm, 40.0f, 240.0f);
    const float phrase = 16 * beat;
    // At 100 bpm a beat is 0.6 s and a phrase 9.6 s, so 30 s becomes 3 phrases, or 28.8 s. A
    // shorter request still gets one full phrase.
    const int phrases = std::max(1, static_cast<int>(std::round(r.seconds / phrase)));
    Samples out(FramesFor(phrases * phrase));
    constexpr std::array<std::array<int, 3>, 4> chords{
        {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}}};
    constexpr std::array<int, 8> arpeggio{0, 1, 2, 1, 0, 1, 2, 1};
    auto triangle = [](float w) { return 2 / Mathf::PI * std::asin(std::sin(w)); };
    auto reed = [](float w) { return std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 5; };
    auto kick = [](float w) { return std::sin(w * 0.6f); };
    for (int bar = 0; bar < phrases * 4; ++bar) {
        const auto& chord = chords[static_cast<size_t>(bar % 4)];
        for (int b = 0; b < 4; ++b) {
            // Worked out from the beat's number rather than by adding up beat lengths, so
            // truncation to whole frames does not build up into drift.
            const size_t at = FrameAt(static_cast<float>(bar * 4 + b) * beat);
            // Two octaves below the chord, alternating its first and third notes: 36 and 43 in the
            // first bar.
            AddNote(out, at, beat * 0.9f, NoteHz(chord[b % 2 == 0 ? 0 : 2] - 24), 0.5f, triangle);
            // The kick wave slows its phase by 0.6, so the 60 Hz passed here sounds at 36 Hz.
            if (b % 2 == 0) AddNote(out, at, 0.15f, 60, 0.6f, kick);
            for (int half = 0; half < 2; ++half) {
                const size_t eighth = at + FrameAt(static_cast<float>(half) * beat / 2);
                // Eight steps a bar, an octave above the chord. Beat 1, second half, is step 3,
                // which picks entry 1: 64 + 12 = 76 in the first bar.
                const int note = chord[static_cast<size_t>(arpeggio[static_cast<size_t>(b * 2 + half)])] + 12;
                AddNote(out, eighth, beat * 0.45f, NoteHz(note), 0.18f, reed);
            }
            const size_t offBeat = at + FrameAt(beat / 2);
            for (size_t i = 0; i < FramesFor(0.04f) && offBeat + i < out.size(); ++i) {
                out[offBeat + i] += 0.08f * noise.Next() * (1 - TimeOf(i) / 0.04f);
            }
        }
    }
    Normalise(out, 0.6f);
    return out;
}

}  // namespace

std::optional<Recipe::Kind> SoundSynth::KindFromName(std::string_view name) {
    using Kind = Recipe::Kind;
    // The size is written out, so a new kind means raising it as well as adding a case in
    // Synthesise and, if it loops, a term in Loops. Names match exactly, including case.
    static constexpr std::array<std::pair<std::string_view, Kind>, 12> kinds{{{"engine", Kind::Engine},
                                                                              {"whine", Kind::Whine},
                                                                              {"horn", Kind::Horn},
                                                                              {"noise", Kind::Noise},
                                                                              {"impact", Kind::Impact},
                                                                              {"click", Kind::Click},
                                                                              {"splash", Kind::Splash},
                                                                              {"skid", Kind::Skid},
                                                                              {"siren", Kind::Siren},
                                                                              {"tone", Kind::Tone},
                                                                              {"music", Kind::Music},
                                                                              {"whoosh", Kind::Whoosh}}};
    for (const auto& [text, kind] : kinds) {
        if (text == name) return kind;
    }
    return std::nullopt;
}

std::optional<Recipe::Colour> SoundSynth::ColourFromName(std::string_view name) {
    if (name == "white") return Recipe::Colour::White;
    if (name == "pink") return Recipe::Colour::Pink;
    if (name == "brown") return Recipe::Colour::Brown;
    return std::nullopt;
}

// Has to agree with the generators: the kinds named here fit their ends together, while the others
// fade or decay.
bool SoundSynth::Loops(Recipe::Kind kind) {
    using Kind = Recipe::Kind;
    return kind == Kind::Engine || kind == Kind::Whine || kind == Kind::Noise || kind == Kind::Skid ||
           kind == Kind::Siren || kind == Kind::Music;
}

std::shared_ptr<AudioClip> SoundSynth::Synthesise(std::string name, const Recipe& recipe) {
    Noise noise(name);
    Samples samples;
    // There is no default, so a kind without a case here would pass an empty buffer to the clip.
    switch (recipe.kind) {
        case Recipe::Kind::Engine:
            samples = Engine(recipe, noise);
            break;
        case Recipe::Kind::Whine:
            samples = Whine(recipe);
            break;
        case Recipe::Kind::Horn:
            samples = Horn(recipe);
            break;
        case Recipe::Kind::Noise:
            samples = LoopingNoise(FramesFor(recipe.seconds), recipe.colour, noise);
            // LoopingNoise returns a peak of 1, so this kind is brought down here; the other
            // generators set their own peak.
            Normalise(samples, 0.6f);
            break;
        case Recipe::Kind::Impact:
            samples = Impact(recipe, noise);
            break;
        case Recipe::Kind::Click:
            samples = Click(recipe, noise);
            break;
        case Recipe::Kind::Splash:
            samples = Splash(recipe, noise);
            break;
        case Recipe::Kind::Skid:
            samples = Skid(recipe, noise);
            break;
        case Recipe::Kind::Siren:
            samples = Siren(recipe);
            break;
        case Recipe::Kind::Tone:
            samples = Tone(recipe);
            break;
        case Recipe::Kind::Music:
            samples = Music(recipe, noise);
            break;
        case Recipe::Kind::Whoosh:
            samples = Whoosh(recipe, noise);
            break;
    }
    return AudioClip::Create(std::move(name), 1, kSampleRate, std::move(samples));
}

}  // namespace engine
