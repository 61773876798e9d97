#pragma once
// What a content car can do on flat asphalt, measured by driving it: the lateral grip on a
// steady circle, the full-throttle acceleration at each speed, and full braking with its
// ABS; and the ideal lap of a path those figures allow (the speed each point's bend allows,
// full acceleration and braking between), against which the AI's laps are judged.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace gametest {

struct CarCapability {
    float LateralGrip = 0;             // m/s^2, the most the car held on a steady circle
    float Braking = 0;                 // m/s^2, mean deceleration of a full ABS stop from 30 m/s
    std::vector<float> Acceleration;   // m/s^2 at full throttle, per 1 m/s of speed from 0
    float TopSpeed = 0;                // m/s where the acceleration runs out

    float AccelerationAt(float speed) const {
        if (Acceleration.empty()) return 0.f;
        const auto index = static_cast<std::size_t>(std::clamp(speed, 0.f, static_cast<float>(Acceleration.size() - 1)));
        return Acceleration[index];
    }
};

// The ideal lap of a closed curve (points about 1 m apart, the last joining the first) for
// `car`: the bend speed sqrt(grip / curvature) at each point (curvature from the level
// positions 3 points either side), full acceleration from each point to the next and full
// braking before each bend, over two passes so the lap closes; seconds.
inline float IdealLapTime(const std::vector<engine::Vector3>& curve, const CarCapability& car) {
    const int count = static_cast<int>(curve.size());
    const auto at = [&](int i) {
        engine::Vector3 point = curve[static_cast<std::size_t>((i % count + count) % count)];
        point.y = 0.f;
        return point;
    };
    std::vector<float> step(static_cast<std::size_t>(count)), speed(static_cast<std::size_t>(count));
    constexpr int Span = 3;
    for (int i = 0; i < count; ++i) {
        const engine::Vector3 a = at(i - Span), b = at(i), c = at(i + Span);
        const float ab = glm::length(b - a), bc = glm::length(c - b), ca = glm::length(a - c);
        const float twiceArea = glm::length(glm::cross(b - a, c - a));
        const float curvature = ab * bc * ca > 1e-6f ? 2.f * twiceArea / (ab * bc * ca) : 0.f;
        speed[static_cast<std::size_t>(i)] =
            curvature > 1e-6f ? std::min(car.TopSpeed, std::sqrt(car.LateralGrip / curvature)) : car.TopSpeed;
        step[static_cast<std::size_t>(i)] = glm::length(curve[static_cast<std::size_t>((i + 1) % count)] - curve[static_cast<std::size_t>(i)]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= count; ++i) {
            const std::size_t here = static_cast<std::size_t>(i % count), before = static_cast<std::size_t>(i - 1);
            const float v = speed[before];
            speed[here] = std::min(speed[here], std::sqrt(v * v + 2.f * car.AccelerationAt(v) * step[before]));
        }
        for (int i = count - 1; i >= 0; --i) {
            const float v = speed[static_cast<std::size_t>((i + 1) % count)];
            float& here = speed[static_cast<std::size_t>(i)];
            here = std::min(here, std::sqrt(v * v + 2.f * car.Braking * step[static_cast<std::size_t>(i)]));
        }
    }
    float seconds = 0.f;
    for (int i = 0; i < count; ++i) {
        const float v = 0.5f * (speed[static_cast<std::size_t>(i)] + speed[static_cast<std::size_t>((i + 1) % count)]);
        seconds += step[static_cast<std::size_t>(i)] / std::max(v, 0.1f);
    }
    return seconds;
}

} // namespace gametest
