#pragma once
// How a surface looks: base colour and texture, emission (HDR: components above 1 glow
// brighter), a Blinn-Phong highlight, and render state. Every value is also reachable by
// property name or id ("_Color", "_EmissionColor", "_SpecColor", "_Shininess"); other names
// are stored as extra properties that the built-in shader ignores.
//
// Renderers share material assets; Renderer::GetMaterials() hands out per-renderer copies
// (Clone) so that a change to one car's glass leaves the others alone.
//
// JSON: {"type": "Material", "Color": [1, 1, 1, 1], "MainTexture": "textures/Road",
//        "NormalMap": "textures/RoadNormal", "TextureScale": 4,
//        "EmissionColor": [2, 1.6, 0.8], "SpecularColor": [0.3, 0.3, 0.3], "Shininess": 32,
//        "Reflectivity": 0.05, "Transparent": false, "DoubleSided": false, "Unlit": false,
//        "Colors": [{"Name": "_RimColor", "Value": [1, 0, 0]}], "Floats": [{"Name": "_Wear", "Value": 0.5}]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "engine/render/Texture.h"

namespace engine {

struct MaterialColor {
    std::string Name;
    engine::Color Value;
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Name", &MaterialColor::Name);
        type.Field("Value", &MaterialColor::Value);
    }
};

struct MaterialFloat {
    std::string Name;
    float Value = 0;
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Name", &MaterialFloat::Name);
        type.Field("Value", &MaterialFloat::Value);
    }
};

class Material : public Asset {
public:
    engine::Color Color;                              // base colour, multiplied with MainTexture
    Ref<Texture> MainTexture;                         // null: plain colour
    Ref<Texture> NormalMap;                           // detail normals in tangent space; null: the mesh's normals
    // Metres one repeat of the textures covers, projected from world space onto the plane
    // the surface faces most (ground, road tiles and walls need no UVs); 0: the mesh's UVs.
    float TextureScale = 0;
    engine::Color EmissionColor{0, 0, 0, 1};          // light the surface gives off, HDR
    engine::Color SpecularColor{0.2f, 0.2f, 0.2f, 1}; // highlight colour
    float Shininess = 32;                             // highlight exponent, 1..1024
    float Reflectivity = 0;                           // sky mirrored seen head-on, 0..1 (more when grazing)
    bool Transparent = false;                         // alpha-blended, drawn after opaque surfaces, back to front
    bool DoubleSided = false;                         // both faces drawn (glass panes, foliage cards)
    bool Unlit = false;                               // colour as is, no lighting (signs, screens)
    std::vector<MaterialColor> Colors;                // extra named colours
    std::vector<MaterialFloat> Floats;                // extra named numbers

    // Named access. Setting a name the material does not have adds it as an extra
    // property; reading one gives (0, 0, 0, 0) or 0.
    void SetColor(std::string_view name, const engine::Color& value);
    void SetColor(int id, const engine::Color& value);
    engine::Color GetColor(std::string_view name) const;
    engine::Color GetColor(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    // True for the built-in properties and for extra ones set or loaded.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;

    // A copy owned by the caller (not by Resources), named "<name> (Instance)".
    std::unique_ptr<Material> Clone() const;

    // Keeps Shininess inside 1..1024 and Reflectivity inside 0..1, with one error line each
    // naming the file and field.
    void OnLoaded() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Color", &Material::Color);
        type.Field("MainTexture", &Material::MainTexture);
        type.Field("NormalMap", &Material::NormalMap);
        type.Field("TextureScale", &Material::TextureScale);
        type.Field("EmissionColor", &Material::EmissionColor);
        type.Field("SpecularColor", &Material::SpecularColor);
        type.Field("Shininess", &Material::Shininess);
        type.Field("Reflectivity", &Material::Reflectivity);
        type.Field("Transparent", &Material::Transparent);
        type.Field("DoubleSided", &Material::DoubleSided);
        type.Field("Unlit", &Material::Unlit);
        type.Field("Colors", &Material::Colors);
        type.Field("Floats", &Material::Floats);
    }

private:
    engine::Color* FindExtraColor(int id);
    const engine::Color* FindExtraColor(int id) const;
    float* FindExtraFloat(int id);
    const float* FindExtraFloat(int id) const;
};

} // namespace engine
