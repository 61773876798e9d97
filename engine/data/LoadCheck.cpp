/*
 * Tests loaded numbers against a rule and swaps in the caller's safe value when one fails. Both
 * range checks go through Refuse, which only reports and leaves the writing to its caller.
 */
#include "engine/data/LoadCheck.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {
std::string Using(float value, const char* rule, float safe) {
    return math::FormatGeneral(value) + " " + rule + "; using " + math::FormatGeneral(safe);
}
} // namespace

bool LoadCheck::Refuse(bool bad, std::string_view field, std::string_view what) {
    if (!bad) return false;
    const std::string path = _Context.Path();
    // Path() is "/" at the document root; dropping it gives "/Mass" rather than "//Mass".
    _Context.ErrorAt((path == "/" ? "" : path) + "/" + std::string(field), what);
    return true;
}

void LoadCheck::Positive(std::string_view field, float& value, float safe) {
    // The passing test is negated as a whole, so NaN and infinity are refused along with zero and
    // negatives.
    if (Refuse(!(std::isfinite(value) && value > 0), field, Using(value, "must be above 0", safe))) value = safe;
}

void LoadCheck::NonNegative(std::string_view field, float& value, float safe) {
    if (Refuse(!(std::isfinite(value) && value >= 0), field, Using(value, "must be 0 or more", safe))) value = safe;
}

} // namespace engine
