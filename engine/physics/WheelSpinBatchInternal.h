#pragma once
// The wheel collider's inner loop: the spin and the forward tyre deflection of up to eight
// wheels, integrated side by side over their sub-steps as two vectors of four lanes, so the
// processor overlaps their dependency chains. At a hundred sub-steps this is most of a
// wheel's cost.
//
// Per sub-step of h seconds and lane (see WheelCollider.cpp for the model):
//   trial deflection with the spin unchanged and its force, scaled by the last sub-step's
//   friction-ellipse share;
//   spin implicit in the tyre's stiffness and the damping rate; brake as a clamp towards 0;
//   deflection z' = (z + h w) / (1 + rate(w) h) with w = spin * radius - ground speed;
//   force = (sigma0 z' + sigma1 (z' - z) / h), scaled into the friction ellipse.
// Lanes whose step count is reached stop changing. Once a sub-step changes no lane's spin or
// deflection by more than a part in a million, every later sub-step would repeat it exactly:
// the rest are added at once (a rolling, locked or steadily spinning wheel settles within a
// few sub-steps of the hundred it may be given).
namespace engine {

struct WheelFrictionCurve;

struct WheelSpinBatch {
    static constexpr int Width = 8;

    // Lanes in use (0..Width).
    int Count = 0;

    // State, in and out.
    alignas(16) float Omega[Width] = {};      // rad/s
    alignas(16) float Deflection[Width] = {}; // m
    // Constants of the step.
    alignas(16) float GroundSpeed[Width] = {};  // m/s along the contact's forward direction
    alignas(16) float Radius[Width] = {};       // m
    alignas(16) float SpinGain[Width] = {};     // h / inertia
    alignas(16) float Motor[Width] = {};        // N m
    alignas(16) float Brake[Width] = {};        // N m, >= 0
    alignas(16) float Damping[Width] = {};      // N m s/rad
    alignas(16) float MaxOmega[Width] = {};     // rad/s
    alignas(16) float Sigma0[Width] = {};       // N/m
    alignas(16) float Sigma1[Width] = {};       // N s/m
    alignas(16) float InverseMaxForce[Width] = {}; // 1/N, of the forward peak force
    alignas(16) float LateralShare2[Width] = {};   // (sideways force / its peak)^2
    alignas(16) float RateScale[Width] = {};    // sigma0 * reference speed / (load * stiffness)
    alignas(16) float InverseSpeed[Width] = {}; // 1 / reference speed
    alignas(16) float ExtremumSlip[Width] = {};
    alignas(16) float InverseExtremumSlip[Width] = {};
    alignas(16) float ExtremumValue[Width] = {};
    alignas(16) float ValueSpan[Width] = {};    // asymptote value - extremum value
    alignas(16) float InverseSlipSpan[Width] = {}; // 1 / (asymptote slip - extremum slip)
    alignas(16) float H[Width] = {};            // s, sub-step
    int Steps[Width] = {};
    // Results: sums over the sub-steps of the force and of the ellipse's scale.
    alignas(16) float ForceSum[Width] = {};
    alignas(16) float ScaleSum[Width] = {};

    // Clears the lanes for another batch; unused lanes hold harmless values.
    void Reset();
    // Takes the next lane and fills the curve's constants; the caller fills the rest.
    int Add(const WheelFrictionCurve& curve);
    // Integrates every lane over its sub-steps.
    void Run();
    // Sub-steps run by the last Run, the longest lane's (for benchmarks and tests).
    int LastSubsteps = 0;
    // Off: every sub-step runs even after the lanes settled (tests compare the two).
    static inline bool StopWhenSettled = true;

private:
    template <int Vectors>
    void Advance();
};

} // namespace engine
