/*
 * Keeps named sounds and produces each clip when it is first asked for. LoadCatalogue reads a JSON
 * file and hands its text to LoadCatalogueText, which only records a file path, a recipe or both
 * per name. Find later loads the file or, failing that, synthesises the recipe, and stores the
 * result so that later calls share one clip. Add puts in a finished clip directly.
 */
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/audio/WavFile.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

using Recipe = SoundSynth::Recipe;

// Reads the recipe fields of a catalogue entry; nothing (with the reason) when it names no known kind.
std::optional<Recipe> ParseRecipe(const nlohmann::json& entry, std::string& problem) {
    const auto kindName = entry.value("recipe", std::string());
    const auto kind = SoundSynth::KindFromName(kindName);
    if (!kind) {
        // The text completes the caller's message after the clip's name, so it has to start with a
        // verb.
        problem = kindName.empty() ? "names neither a file nor a recipe"
                                   : "has the unknown recipe '" + kindName + "'";
        return std::nullopt;
    }
    Recipe recipe;
    recipe.kind = *kind;
    // A key that is absent or not a number leaves the recipe's default in place.
    auto number = [&](const char* key, float& field) {
        if (auto it = entry.find(key); it != entry.end() && it->is_number()) field = it->get<float>();
    };
    number("seconds", recipe.seconds);
    number("baseHz", recipe.baseHz);
    number("weight", recipe.weight);
    number("lowHz", recipe.lowHz);
    number("highHz", recipe.highHz);
    number("period", recipe.period);
    number("bpm", recipe.bpm);
    if (auto it = entry.find("harmonics"); it != entry.end() && it->is_number())
        recipe.harmonics = it->get<int>();
    if (auto it = entry.find("colour"); it != entry.end() && it->is_string()) {
        const auto colour = SoundSynth::ColourFromName(it->get<std::string>());
        // An unknown colour rejects the whole recipe, while a missing one just keeps the default.
        if (!colour) {
            problem = "has the unknown noise colour '" + it->get<std::string>() + "'";
            return std::nullopt;
        }
        recipe.colour = *colour;
    }
    return recipe;
}

}  // namespace

bool SoundLibrary::LoadCatalogue(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        Log::Error("Sounds: cannot read the catalogue '{}'; the game plays without its sounds.", path);
        return false;
    }
    // The extra parentheses around the first iterator stop the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The catalogue's own folder is passed on so that relative file names are resolved from there
    // and not from the working directory.
    return LoadCatalogueText(text, std::filesystem::path(path).parent_path().string());
}

bool SoundLibrary::LoadCatalogueText(std::string_view json, const std::string& folder) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which is tested next.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Error("Sounds: the catalogue is not a JSON object; it is not used.");
        return false;
    }
    const auto clips = document.find("clips");
    if (clips == document.end() || !clips->is_object()) {
        Log::Error("Sounds: the catalogue has no \"clips\" object; it is not used.");
        return false;
    }
    // A faulty entry is reported and passed over without ending the load, so the result is true
    // even if some clips were skipped.
    for (const auto& [name, value] : clips->items()) {
        std::string file;
        std::optional<Recipe> recipe;
        std::string problem;
        if (value.is_string()) {
            file = value.get<std::string>();
        } else if (value.is_object() && value.contains("file") && value["file"].is_string()) {
            file = value["file"].get<std::string>();
            // Next to a file the recipe is only a fallback. If it is faulty, the entry survives
            // and the problem is reported further down.
            if (value.contains("recipe")) recipe = ParseRecipe(value, problem);
        } else if (value.is_object()) {
            recipe = ParseRecipe(value, problem);
            if (!recipe) {
                Log::Error("Sounds: the clip '{}' {}; it is skipped.", name, problem);
                continue;
            }
        } else {
            Log::Error("Sounds: the clip '{}' is neither a file name nor a recipe; it is skipped.", name);
            continue;
        }
        if (!problem.empty()) Log::Error("Sounds: the clip '{}' {}; its file alone is used.", name, problem);

        Entry& entry = entries_[name];
        // A name that is already known is redefined. Its finished clip is dropped so that the next
        // Find uses the new definition, while holders of the old clip keep it alive through their
        // shared pointer.
        entry.clip.reset();
        if (!file.empty()) {
            const std::filesystem::path filePath(file);
            // With the folder "sounds", "horn.wav" becomes "sounds/horn.wav"; an absolute path is
            // kept as it is.
            entry.file = filePath.is_absolute() || folder.empty()
                             ? file
                             : (std::filesystem::path(folder) / filePath).string();
        } else {
            // A path from an earlier definition must go, or Find would prefer that file to the new
            // recipe.
            entry.file.clear();
        }
        // An entry without a usable recipe leaves an earlier one in place as the fallback for its
        // file.
        if (recipe) entry.recipe = recipe;
    }
    return true;
}

std::shared_ptr<const AudioClip> SoundLibrary::Find(std::string_view name) {
    const auto it = entries_.find(name);
    if (it == entries_.end()) {
        // Each missing name is reported once, however often it is asked for. A name added later is
        // still found, because the entries are searched first.
        if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
            Log::Warning("Sounds: there is no sound named '{}'.", name);
            reportedMissing_.emplace_back(name);
        }
        return nullptr;
    }
    Entry& entry = it->second;
    if (entry.clip) return entry.clip;
    if (!entry.file.empty()) {
        auto loaded = WavFile::Load(entry.file);
        if (loaded) {
            entry.clip = *loaded;
            return entry.clip;
        }
        Log::Error("Sounds: {}; '{}' plays its {} instead.", loaded.error(), it->first,
                   entry.recipe ? "recipe" : "silence");
        // Forgetting the path keeps later calls from trying the same file and logging the same
        // error again. With no recipe either, the clip stays null and that is what the caller
        // gets.
        entry.file.clear();
    }
    if (entry.recipe) entry.clip = SoundSynth::Synthesise(it->first, *entry.recipe);
    return entry.clip;
}

void SoundLibrary::Add(std::string name, std::shared_ptr<const AudioClip> clip) {
    // Replaces the clip of a known name or creates the entry. A recipe already there is kept, but
    // Find uses it only if the given clip is null.
    Entry& entry = entries_[std::move(name)];
    entry.clip = std::move(clip);
    entry.file.clear();
}

std::vector<std::string> SoundLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

}  // namespace engine
