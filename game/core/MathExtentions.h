#pragma once
// Scalar helpers for clamping and wrapping.
namespace game {

struct MathExtentions {
    // `value` wrapped into the closed range [minValue, maxValue] by whole steps of
    // (max - min + 1): stepping past either end comes back in at the other (list indices).
    // Expects min <= max; otherwise gives minValue.
    static int Repeat(int value, int minValue, int maxValue);
    // `value` wrapped into the half-open range [minValue, maxValue) by whole steps of
    // (max - min). Expects min < max; otherwise gives minValue.
    static float Repeat(float value, float minValue, float maxValue);

    static float Abs(float value);
    static int Abs(int value);

    // `value` limited to [0, 1].
    static float Clamp(float value);
    // `value` limited to [minValue, maxValue] (expects min <= max).
    static float Clamp(float value, float minValue, float maxValue);
    // |value| limited to at most 1.
    static float AbsClamp(float value);
    // |value| limited to [minValue, maxValue] (expects min <= max).
    static float AbsClamp(float value, float minValue, float maxValue);

    // Nearest integer, ties to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    static int ToInt(float value);
};

} // namespace game
