// Materials: how a surface is shaded. A shader kind, the main colour "_Color", an optional main
// texture "_MainTex", an emissive colour "_EmissionColor", how metallic and how smooth a lit surface
// is, and any further named colours and floats that game code likes to keep on a material.
//
// Materials are shared through std::shared_ptr: changing a shared material changes every renderer
// that uses it. Renderer::material() hands out a per-renderer copy instead (see Renderer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"
#include "platform/render/SortId.h"
#include "platform/render/Texture2D.h"

namespace engine {

class Material {
public:
    enum class Shader {
        Lit,          // sun, point lights, ambient and fog; opaque
        Unlit,        // colour x texture, fogged; opaque
        Transparent,  // unlit, alpha blended, drawn back to front after the opaque pass
        Additive,     // unlit, added onto what is behind it (glows, flares, sparks)
    };

    explicit Material(Shader shader = Shader::Lit, std::string name = {});
    // A copy with "(Instance)" added to the name: the per-renderer material.
    std::shared_ptr<Material> Instantiate() const;

    std::string name;
    Shader shader;
    // Lower queues draw first within the opaque and the blended passes.
    int renderQueue = 0;

    // Lit surfaces, both 0..1. Metallic turns the diffuse colour into a tinted reflection (chrome,
    // metal flake); smoothness tightens and brightens highlights and reflections of the surroundings
    // (0 is plain matte: no highlight at all, 1 a mirror-like clear coat).
    float metallic = 0;
    float smoothness = 0;

    // The texture's alpha says where the colours (material and vertex) paint it: 1 painted, 0 left
    // as the texture has it, and as smooth as `smoothness` says (the painted part stays matte). A
    // painted wall keeps its windows this way. The surface itself is opaque.
    bool textureAlphaMasksTint = false;
    // Texture coordinates drift this far per second of game time (moving water).
    Vector2 textureScroll{0, 0};

    // ---- named properties; "_Color", "_EmissionColor" and "_MainTex" are the ones the shaders use
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    void SetColor(std::string_view property, Color color);
    // Black for a colour the material does not have.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    const std::shared_ptr<Texture2D>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { mainTexture_ = std::move(texture); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);

    // Emissive light is added after lighting and is not darkened by it.
    Color emissionColor() const { return emission_; }
    void SetEmissionColor(Color color) { emission_ = color; }

    // Tells materials apart in the renderer's sort keys (a copy has its own).
    uint32_t sortId() const { return sortId_.value(); }

private:
    Color color_ = Color::white;
    Color emission_ = Color::black;
    std::shared_ptr<Texture2D> mainTexture_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
    SortId sortId_;
};

}  // namespace engine
