/*
 * Turns an image's rectangle, fill settings and tint into geometry for the overlay batch. Draw
 * fetches the matrix and rectangle from the RectTransform, then picks a whole quad, a shortened
 * quad or a triangle fan. Cuts are made in the element's local space, and UvAt gives each cut
 * point the texture coordinates it has in the uncut rectangle.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/render/OverlayBatch.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Texture coordinates of a local point, by its place in the rectangle.
Vector2 UvAt(const UiRect& rect, const UiRect& uv, Vector2 point) {
    // A rectangle with no width or height would divide by zero here; that axis takes the Min
    // texture coordinate instead.
    const Vector2 size = rect.Size();
    const Vector2 t{size.x != 0 ? (point.x - rect.Min.x) / size.x : 0.f,
                    size.y != 0 ? (point.y - rect.Min.y) / size.y : 0.f};
    return uv.Min + t * uv.Size();
}

// The point where a ray from the centre at `degrees` leaves the rectangle, measured in the
// rectangle's own proportions (so corners sit at 45, 135, 225 and 315 degrees).
Vector2 EdgePoint(const UiRect& rect, float degrees) {
    const float radians = degrees * math::Deg2Rad;
    Vector2 direction{std::cos(radians), std::sin(radians)};
    // Dividing by the larger component puts the direction on the edge of a square from -1 to 1,
    // which half the size then stretches to the rectangle. At 45 degrees (0.707, 0.707) becomes
    // (1, 1), the top right corner.
    direction /= std::max(std::abs(direction.x), std::abs(direction.y));
    return rect.Center() + direction * (rect.Size() * 0.5f);
}

} // namespace

void Image::Draw(OverlayBatch& batch) {
    const RectTransform* rectTransform = GetRectTransform();
    if (rectTransform == nullptr) return;
    UiRect rect;
    const glm::mat4& matrix = rectTransform->ScreenMatrix(rect);
    const engine::Color tint = DrawColor();
    const float amount = math::Clamp01(FillAmount);
    // A full fill takes the plain quad path whatever the method, so DrawRadial only sees sweeps
    // below 360 degrees.
    if (Type == ImageType::Simple || amount >= 1.f) {
        AddLocalQuad(batch, Sprite.Get(), matrix, rect, {UvMin, UvMax}, tint);
        return;
    }
    if (amount <= 0.f) return;
    if (Method == FillMethod::Radial360) DrawRadial(batch, matrix, rect, amount, tint);
    else DrawStrip(batch, matrix, rect, amount, tint);
}

void Image::DrawStrip(OverlayBatch& batch, const glm::mat4& matrix, UiRect rect, float amount,
                      const engine::Color& tint) {
    const UiRect full = rect;
    const int axis = Method == FillMethod::Horizontal ? 0 : 1;
    // With x from -100 to 100 and an amount of 0.25 the strip is 50 long: -100 to -50 from the
    // near edge, 50 to 100 when FillOrigin is 1. The texture coordinates must come from `full`, as
    // `rect` is already cut.
    const float length = rect.Size()[axis] * amount;
    if (FillOrigin == 1) rect.Min[axis] = rect.Max[axis] - length;
    else rect.Max[axis] = rect.Min[axis] + length;
    const UiRect uv{UvMin, UvMax};
    AddLocalQuad(batch, Sprite.Get(), matrix, rect, {UvAt(full, uv, rect.Min), UvAt(full, uv, rect.Max)}, tint);
}

void Image::DrawRadial(OverlayBatch& batch, const glm::mat4& matrix, const UiRect& rect, float amount,
                       const engine::Color& tint) {
    static constexpr float originAngles[4] = {-90.f, 0.f, 90.f, 180.f}; // bottom, right, top, left
    const float start = originAngles[FillOrigin >= 0 && FillOrigin < 4 ? FillOrigin : 0];
    const float direction = FillClockwise ? -1.f : 1.f;
    const float sweep = amount * 360.f;

    // Centre, the start point, every corner passed, the end point: at most 7 points.
    Vector2 points[8];
    int count = 0;
    points[count++] = rect.Center();
    points[count++] = EdgePoint(rect, start);
    float travelled = 0;
    float angle = start;
    while (true) {
        // The next corner strictly beyond `angle` in the sweep's direction.
        const float steps = (angle - 45.f) / 90.f;
        // Corners sit at 45 plus multiples of 90. Clockwise from 90, steps is 0.5 and the next
        // corner 45; from 45 itself it is -45, so the loop always advances.
        const float corner =
            direction > 0 ? (std::floor(steps) + 1.f) * 90.f + 45.f : (std::ceil(steps) - 1.f) * 90.f + 45.f;
        const float step = std::abs(corner - angle);
        // A corner within a thousandth of a degree of the end is left to the end point, which
        // avoids a sliver triangle. A clockwise quarter from the bottom passes only the corner at
        // -135 and ends at -180: four points, two triangles.
        if (travelled + step >= sweep - 1e-3f) break;
        travelled += step;
        angle = corner;
        points[count++] = EdgePoint(rect, angle);
    }
    points[count++] = EdgePoint(rect, start + direction * sweep);

    const UiRect uv{UvMin, UvMax};
    OverlayVertex vertices[8];
    for (int i = 0; i < count; ++i) {
        vertices[i] = {RectTransform::MapPoint(matrix, points[i]), UvAt(rect, uv, points[i]), tint};
    }
    std::uint32_t indices[18];
    std::uint32_t indexCount = 0;
    // Each triangle joins the centre, point 0, to two neighbouring edge points, giving count - 2
    // triangles.
    for (int i = 1; i + 1 < count; ++i) {
        indices[indexCount++] = 0;
        indices[indexCount++] = static_cast<std::uint32_t>(i);
        indices[indexCount++] = static_cast<std::uint32_t>(i + 1);
    }
    batch.AddTriangles(Sprite.Get(), vertices, static_cast<std::uint32_t>(count), indices, indexCount);
}

} // namespace engine
