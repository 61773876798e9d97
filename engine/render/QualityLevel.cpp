/*
 * Checks a loaded quality level field by field, each against its own range, and replaces a value
 * outside it with the nearest limit.
 */
#include "engine/render/QualityLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

// Clamps `value` into [low, high], with one error line when it was outside (or not a number).
template <class T>
void Range(LoadCheck& check, std::string_view field, T& value, T low, T high) {
    const bool inside = value >= low && value <= high; // false for NaN
    // A NaN fails the comparison with high as well, so it becomes low: a RenderScale of NaN turns
    // into 0.25, while 3 turns into 1.
    const T safe = inside ? value : (value > high ? high : low);
    if (check.Refuse(!inside, field,
                     math::FormatGeneral(static_cast<float>(value)) + " is outside " +
                         math::FormatGeneral(static_cast<float>(low)) + ".." + math::FormatGeneral(static_cast<float>(high)) +
                         "; using " + math::FormatGeneral(static_cast<float>(safe)))) {
        value = safe;
    }
}

} // namespace

void QualityLevel::CheckLoaded(LoadCheck& check) {
    // 0 switches the shadow off and lies below the range, so it bypasses the check; clamped, it
    // would become 64.
    if (ShadowResolution != 0) Range(check, "ShadowResolution", ShadowResolution, 64, 4096);
    Range(check, "ShadowDistance", ShadowDistance, 1.f, 1000.f);
    Range(check, "ParticleShare", ParticleShare, 0.f, 1.f);
    Range(check, "RenderScale", RenderScale, 0.25f, 1.f);
    Range(check, "ShadowFilter", ShadowFilter, 1, 16);
    Range(check, "MsaaSamples", MsaaSamples, 0, 8);
    Range(check, "LodPixelError", LodPixelError, 0.f, 16.f);
    if (ReflectionSize != 0) Range(check, "ReflectionSize", ReflectionSize, 8, 512);
}

} // namespace engine
