// The game's named sounds. Every sound the game plays has a recipe built in, so nothing is ever missing;
// a catalogue (content/sounds.json) can replace any of them with another recipe or a WAV file, and add
// more. Clips are made on first use and kept.
//
// Catalogue: {"clips": {"<name>": "<file.wav>" | {"file": "<file.wav>"} | {"recipe": "<kind>", ...}}}
// with the recipe's fields ("seconds", "baseHz", "harmonics", "colour", "weight", "lowHz", "highHz",
// "period", "bpm"). A relative file is found next to the catalogue. A WAV that cannot be read falls back
// to the entry's recipe, or the built-in one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundSynth.h"

namespace engine {

class SoundLibrary {
public:
    SoundLibrary();

    // False when the catalogue cannot be read at all; faulty entries are logged and skipped.
    bool LoadCatalogue(const std::string& path);
    bool LoadCatalogueText(std::string_view json, const std::string& folder);

    // The clip of that name, or nullptr (with a warning, once per name) when there is none.
    std::shared_ptr<const AudioClip> Find(std::string_view name);
    bool Contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    // Adds or replaces a sound with a clip made elsewhere.
    void Add(std::string name, std::shared_ptr<const AudioClip> clip);
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::optional<SoundSynth::Recipe> recipe;
        std::string file;
        std::shared_ptr<const AudioClip> clip;
    };

    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> reportedMissing_;
};

}  // namespace engine
