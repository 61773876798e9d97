/*
 * Computes a two-piece force curve and repairs its parameters. Evaluate works on |slip| and puts
 * the sign back at the end; SlipPerValue has its own closed form up to the extremum and relies on
 * Evaluate beyond it. Both divide by slip parameters without checking them, so Validate has to run
 * on a curve first.
 */
#include "engine/physics/WheelFrictionCurve.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Math.h"

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
    const float x = std::fabs(slip);
    float value;
    if (x <= ExtremumSlip) {
        // Hermite from (0, 0) with slope 2 ye / xe to (xe, ye) with slope 0: ye * t * (2 - t).
        const float t = x / ExtremumSlip;
        value = ExtremumValue * t * (2.f - t);
    } else if (x < AsymptoteSlip) {
        const float t = (x - ExtremumSlip) / (AsymptoteSlip - ExtremumSlip);
        // Smoothstep blend, flat at both ends: from (0.4, 1) to (0.8, 0.5), slip 0.6 gives t =
        // 0.5, a blend of 0.5 and the value 0.75.
        value = ExtremumValue + (AsymptoteValue - ExtremumValue) * t * t * (3.f - 2.f * t);
    } else if (x >= AsymptoteSlip) {
        value = AsymptoteValue;
    } else {
        // With a valid curve, only a NaN slip fails all three comparisons.
        return 0.f; // NaN
    }
    return slip < 0 ? -value : value;
}

float WheelFrictionCurve::SlipPerValue(float absSlip) const {
    if (absSlip <= ExtremumSlip) {
        // x / (ye t (2 - t)) with t = x / xe, free of the 0 / 0 at the origin.
        const float t = absSlip / ExtremumSlip;
        const float denominator = ExtremumValue * (2.f - t);
        // At slip 0 with an extremum of (0.4, 1) this is 0.4 / 2 = 0.2.
        return denominator > 0 ? ExtremumSlip / denominator : std::numeric_limits<float>::infinity();
    }
    const float value = Evaluate(absSlip);
    return value > 0 ? absSlip / value : std::numeric_limits<float>::infinity();
}

bool WheelFrictionCurve::Validate(const WheelFrictionCurve& fallback, std::vector<std::string>* problems) {
    bool valid = true;
    auto check = [&](float& field, bool ok, float safe, const char* member, const char* rule) {
        if (ok) return;
        if (problems != nullptr) {
            problems->push_back(std::string(member) + " " + math::FormatGeneral(field) + " " + rule + "; using " +
                                math::FormatGeneral(safe));
        }
        field = safe;
        valid = false;
    };
    auto usable = [](float value) { return std::isfinite(value) && value >= 0; };
    // Has to come first: the AsymptoteSlip check compares against the ExtremumSlip kept here.
    check(ExtremumSlip, std::isfinite(ExtremumSlip) && ExtremumSlip > 0, fallback.ExtremumSlip, "ExtremumSlip",
          "must be above 0");
    check(ExtremumValue, usable(ExtremumValue), fallback.ExtremumValue, "ExtremumValue", "must be 0 or more");
    // A fallback whose asymptote is not beyond the (kept) extremum would not do either.
    const float safeAsymptote = fallback.AsymptoteSlip > ExtremumSlip ? fallback.AsymptoteSlip : 2.f * ExtremumSlip;
    // With ExtremumSlip 1, AsymptoteSlip 0.5 and a fallback of 0.8, the safe value is 2, so the
    // gap Evaluate divides by stays above zero.
    check(AsymptoteSlip, std::isfinite(AsymptoteSlip) && AsymptoteSlip > ExtremumSlip, safeAsymptote, "AsymptoteSlip",
          "must be above ExtremumSlip");
    check(AsymptoteValue, usable(AsymptoteValue), fallback.AsymptoteValue, "AsymptoteValue", "must be 0 or more");
    check(Stiffness, usable(Stiffness), fallback.Stiffness, "Stiffness", "must be 0 or more");
    return valid;
}

} // namespace engine
