// Sounds made in code, so the game never lacks one: engines, whines, horns, noises, impacts, clicks,
// splashes, tyre squeals, sirens, beeps, whooshes and a short tune. Each recipe is deterministic (the
// clip's name seeds its noise) and the looping kinds join their end to their start without a click.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace engine {

class SoundSynth {
public:
    static constexpr int kSampleRate = 24000;

    struct Recipe {
        enum class Kind {
            Engine,
            Whine,
            Horn,
            Noise,
            Impact,
            Click,
            Splash,
            Skid,
            Siren,
            Tone,
            Music,
            Whoosh
        };
        enum class Colour { White, Pink, Brown };

        Kind kind = Kind::Tone;
        float seconds = 1;
        float baseHz = 440;             // engines, whines, horns, skids, tones
        int harmonics = 4;              // engines
        Colour colour = Colour::White;  // noises
        float weight = 0.5f;            // impacts: 0 light .. 1 heavy
        float lowHz = 600;              // sirens sweep between these two
        float highHz = 1200;
        float period = 1;  // sirens: seconds per sweep up and down
        float bpm = 100;   // the tune
    };

    // The kind named in a catalogue ("engine", "noise", ...), or nothing for an unknown name.
    static std::optional<Recipe::Kind> KindFromName(std::string_view name);
    static std::optional<Recipe::Colour> ColourFromName(std::string_view name);
    // Whether sounds of this kind are made to loop seamlessly.
    static bool Loops(Recipe::Kind kind);

    // A mono clip at kSampleRate. Looping kinds are rounded to whole cycles (or bars), so their length
    // may differ slightly from `recipe.seconds`; lengths are clamped to 0.02..60 seconds.
    static std::shared_ptr<AudioClip> Synthesise(std::string name, const Recipe& recipe);
};

}  // namespace engine
