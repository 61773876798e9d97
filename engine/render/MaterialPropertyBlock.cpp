/*
 * Keeps property overrides in two small lists, one for colours and one for numbers, searched
 * linearly by id. Names are turned into ids on the way in, so lookups compare integers only. A
 * colour and a number may share an id without touching each other.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/render/ShaderProperty.h"

namespace engine {

void MaterialPropertyBlock::SetColor(std::string_view name, const Color& value) {
    SetColor(ShaderProperty::ToId(name), value);
}

// Overwrites an existing entry, so an id occurs at most once in the list and the searches can stop
// at the first match.
void MaterialPropertyBlock::SetColor(int id, const Color& value) {
    for (ColorEntry& entry : _Colors) {
        if (entry.Id == id) {
            entry.Value = value;
            return;
        }
    }
    _Colors.push_back({id, value});
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float value) {
    SetFloat(ShaderProperty::ToId(name), value);
}

void MaterialPropertyBlock::SetFloat(int id, float value) {
    for (FloatEntry& entry : _Floats) {
        if (entry.Id == id) {
            entry.Value = value;
            return;
        }
    }
    _Floats.push_back({id, value});
}

Color MaterialPropertyBlock::GetColor(int id, const Color& fallback) const {
    const Color* found = FindColor(id);
    return found ? *found : fallback;
}

float MaterialPropertyBlock::GetFloat(int id, float fallback) const {
    const float* found = FindFloat(id);
    return found ? *found : fallback;
}

void MaterialPropertyBlock::Clear() {
    _Colors.clear();
    _Floats.clear();
}

// Null means no override. The pointer leads into the list, so a later SetColor or Clear can
// invalidate it.
const Color* MaterialPropertyBlock::FindColor(int id) const {
    for (const ColorEntry& entry : _Colors) {
        if (entry.Id == id) return &entry.Value;
    }
    return nullptr;
}

const float* MaterialPropertyBlock::FindFloat(int id) const {
    for (const FloatEntry& entry : _Floats) {
        if (entry.Id == id) return &entry.Value;
    }
    return nullptr;
}

} // namespace engine
