// The game's named sounds, as its catalogues describe them (content/sounds.json): each a recipe the
// synthesiser plays or a WAV file. A later catalogue replaces entries of an earlier one and adds more.
// Clips are made on first use and kept.
//
// Catalogue: {"clips": {"<name>": "<file.wav>" | {"file": "<file.wav>"} | {"recipe": "<kind>", ...}}}
// with the recipe's fields ("seconds", "baseHz", "harmonics", "colour", "weight", "lowHz", "highHz",
// "period", "bpm"). A relative file is found next to the catalogue. A WAV that cannot be read falls back
// to the entry's recipe (given with the file or by an earlier catalogue), else to silence.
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
