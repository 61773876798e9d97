#pragma once
// A designer number that is either a constant or drawn at random between two values.
// JSON: 0.5 (constant) or [0.2, 0.6] (random between, both ends included).
#include "engine/core/Random.h"
#include "engine/data/FieldCodec.h"

namespace engine {

struct MinMaxFloat {
    float Min = 0;
    float Max = 0;

    MinMaxFloat() = default;
    MinMaxFloat(float constant) : Min(constant), Max(constant) {} // NOLINT: a number is a constant
    MinMaxFloat(float min, float max) : Min(min), Max(max) {}

    bool IsConstant() const { return Min == Max; }
    // The constant value; for a random one, its upper end.
    float Constant() const { return Max; }
    // A value: the constant (drawing nothing), or one draw from `random`.
    float Evaluate(Random& random) const { return IsConstant() ? Min : random.Range(Min, Max); }

    bool operator==(const MinMaxFloat&) const = default;
};

template <>
struct FieldCodec<MinMaxFloat> {
    static void Load(const Json& value, MinMaxFloat& out, LoadContext& context);
    static Json Save(const MinMaxFloat& value, SaveContext& context);
};

} // namespace engine
