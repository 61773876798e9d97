#pragma once
// Keyframed float curves for tuning tables (torque, grip, steering response) and animation.
//
// Keyframe                          a value at a time with in/out slopes (dValue/dTime);
//                                   the weights are kept for saving but not used.
// AnimationCurve
//   Keys                            the keys, sorted by Time. If you edit Keys directly,
//                                   call SortKeys() before evaluating.
//   AnimationCurve(keys)            curve over keys (sorted here).
//   Evaluate(t)                     cubic Hermite between the keys around t, using the left
//                                   key's OutTangent and the right key's InTangent; the first
//                                   or last value outside the keys; 0 with no keys. An infinite
//                                   tangent holds the left value (a step). Never allocates.
//   AddKey(key) / AddKey(t, v)      inserts in time order (after keys at the same time);
//                                   returns the new key's index.
//   SetKeys(keys)                   replaces all keys, sorting them (stable for equal times).
//   SortKeys()                      restores time order after direct edits of Keys.
//   Linear(t0, v0, t1, v1)          straight line: both tangents are the slope.
//   Constant(t0, t1, v)             v everywhere.
//   EaseInOut(t0, v0, t1, v1)       smooth start and stop: zero tangents.
#include <vector>

namespace engine {

struct Keyframe {
    float Time = 0;
    float Value = 0;
    float InTangent = 0;
    float OutTangent = 0;
    float InWeight = 1.f / 3;
    float OutWeight = 1.f / 3;
};

class AnimationCurve {
public:
    std::vector<Keyframe> Keys;

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float t) const;

    int AddKey(const Keyframe& key);
    int AddKey(float time, float value);
    void SetKeys(std::vector<Keyframe> keys);
    void SortKeys();

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
};

} // namespace engine
