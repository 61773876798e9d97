#pragma once
// A designer colour that is either a constant or a random mix of two colours (one draw
// picks the point between them). JSON: [r, g, b(, a)] or [[r, g, b, a], [r, g, b, a]].
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/data/FieldCodec.h"

namespace engine {

struct MinMaxColor {
    Color Min;
    Color Max;

    MinMaxColor() = default;
    MinMaxColor(const Color& constant) : Min(constant), Max(constant) {} // NOLINT: a colour is a constant
    MinMaxColor(const Color& min, const Color& max) : Min(min), Max(max) {}

    bool IsConstant() const { return Min == Max; }
    // The constant colour; for a random one, its second colour.
    const Color& Constant() const { return Max; }
    Color Evaluate(Random& random) const { return IsConstant() ? Min : Color::Lerp(Min, Max, random.Value()); }

    bool operator==(const MinMaxColor&) const = default;
};

template <>
struct FieldCodec<MinMaxColor> {
    static void Load(const Json& value, MinMaxColor& out, LoadContext& context);
    static Json Save(const MinMaxColor& value, SaveContext& context);
};

} // namespace engine
