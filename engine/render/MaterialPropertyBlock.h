#pragma once
// Per-renderer overrides of material properties by name or id, applied when that renderer
// draws and leaving the material itself (and every other renderer) unchanged. Colours keep
// HDR values (the lamps use "_EmissionColor" above 1). Copied by value into a renderer with
// Renderer::SetPropertyBlock.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value);
    void SetColor(int id, const Color& value);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);

    bool HasColor(int id) const { return FindColor(id) != nullptr; }
    bool HasFloat(int id) const { return FindFloat(id) != nullptr; }
    // The stored value, or `fallback` when the block has none.
    Color GetColor(int id, const Color& fallback = Color{0, 0, 0, 0}) const;
    float GetFloat(int id, float fallback = 0) const;

    bool IsEmpty() const { return _Colors.empty() && _Floats.empty(); }
    void Clear();

private:
    struct ColorEntry {
        int Id;
        Color Value;
    };
    struct FloatEntry {
        int Id;
        float Value;
    };
    const Color* FindColor(int id) const;
    const float* FindFloat(int id) const;

    std::vector<ColorEntry> _Colors;
    std::vector<FloatEntry> _Floats;
};

} // namespace engine
