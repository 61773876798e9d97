#pragma once
// What a value must be, said once for both ways in: the setter that takes it from code and
// the loader that reads it from a file (TypeBuilder::Field with a rule). A value one refuses
// the other refuses too, in the same words; the loader's line is
// "<file>: <JSON pointer>: <value> <requirement>; keeping <value before>".
#include <cmath>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace engine {

template <class T>
struct ValueRule {
    bool (*Accepts)(const T& value) = nullptr;
    std::string_view Requirement; // completes "<value> ...", e.g. "must be finite and 0 or more"
    // What an accepted value is stored as (a size by its magnitude), or null to store it as is.
    T (*Normalize)(const T& value) = nullptr;

    T Normalized(const T& value) const { return Normalize != nullptr ? Normalize(value) : value; }
};

namespace rules {

inline constexpr ValueRule<float> NonNegative{[](const float& value) { return std::isfinite(value) && value >= 0; },
                                              "must be finite and 0 or more"};
// Sizes: any finite number, a negative one counting as its magnitude.
inline constexpr ValueRule<float> Magnitude{[](const float& value) { return std::isfinite(value); }, "must be finite",
                                            [](const float& value) { return std::abs(value); }};
inline constexpr ValueRule<glm::vec3> MagnitudeVector{
    [](const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); },
    "must be finite in every axis",
    [](const glm::vec3& v) { return glm::vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }};

} // namespace rules

// A value as error lines show it: "%.7g", and vectors as "[x, y, z]".
std::string DescribeValue(float value);
std::string DescribeValue(const glm::vec3& value);

// Logs "<kind>'<object>': <what> <value> <requirement>; unchanged" (kind "Rigidbody " or
// "Joint on ").
void LogRefusal(std::string_view kind, std::string_view object, std::string_view what, std::string_view value,
                std::string_view requirement);

// For setters: when `rule` refuses `value`, logs its line and returns true, so the setter
// leaves its field as it was. Nothing is built for an accepted value (setters run per frame).
template <class T>
bool RefuseValue(const ValueRule<T>& rule, const T& value, std::string_view kind, std::string_view object,
                 std::string_view what) {
    if (rule.Accepts(value)) return false;
    LogRefusal(kind, object, what, DescribeValue(value), rule.Requirement);
    return true;
}

} // namespace engine
