#include "engine/physics/WheelSpinBatchInternal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

namespace {

// Four lanes at once, in the compiler's vector extension (GCC and clang), so that the loop
// runs as vector instructions rather than depending on the auto-vectoriser.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
static_assert(WheelSpinBatch::Width % 4 == 0);

inline F4 Load(const float* lanes) {
    F4 v;
    std::memcpy(&v, lanes, sizeof v);
    return v;
}
inline void Store(float* lanes, F4 v) { std::memcpy(lanes, &v, sizeof v); }
inline F4 Splat(float x) { return F4{x, x, x, x}; }
inline F4 Min(F4 a, F4 b) { return a < b ? a : b; }
inline F4 Max(F4 a, F4 b) { return a > b ? a : b; }
inline F4 Abs(F4 a) { return a < 0 ? -a : a; }
inline bool Any(I4 mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

// 1 / sqrt(x) for x >= 1 by Newton's method from the classic bit-pattern guess; two rounds
// leave a relative error below 5e-6.
inline F4 InverseRoot(F4 x) {
    constexpr std::int32_t Magic = 0x5f3759df;
    F4 y = std::bit_cast<F4>(I4{Magic, Magic, Magic, Magic} - (std::bit_cast<I4>(x) >> 1));
    for (int round = 0; round < 2; ++round) y *= 1.5f - 0.5f * x * y * y;
    return y;
}

struct Lanes {
    F4 GroundSpeed, Radius, SpinGain, Motor, Brake, Damping, MaxOmega, Sigma0, Sigma1, InverseMaxForce;
    F4 LateralShare2, RateScale, InverseSpeed, ExtremumSlip, InverseExtremumSlip, ExtremumValue, ValueSpan;
    F4 InverseSlipSpan, H, InverseH;
    F4 RateH, RateAtExtremum; // RateScale * H, and that times the extremum slip
    // Per sub-step: the deflection's force per metre of new deflection and per metre of old,
    // the spin's gain over the implicit denominator, and the free spin's drive.
    F4 ForcePerNext, ForcePerLast;
};

// 1 / (1 + rate h) for the deflection at slip speed `w`, where rate = scale * s / curve(s)
// and s = |w| / reference speed: written as one division, free of 0 / 0 at zero slip and
// of infinities where the curve is 0. Below the extremum slip on every lane (the usual case)
// only the rising branch is worked out: the same arithmetic, one select and the smooth step
// fewer on the sub-steps' critical path.
inline F4 Keep(const Lanes& l, F4 w) {
    const F4 s = Abs(w) * l.InverseSpeed;
    const I4 rising = s <= l.ExtremumSlip;
    if (!Any(~rising)) {
        const F4 value = l.ExtremumValue * (2.f - s * l.InverseExtremumSlip);
        return value / (value + l.RateAtExtremum);
    }
    const F4 u = Min(Max((s - l.ExtremumSlip) * l.InverseSlipSpan, Splat(0.f)), Splat(1.f));
    const F4 value = rising ? l.ExtremumValue * (2.f - s * l.InverseExtremumSlip)
                            : l.ExtremumValue + l.ValueSpan * u * u * (3.f - 2.f * u);
    const F4 slip = rising ? l.ExtremumSlip : s;
    return value / (value + l.RateH * slip);
}

} // namespace

void WheelSpinBatch::Reset() {
    Count = 0;
    for (int k = 0; k < Width; ++k) {
        Omega[k] = Deflection[k] = GroundSpeed[k] = Motor[k] = Brake[k] = Damping[k] = 0;
        Radius[k] = SpinGain[k] = MaxOmega[k] = H[k] = InverseSpeed[k] = 1;
        Sigma0[k] = Sigma1[k] = LateralShare2[k] = RateScale[k] = ValueSpan[k] = 0;
        InverseMaxForce[k] = ExtremumSlip[k] = InverseExtremumSlip[k] = ExtremumValue[k] = InverseSlipSpan[k] = 1;
        Steps[k] = 0;
        ForceSum[k] = ScaleSum[k] = 0;
    }
}

int WheelSpinBatch::Add(const WheelFrictionCurve& curve) {
    const int lane = Count++;
    ExtremumSlip[lane] = curve.ExtremumSlip;
    InverseExtremumSlip[lane] = 1.f / curve.ExtremumSlip;
    ExtremumValue[lane] = curve.ExtremumValue;
    ValueSpan[lane] = curve.AsymptoteValue - curve.ExtremumValue;
    InverseSlipSpan[lane] = 1.f / (curve.AsymptoteSlip - curve.ExtremumSlip);
    ForceSum[lane] = ScaleSum[lane] = 0;
    return lane;
}

void WheelSpinBatch::Run() {
    // A batch of four wheels or fewer (a lone car) needs only the first vector.
    if (Count <= 4) Advance<1>();
    else Advance<Width / 4>();
}

template <int Vectors>
void WheelSpinBatch::Advance() {
    // The vectors advance together, so that their dependency chains overlap.
    Lanes l[Vectors];
    F4 omega[Vectors], z[Vectors], forceSum[Vectors], scaleSum[Vectors], keep[Vectors], scale[Vectors],
        couplingBase[Vectors];
    I4 steps[Vectors];
    const F4 one = Splat(1.f);
    int longest = 0;
    for (int k = 0; k < 4 * Vectors; ++k) {
        if (k >= Count) Steps[k] = 0;
        longest = std::max(longest, Steps[k]);
    }
    for (int v = 0; v < Vectors; ++v) {
        const int o = 4 * v;
        l[v].GroundSpeed = Load(GroundSpeed + o);
        l[v].Radius = Load(Radius + o);
        l[v].SpinGain = Load(SpinGain + o);
        l[v].Motor = Load(Motor + o);
        l[v].Brake = Load(Brake + o);
        l[v].Damping = Load(Damping + o);
        l[v].MaxOmega = Load(MaxOmega + o);
        l[v].Sigma0 = Load(Sigma0 + o);
        l[v].Sigma1 = Load(Sigma1 + o);
        l[v].InverseMaxForce = Load(InverseMaxForce + o);
        l[v].LateralShare2 = Load(LateralShare2 + o);
        l[v].RateScale = Load(RateScale + o);
        l[v].InverseSpeed = Load(InverseSpeed + o);
        l[v].ExtremumSlip = Load(ExtremumSlip + o);
        l[v].InverseExtremumSlip = Load(InverseExtremumSlip + o);
        l[v].ExtremumValue = Load(ExtremumValue + o);
        l[v].ValueSpan = Load(ValueSpan + o);
        l[v].InverseSlipSpan = Load(InverseSlipSpan + o);
        l[v].H = Load(H + o);
        l[v].InverseH = 1.f / l[v].H;
        l[v].RateH = l[v].RateScale * l[v].H;
        l[v].RateAtExtremum = l[v].RateH * l[v].ExtremumSlip;
        l[v].ForcePerLast = l[v].Sigma1 * l[v].InverseH;
        l[v].ForcePerNext = l[v].Sigma0 + l[v].ForcePerLast;
        for (int k = 0; k < 4; ++k) steps[v][k] = Steps[o + k];
        // d(force)/d(omega) * radius per unit of keep and ellipse scale.
        couplingBase[v] = (l[v].Sigma0 * l[v].H + l[v].Sigma1) * l[v].Radius * l[v].Radius;
        omega[v] = Load(Omega + o);
        z[v] = Load(Deflection + o);
        forceSum[v] = Load(ForceSum + o);
        scaleSum[v] = Load(ScaleSum + o);
        keep[v] = Keep(l[v], omega[v] * l[v].Radius - l[v].GroundSpeed);
        // The friction ellipse's scale of the last sub-step sizes the next one's implicit step.
        const F4 share = l[v].Sigma0 * z[v] * l[v].InverseMaxForce;
        scale[v] = InverseRoot(Max(share * share + l[v].LateralShare2, one));
    }
    // Every lane runs every sub-step; a lane past its count (or unused) keeps its values.
    F4 lastForce[Vectors], lastScale[Vectors];
    int ran = longest;
    for (int i = 0; i < longest; ++i) {
        I4 moving = I4{0, 0, 0, 0};
        for (int v = 0; v < Vectors; ++v) {
            const Lanes& c = l[v];
            const I4 active = I4{i, i, i, i} < steps[v];
            // Trial with the spin unchanged, to size the implicit step.
            const F4 slipNow = omega[v] * c.Radius - c.GroundSpeed;
            const F4 trialZ = (z[v] + c.H * slipNow) * keep[v];
            // The force of a deflection z' after z: sigma0 z' + sigma1 (z' - z) / h.
            const F4 trial = c.ForcePerNext * trialZ - c.ForcePerLast * z[v];
            const F4 inverseDenominator = one / (one + c.SpinGain * (c.Damping + scale[v] * couplingBase[v] * keep[v]));
            // The tyre's pull on the spin per newton is known before the trial force, so the
            // trial force and the denominator meet in one multiply.
            const F4 pull = c.SpinGain * c.Radius * scale[v];
            const F4 free = omega[v] + (c.SpinGain * (c.Motor - c.Damping * omega[v]) - pull * trial) * inverseDenominator;
            const F4 hold = c.SpinGain * c.Brake * inverseDenominator;
            F4 next = free > hold ? free - hold : (free < -hold ? free + hold : Splat(0.f));
            next = Min(Max(next, -c.MaxOmega), c.MaxOmega);
            // The deflection relaxes at the rate of the new slip (implicit, so a wheel that
            // locks up or spins up at once does not overshoot).
            const F4 slipSpeed = next * c.Radius - c.GroundSpeed;
            const F4 nextKeep = Keep(c, slipSpeed);
            const F4 nextZ = (z[v] + c.H * slipSpeed) * nextKeep;
            const F4 force = c.ForcePerNext * nextZ - c.ForcePerLast * z[v];
            const F4 share = force * c.InverseMaxForce;
            const F4 used = share * share + c.LateralShare2;
            // Mostly inside the ellipse: skip the root then (it sits on the loop's critical path).
            scale[v] = Any(used > one) ? InverseRoot(Max(used, one)) : one;
            // Settled: spin and deflection both unchanged to a part in a million.
            moving |= active & ((Abs(next - omega[v]) > Splat(1e-6f) * Abs(next) + Splat(1e-6f)) |
                                (Abs(nextZ - z[v]) > Splat(1e-6f) * Abs(nextZ) + Splat(1e-9f)));
            omega[v] = active ? next : omega[v];
            z[v] = active ? nextZ : z[v];
            keep[v] = active ? nextKeep : keep[v];
            lastForce[v] = force * scale[v];
            lastScale[v] = scale[v];
            forceSum[v] += active ? lastForce[v] : Splat(0.f);
            scaleSum[v] += active ? lastScale[v] : Splat(0.f);
        }
        if (StopWhenSettled && !Any(moving) && i + 1 < longest) {
            // Every remaining sub-step of each lane would repeat this one.
            for (int v = 0; v < Vectors; ++v) {
                F4 remaining;
                for (int k = 0; k < 4; ++k) remaining[k] = static_cast<float>(std::max(steps[v][k] - (i + 1), 0));
                forceSum[v] += lastForce[v] * remaining;
                scaleSum[v] += lastScale[v] * remaining;
            }
            ran = i + 1;
            break;
        }
    }
    LastSubsteps = ran;
    for (int v = 0; v < Vectors; ++v) {
        Store(Omega + 4 * v, omega[v]);
        Store(Deflection + 4 * v, z[v]);
        Store(ForceSum + 4 * v, forceSum[v]);
        Store(ScaleSum + 4 * v, scaleSum[v]);
    }
}

} // namespace engine
