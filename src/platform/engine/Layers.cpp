/*
 * Keeps one process-wide table of layer names and turns names into indices and masks. Lookups read
 * the table as it stands, so a mask built earlier does not follow later renaming.
 */
#include "platform/engine/Layers.h"

namespace engine {
namespace {

std::array<std::string, Layers::Count> DefaultNames() {
    std::array<std::string, Layers::Count> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, Layers::Count>& Names() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static std::array<std::string, Layers::Count> names = DefaultNames();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty text; without this test an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const auto& names = Names();
    // If two layers share a name, the lower index wins.
    for (int i = 0; i < Count; ++i) {
        if (names[i] == name) return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= Count) return empty;
    return Names()[layer];
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < Count) Names()[layer] = std::move(name);
}

void Layers::ResetToDefaults() {
    Names() = DefaultNames();
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (auto name : names) {
        const int layer = Layers::NameToLayer(name);
        // With the default names, "Water" and "UI" set bits 4 and 5, giving 48. An unknown name
        // yields -1, which must not be used as a shift.
        if (layer >= 0) mask.value |= 1u << layer;
    }
    return mask;
}

}  // namespace engine
