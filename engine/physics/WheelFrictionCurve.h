#pragma once
// A tyre friction curve: the force factor against slip. From (0, 0) it rises to the
// extremum (ExtremumSlip, ExtremumValue), moves to the asymptote (AsymptoteSlip,
// AsymptoteValue) and stays flat beyond. Both pieces are cubic Hermite segments whose
// tangents match where they meet (zero at the extremum and at the asymptote), so the curve
// is smooth; the rise starts with slope 2 * ExtremumValue / ExtremumSlip.
// The tyre force is Evaluate(slip) * load * Stiffness.
//
// Slip units are those of the wheel's hit: a slip ratio for the forward curve, radians of
// slip angle for the sideways one.
#include <string>
#include <vector>

namespace engine {

struct WheelFrictionCurve {
    float ExtremumSlip = 0.4f;   // > 0, slip of the extremum
    float ExtremumValue = 1.f;   // >= 0, force factor at the extremum
    float AsymptoteSlip = 0.8f;  // > ExtremumSlip, slip where the curve turns flat
    float AsymptoteValue = 0.5f; // >= 0, force factor from AsymptoteSlip on
    float Stiffness = 1.f;       // >= 0, multiplies every value (grip of the surface)

    // The force factor at `slip`, without Stiffness. Odd: Evaluate(-s) == -Evaluate(s).
    // NaN slips give 0. Assumes a valid curve (see Validate).
    float Evaluate(float slip) const;
    // Slope of the curve at zero slip, without Stiffness.
    float InitialSlope() const { return 2.f * ExtremumValue / ExtremumSlip; }
    // The largest factor the curve reaches, without Stiffness.
    float PeakValue() const { return ExtremumValue > AsymptoteValue ? ExtremumValue : AsymptoteValue; }
    // |slip| / |Evaluate(slip)| for slip >= 0, its limit 1 / InitialSlope() at 0; infinite
    // where the curve is 0. Used for how fast a tyre's deflection follows the slip.
    float SlipPerValue(float absSlip) const;

    // Replaces every unusable field (non-finite, negative, ExtremumSlip <= 0, AsymptoteSlip
    // <= ExtremumSlip) by the field of `fallback` (an AsymptoteSlip that would still not lie
    // beyond the extremum becomes twice the extremum slip). Each replacement is described
    // in `problems`, when given, as "<Field> <value> <rule>; using <safe>", for the owner's
    // error line. Returns true when nothing was replaced; builds no text when all is well.
    bool Validate(const WheelFrictionCurve& fallback, std::vector<std::string>* problems = nullptr);

    bool operator==(const WheelFrictionCurve&) const = default;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ExtremumSlip", &WheelFrictionCurve::ExtremumSlip);
        type.Field("ExtremumValue", &WheelFrictionCurve::ExtremumValue);
        type.Field("AsymptoteSlip", &WheelFrictionCurve::AsymptoteSlip);
        type.Field("AsymptoteValue", &WheelFrictionCurve::AsymptoteValue);
        type.Field("Stiffness", &WheelFrictionCurve::Stiffness);
    }
};

} // namespace engine
