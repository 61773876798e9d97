/*
 * Gives a material's values by name or id, copies materials and repairs loaded numbers. The name
 * overloads turn the name into an id and call the id overloads, which go to a built-in field first
 * and otherwise search the extra lists. Extras are stored under their names, so an id is turned
 * back into its name for that search.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ShaderProperty.h"

namespace engine {

// A linear search in which the first of several equal names wins. The pointer leads into Colors,
// so adding a colour can invalidate it.
engine::Color* Material::FindExtraColor(int id) {
    const std::string& name = ShaderProperty::NameOf(id);
    for (MaterialColor& entry : Colors) {
        if (entry.Name == name) return &entry.Value;
    }
    return nullptr;
}
// Casting const away is sound here because the other overload writes nothing itself, and the
// result is const again.
const engine::Color* Material::FindExtraColor(int id) const { return const_cast<Material*>(this)->FindExtraColor(id); }

float* Material::FindExtraFloat(int id) {
    const std::string& name = ShaderProperty::NameOf(id);
    for (MaterialFloat& entry : Floats) {
        if (entry.Name == name) return &entry.Value;
    }
    return nullptr;
}
const float* Material::FindExtraFloat(int id) const { return const_cast<Material*>(this)->FindExtraFloat(id); }

void Material::SetColor(std::string_view name, const engine::Color& value) {
    SetColor(ShaderProperty::ToId(name), value);
}

// Built-in ids write their fields and return, so they don't end up in Colors as a second copy that
// GetColor would not read.
void Material::SetColor(int id, const engine::Color& value) {
    switch (id) {
    case ShaderProperty::Color: Color = value; return;
    case ShaderProperty::EmissionColor: EmissionColor = value; return;
    case ShaderProperty::SpecColor: SpecularColor = value; return;
    default: break;
    }
    // An id with an empty name is ignored; it would otherwise add an extra that has no name to be
    // found by.
    if (ShaderProperty::NameOf(id).empty()) return;
    if (engine::Color* extra = FindExtraColor(id))
        *extra = value;
    else
        Colors.push_back({ShaderProperty::NameOf(id), value});
}

engine::Color Material::GetColor(std::string_view name) const { return GetColor(ShaderProperty::ToId(name)); }

engine::Color Material::GetColor(int id) const {
    switch (id) {
    case ShaderProperty::Color: return Color;
    case ShaderProperty::EmissionColor: return EmissionColor;
    case ShaderProperty::SpecColor: return SpecularColor;
    default: break;
    }
    const engine::Color* extra = FindExtraColor(id);
    return extra ? *extra : engine::Color{0, 0, 0, 0};
}

void Material::SetFloat(std::string_view name, float value) { SetFloat(ShaderProperty::ToId(name), value); }

void Material::SetFloat(int id, float value) {
    if (id == ShaderProperty::Shininess) {
        Shininess = value;
        return;
    }
    // The same rule as for colours: no name, no entry.
    if (ShaderProperty::NameOf(id).empty()) return;
    if (float* extra = FindExtraFloat(id))
        *extra = value;
    else
        Floats.push_back({ShaderProperty::NameOf(id), value});
}

float Material::GetFloat(std::string_view name) const { return GetFloat(ShaderProperty::ToId(name)); }

float Material::GetFloat(int id) const {
    if (id == ShaderProperty::Shininess) return Shininess;
    const float* extra = FindExtraFloat(id);
    return extra ? *extra : 0.f;
}

bool Material::HasProperty(std::string_view name) const { return HasProperty(ShaderProperty::ToId(name)); }

// Ids from 0 up to BuiltInCount count as present whatever their value; other ids need an entry in
// either extra list.
bool Material::HasProperty(int id) const {
    if (id >= 0 && id < ShaderProperty::BuiltInCount) return true;
    return FindExtraColor(id) != nullptr || FindExtraFloat(id) != nullptr;
}

// Copies field by field, so a field added to Material must be added here too, or instances
// silently get its default. Path is not copied. The extra lists are copied by value, so setting an
// extra on the copy leaves this material's lists alone.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    copy->Name = Name + " (Instance)";
    copy->Color = Color;
    copy->MainTexture = MainTexture;
    copy->NormalMap = NormalMap;
    copy->TextureScale = TextureScale;
    copy->EmissionColor = EmissionColor;
    copy->SpecularColor = SpecularColor;
    copy->Shininess = Shininess;
    copy->Reflectivity = Reflectivity;
    copy->Transparent = Transparent;
    copy->DoubleSided = DoubleSided;
    copy->Unlit = Unlit;
    copy->Colors = Colors;
    copy->Floats = Floats;
    return copy;
}

void Material::OnLoaded() {
    const std::string file = Path.empty() ? std::string("Material") : Path;
    // The negated comparison catches NaN as well as negative sizes; isfinite adds infinity.
    if (!(TextureScale >= 0) || !std::isfinite(TextureScale)) {
        Log::Error(file + ": TextureScale: " + math::FormatGeneral(TextureScale) +
                   " must be 0 (mesh UVs) or a positive size in metres; 0 is used");
        TextureScale = 0;
    }
    if (!(Shininess >= 1 && Shininess <= 1024)) {
        // std::clamp would hand NaN straight back, so NaN gets the default 32 instead. Other
        // values go to the nearer limit: 0 becomes 1 and 5000 becomes 1024.
        const float safe = std::isnan(Shininess) ? 32.f : std::clamp(Shininess, 1.f, 1024.f);
        Log::Error(file + ": Shininess: " + math::FormatGeneral(Shininess) + " is outside 1..1024; " +
                   math::FormatGeneral(safe) + " is used");
        Shininess = safe;
    }
    if (!(Reflectivity >= 0 && Reflectivity <= 1)) {
        // NaN becomes 0, no mirroring; 1.5 becomes 1 and -0.2 becomes 0.
        const float safe = std::isnan(Reflectivity) ? 0.f : std::clamp(Reflectivity, 0.f, 1.f);
        Log::Error(file + ": Reflectivity: " + math::FormatGeneral(Reflectivity) + " is outside 0..1; " +
                   math::FormatGeneral(safe) + " is used");
        Reflectivity = safe;
    }
}

} // namespace engine
