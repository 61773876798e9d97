#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {
bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; }
} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

float AnimationCurve::Evaluate(float t) const {
    if (Keys.empty()) {
        return 0.0f;
    }
    const Keyframe& first = Keys.front();
    const Keyframe& last = Keys.back();
    // Written as !(t > first) so a NaN time also lands on the first value.
    if (!(t > first.Time)) {
        return first.Value;
    }
    if (t >= last.Time) {
        return last.Value;
    }
    // first.Time < t < last.Time, so the key after t exists and is not the first one; keys at
    // equal times never bound the chosen segment, so its duration is positive.
    const auto next = std::upper_bound(Keys.begin(), Keys.end(), t,
                                       [](float time, const Keyframe& key) { return time < key.Time; });
    const Keyframe& right = *next;
    const Keyframe& left = *(next - 1);

    if (std::isinf(left.OutTangent) || std::isinf(right.InTangent)) {
        return left.Value;
    }
    const float duration = right.Time - left.Time;
    const float s = (t - left.Time) / duration;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit time; the Hermite basis works in segment-normalised time.
    return h00 * left.Value + h10 * duration * left.OutTangent + h01 * right.Value +
           h11 * duration * right.InTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto index = std::upper_bound(Keys.begin(), Keys.end(), key, EarlierThan) - Keys.begin();
    Keys.insert(Keys.begin() + index, key);
    return static_cast<int>(index);
}

int AnimationCurve::AddKey(float time, float value) {
    Keyframe key;
    key.Time = time;
    key.Value = value;
    return AddKey(key);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    Keys = std::move(keys);
    SortKeys();
}

void AnimationCurve::SortKeys() { std::stable_sort(Keys.begin(), Keys.end(), EarlierThan); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float duration = timeEnd - timeStart;
    const float slope = duration != 0.0f ? (valueEnd - valueStart) / duration : 0.0f;
    AnimationCurve curve;
    curve.Keys = {{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
    curve.SortKeys();
    return curve;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return EaseInOut(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve curve;
    curve.Keys = {{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
    curve.SortKeys();
    return curve;
}

} // namespace engine
