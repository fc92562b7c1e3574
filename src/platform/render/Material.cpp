/*
 * Stores a material's properties in two ways: the two colours and the texture the shaders use have
 * their own fields, and other colours and floats sit in small lists searched from the front by
 * name. The setters add a missing entry or overwrite the existing one, so a name appears at most
 * once per list.
 */
#include "platform/render/Material.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

namespace {

constexpr std::string_view ColorName = "_Color";
constexpr std::string_view EmissionName = "_EmissionColor";
constexpr std::string_view MainTextureName = "_MainTex";

template <typename T>
auto FindNamed(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
}
template <typename T>
auto FindNamed(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
}

}  // namespace

Material::Material(Shader shader, std::string name) : name(std::move(name)), shader(shader) {}

// The copy has its own colours and floats but shares the texture object through its shared_ptr.
// Copying a copy adds the suffix again: "Paint (Instance) (Instance)".
std::shared_ptr<Material> Material::Instantiate() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

void Material::SetColor(std::string_view property, Color color) {
    if (property == ColorName) {
        color_ = color;
    } else if (property == EmissionName) {
        emission_ = color;
    } else if (auto it = FindNamed(colors_, property); it != colors_.end()) {
        it->second = color;
    } else {
        colors_.emplace_back(std::string(property), color);
    }
}

Color Material::GetColor(std::string_view property) const {
    if (property == ColorName) return color_;
    if (property == EmissionName) return emission_;
    const auto it = FindNamed(colors_, property);
    return it != colors_.end() ? it->second : Color::black;
}

void Material::SetFloat(std::string_view property, float value) {
    if (auto it = FindNamed(floats_, property); it != floats_.end())
        it->second = value;
    else
        floats_.emplace_back(std::string(property), value);
}

// A missing float reads as 0, the same as a stored 0; HasProperty() tells the two apart.
float Material::GetFloat(std::string_view property) const {
    const auto it = FindNamed(floats_, property);
    return it != floats_.end() ? it->second : 0.0f;
}

// The three built-in names are present even when no texture has been set.
bool Material::HasProperty(std::string_view property) const {
    return property == ColorName || property == EmissionName || property == MainTextureName ||
           FindNamed(colors_, property) != colors_.end() || FindNamed(floats_, property) != floats_.end();
}

// An unknown name leaves the current main texture in place; a null texture under the right name
// removes it.
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    if (property != MainTextureName) {
        Log::Warning("Material '{}': texture property '{}' is not used by its shader; only {} is.", name,
                     property, MainTextureName);
        return;
    }
    mainTexture_ = std::move(texture);
}

}  // namespace engine
