/*
 * Repairs a loaded engine record in place so that the car can still drive, reporting each refused
 * value. Idle is checked before top rpm and single curve keys before the whole curve, because each
 * later check relies on the earlier one's result.
 */
#include "game/core/EngineConfig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Math.h"

namespace game {

void EngineConfig::CheckLoaded(engine::LoadCheck& check) {
    check.Positive("MaxMotorTorque", MaxMotorTorque, 150.f);
    check.Positive("MinRPM", MinRPM, 700.f);
    // Written as a negated comparison so that a NaN is refused too; with MinRPM 700 the
    // replacement is 7000.
    if (check.Refuse(!(MaxRPM > MinRPM), "MaxRPM",
                     engine::math::FormatGeneral(MaxRPM) + " must be above MinRPM " + engine::math::FormatGeneral(MinRPM) +
                         "; using " + engine::math::FormatGeneral(MinRPM * 10.f))) {
        MaxRPM = MinRPM * 10.f;
    }
    check.NonNegative("EngineBrakeTorque", EngineBrakeTorque, 0.f);

    auto& keys = MotorTorqueFromRpmCurve.Keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        float& value = keys[i].Value;
        if (std::isfinite(value) && value >= 0) continue;
        check.Refuse(true, "MotorTorqueFromRpmCurve/keys/" + std::to_string(i),
                     "torque factor " + engine::math::FormatGeneral(value) + " must be 0 or more; using 0");
        value = 0.f;
    }
    const bool drives = std::any_of(keys.begin(), keys.end(), [](const engine::Keyframe& key) { return key.Value > 0; });
    if (check.Refuse(!drives, "MotorTorqueFromRpmCurve",
                     keys.empty() ? "no keys; using a flat torque factor of 1" : "no key above 0; using a flat torque factor of 1")) {
        // Curve time is rpm / 1000, so with MaxRPM 7000 the flat curve runs from 0 to 7.
        MotorTorqueFromRpmCurve.SetKeys({engine::Keyframe{0.f, 1.f}, engine::Keyframe{MaxRPM * 0.001f, 1.f}});
    }
}

} // namespace game
