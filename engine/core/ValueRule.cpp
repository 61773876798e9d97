/*
 * Builds the error text for refused values: DescribeValue renders a float or vector through
 * math::FormatGeneral, and LogRefusal joins the pieces into one Log::Error line.
 */
#include "engine/core/ValueRule.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace engine {

std::string DescribeValue(float value) { return math::FormatGeneral(value); }

std::string DescribeValue(const glm::vec3& value) {
    return "[" + math::FormatGeneral(value.x) + ", " + math::FormatGeneral(value.y) + ", " +
           math::FormatGeneral(value.z) + "]";
}

void LogRefusal(std::string_view kind, std::string_view object, std::string_view what, std::string_view value,
                std::string_view requirement) {
    // Nothing separates kind from the opening quote, so kind must end in its own space.
    Log::Error(std::string(kind) + "'" + std::string(object) + "': " + std::string(what) + " " + std::string(value) + " " +
               std::string(requirement) + "; unchanged");
}

} // namespace engine
