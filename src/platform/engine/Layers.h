// Named layers (0..31) and layer masks. Layer names are scene data: content registers them at start.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int Count = 32;

    // -1 when no layer has this name.
    static int NameToLayer(std::string_view name);
    // The empty text for an unnamed layer or an index outside 0..31.
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // Restores the engine's built-in names (Default, TransparentFX, Ignore Raycast, Water, UI).
    static void ResetToDefaults();
};

struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? (1u << layer) : 0u}; }
    // Mask of the named layers; unknown names are skipped.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask other) const { return {value | other.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
};

}  // namespace engine
