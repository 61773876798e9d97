/*
 * Wraps, clamps and rounds single numbers without any state. Both Repeat overloads reduce the
 * distance from minValue by a remainder and then lift a negative one by a range.
 */
#include "game/core/MathExtentions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace game {

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    if (maxValue < minValue) return minValue;
    // Same result as stepping one range at a time, without the loop; in 64 bits so that
    // extreme arguments cannot overflow.
    const long long range = static_cast<long long>(maxValue) - minValue + 1;
    long long offset = (static_cast<long long>(value) - minValue) % range;
    // The remainder keeps the sign of the dividend: Repeat(-1, 0, 4) has range 5 and offset -1,
    // which becomes 4.
    if (offset < 0) offset += range;
    return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    // Written as a negation so that a NaN bound also ends here.
    if (!(maxValue > minValue)) return minValue;
    if (value >= minValue && value < maxValue) return value;
    const float range = maxValue - minValue;
    float wrapped = minValue + std::fmod(value - minValue, range);
    // Repeat(-90, 0, 360) gets -90 from fmod and becomes 270.
    if (wrapped < minValue) wrapped += range;
    // Rounding can land exactly on the excluded upper end.
    if (wrapped >= maxValue) wrapped = minValue;
    return wrapped;
}

float MathExtentions::Abs(float value) { return std::fabs(value); }

int MathExtentions::Abs(int value) { return value < 0 ? -value : value; }

float MathExtentions::Clamp(float value) { return Clamp(value, 0.0f, 1.0f); }

float MathExtentions::Clamp(float value, float minValue, float maxValue) {
    // With swapped bounds the outer min decides, so the result is maxValue.
    return std::min(std::max(value, minValue), maxValue);
}

float MathExtentions::AbsClamp(float value) { return std::min(std::fabs(value), 1.0f); }

float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
    // The sign goes before the limits apply: -0.5 within [0.2, 1] gives 0.5, not 0.2.
    return Clamp(std::fabs(value), minValue, maxValue);
}

int MathExtentions::ToInt(float value) { return engine::math::RoundHalfToEven(value); }

} // namespace game
