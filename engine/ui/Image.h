#pragma once
// A coloured rectangle, optionally textured, whole or filled in part (gauges, round
// timers). Simple draws the rectangle; Filled draws the share FillAmount of it: a strip
// from the FillOrigin edge (Horizontal, Vertical) or a pie swept about the centre from the
// middle of the FillOrigin edge (Radial360, a triangle fan). See FillMethod.h for origins.
// The texture coordinates follow the cut, so a filled sprite is cropped, not squeezed.
// Pointers hit the whole rectangle, whatever the fill.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/FillMethod.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImageType.h"

namespace engine {

class Image : public Graphic {
public:
    Ref<Texture> Sprite;     // null: plain colour
    Vector2 UvMin{0.f, 0.f}; // the part of Sprite shown, 0..1, (0, 0) at its bottom left
    Vector2 UvMax{1.f, 1.f};
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Radial360;
    int FillOrigin = 0;        // per Method, see FillMethod.h; out-of-range values use 0
    float FillAmount = 1;      // 0..1, clamped when drawn
    bool FillClockwise = true; // Radial360 only

    void Draw(OverlayBatch& batch) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("Sprite", &Image::Sprite);
        type.Field("UvMin", &Image::UvMin);
        type.Field("UvMax", &Image::UvMax);
        type.Field("Type", &Image::Type);
        type.Field("Method", &Image::Method);
        type.Field("FillOrigin", &Image::FillOrigin);
        type.Field("FillAmount", &Image::FillAmount);
        type.Field("FillClockwise", &Image::FillClockwise);
    }

private:
    void DrawStrip(OverlayBatch& batch, const glm::mat4& matrix, UiRect rect, float amount, const engine::Color& tint);
    void DrawRadial(OverlayBatch& batch, const glm::mat4& matrix, const UiRect& rect, float amount,
                    const engine::Color& tint);
};

} // namespace engine
