/*
 * Scalar, vector, colour and rotation helpers. Angles are in degrees at the interface and in
 * radians inside. Inputs that would lead to a division by zero, such as equal bounds or a zero
 * axis, are caught first and get a fixed result. The clamped interpolations limit t and then share
 * the formula of their unclamped forms, and several rotation functions compute in double and round
 * to float only at the end.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {
namespace {
// Double versions for the rotation code; the float constants would bring their rounding error into
// results computed in double.
constexpr double DoublePi = 3.14159265358979323846;
constexpr double DoubleDeg2Rad = DoublePi / 180.0;
constexpr double DoubleRad2Deg = 180.0 / DoublePi;

// Wraps degrees into [0, 360) and converts to float without ever producing 360 or -0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330.
    if (wrapped < 0) {
        wrapped += 360.0;
    }
    // Adding 0.0f turns -0 into +0. A tiny negative angle such as -1e-12 becomes just under 360 in
    // double and rounds to 360 in float, which the next line folds to 0.
    float result = static_cast<float>(wrapped) + 0.0f;
    return result >= 360.0f ? 0.0f : result;
}
} // namespace

// ---- Scalars -------------------------------------------------------------------------------

float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }

// NaN fails both comparisons in Clamp and so comes back as NaN.
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// Extrapolates outside 0..1: from 10 to 20 with t = 1.5 gives 25.
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Works for descending ranges too: a = 10, b = 0, value = 7.5 gives -2.5 / -10 = 0.25. Equal
// bounds return 0 instead of dividing by zero.
float InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    return Clamp01((value - a) / (b - a));
}

// Returns target itself once it is within reach, so repeated calls settle there without
// overshooting. A negative maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if (std::fabs(delta) <= maxDelta) {
        return target;
    }
    return current + Sign(delta) * maxDelta;
}

// Unlike fmod, floor makes negative input wrap upwards: t = -30 with length 360 gives -30 + 360 =
// 330. A zero, negative or NaN length gives 0.
float Repeat(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    const float wrapped = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair below zero) for tiny negative t.
    if (wrapped >= length || wrapped < 0.0f) {
        return 0.0f;
    }
    return wrapped;
}

// Shortest signed turn, in (-180, 180]. From 350 to 10 the difference -340 wraps to 20; from 10 to
// 350 it wraps to 340 and becomes -20.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude: near 1000 it is about 0.001. The small floor
    // keeps it above zero, because the strict comparison below would otherwise call 0 and 0
    // different.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

// Zero counts as positive, so the result is never 0.
float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

int RoundHalfToEven(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Explicit tie handling so the result does not depend on the current FPU rounding mode.
    const double v = value;
    const double below = std::floor(v);
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which
    // is odd, so the result is -2.
    const double fraction = v - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        rounded = below + 1.0;
    }
    // Saturates, since converting an out-of-range double to int is undefined. The comparison is in
    // double because float cannot hold INT_MAX exactly.
    if (rounded <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (rounded >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(rounded);
}

std::string FormatGeneral(float value) {
    // to_chars always formats as the "C" locale does, unlike printf.
    char buffer[32];
    // Seven significant digits without trailing zeros: 0.1f gives "0.1" and 10000000 gives
    // "1e+07".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 7);
    return std::string(buffer, result.ptr);
}

// ---- Vectors -------------------------------------------------------------------------------

float Angle(const Vector3& a, const Vector3& b) {
    // atan2 keeps precision for nearly parallel vectors, where acos(dot) does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * Rad2Deg;
}

// Only the direction of axis matters, not its length. When the dot product is zero, as for
// parallel vectors, the angle stays positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

float SignedAngle2D(const Vector2& from, const Vector2& to) {
    const float cross = from.x * to.y - from.y * to.x;
    const float angle = std::atan2(cross, glm::dot(from, to)) * Rad2Deg;
    // atan2 can return -180 for opposite vectors when the cross product is -0; folding it keeps
    // the range at (-180, 180].
    return angle <= -180.0f ? 180.0f : angle;
}

// The normal need not be unit length, because the division by its squared length makes up for it:
// (1, 2, 0) on normal (0, 2, 0) gives (1, 0, 0). A normal too short to divide by leaves the vector
// unchanged.
Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    const float normalSquared = glm::dot(planeNormal, planeNormal);
    if (normalSquared < std::numeric_limits<float>::min()) {
        return vector;
    }
    return vector - planeNormal * (glm::dot(vector, planeNormal) / normalSquared);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 difference = target - current;
    const float distance = glm::length(difference);
    // The zero test matters when maxDistanceDelta is negative: the first test then fails even at
    // the target, and the division below would be by zero.
    if (distance <= maxDistanceDelta || distance == 0.0f) {
        return target;
    }
    return current + difference * (maxDistanceDelta / distance);
}

// A negative maxLength acts as 0. The zero vector passes the squared comparison, so the division
// is reached only with a positive length: (3, 4, 0) limited to 2 gives (1.2, 1.6, 0).
Vector3 ClampMagnitude(const Vector3& vector, float maxLength) {
    maxLength = std::max(maxLength, 0.0f);
    const float lengthSquared = glm::dot(vector, vector);
    if (lengthSquared <= maxLength * maxLength) {
        return vector;
    }
    return vector * (maxLength / std::sqrt(lengthSquared));
}

// ---- Rotations -----------------------------------------------------------------------------

Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float length = glm::length(axis);
    // Written as a negation so that a NaN length also gives the identity.
    if (!(length > 0.0f)) {
        return Identity();
    }
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

Quaternion Euler(const Vector3& degrees) {
    // Built in double so EulerAngles round trips are limited only by the float inputs.
    const glm::dquat yaw = glm::angleAxis(degrees.y * DoubleDeg2Rad, glm::dvec3(0, 1, 0));
    const glm::dquat pitch = glm::angleAxis(degrees.x * DoubleDeg2Rad, glm::dvec3(1, 0, 0));
    const glm::dquat roll = glm::angleAxis(degrees.z * DoubleDeg2Rad, glm::dvec3(0, 0, 1));
    // The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
    // EulerAngles relies on this order.
    return Quaternion(glm::normalize(yaw * pitch * roll));
}

Vector3 EulerAngles(const Quaternion& rotation) {
    glm::dquat q(rotation);
    const double norm = glm::length(q);
    if (!(norm > 0.0)) {
        return Vector3(0.0f);
    }
    // The matrix formulas below hold only for a unit quaternion.
    q /= norm;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // Entries m<row><column> of the rotation matrix; for R = Ry * Rx * Rz:
    // m12 = -sin(pitch), (m02, m22) = cos(pitch) * (sin, cos)(yaw),
    // (m10, m11) = cos(pitch) * (sin, cos)(roll).
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m01 = 2.0 * (x * y - w * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    const double sinPitch = -m12;
    // Each of the two pairs has squares summing to cos(pitch)^2, so half the total averages them.
    // The root is never negative, which keeps pitch within -90..90 before wrapping; -30 is
    // returned as 330.
    const double cosPitch = std::sqrt(0.5 * (m02 * m02 + m22 * m22 + m10 * m10 + m11 * m11));
    // atan2 rather than asin: asin loses half the digits near +-90 degrees.
    const double pitch = std::atan2(sinPitch, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > 1e-7) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: only yaw - roll (pitch +90) or yaw + roll (pitch -90) is defined; put it
        // all in yaw. The neglected terms are of order cos(pitch)^2.
        yaw = sinPitch > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    return Vector3(WrapDegrees(pitch * DoubleRad2Deg), WrapDegrees(yaw * DoubleRad2Deg),
                   WrapDegrees(roll * DoubleRad2Deg));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float forwardLength = glm::length(forward);
    // A direction too short, infinite or NaN cannot be normalised, so it gives the identity.
    if (!(forwardLength > 1e-6f) || !std::isfinite(forwardLength)) {
        return Identity();
    }
    const Vector3 f = forward / forwardLength;
    const Vector3 r = glm::cross(up, f);
    const float rightLength = glm::length(r);
    if (!(rightLength > 1e-6f)) {
        // Up is parallel to forward (or zero): any roll is valid, so take the smallest turn.
        return FromToRotation(Vector3(0, 0, 1), f);
    }
    const Vector3 right = r / rightLength;
    // The given up need not be perpendicular to forward, so it is recomputed. The matrix columns
    // are the images of X, Y and Z and must be orthonormal for quat_cast.
    const Vector3 realUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const double fromLength = glm::length(glm::dvec3(from));
    const double toLength = glm::length(glm::dvec3(to));
    if (!(fromLength > 0.0) || !(toLength > 0.0)) {
        return Identity();
    }
    const glm::dvec3 a = glm::dvec3(from) / fromLength;
    const glm::dvec3 b = glm::dvec3(to) / toLength;
    const double cosine = glm::dot(a, b);
    // At a half turn both 1 + cosine and the cross product vanish, leaving nothing for the formula
    // at the end to normalise.
    if (cosine < -1.0 + 1e-12) {
        // Opposite directions: any axis perpendicular to `from` gives a half turn.
        glm::dvec3 axis = glm::cross(glm::dvec3(1, 0, 0), a);
        // When `from` lies along X the first cross product is almost zero, so Y is used instead.
        if (glm::dot(axis, axis) < 1e-6) {
            axis = glm::cross(glm::dvec3(0, 1, 0), a);
        }
        return Quaternion(glm::angleAxis(DoublePi, glm::normalize(axis)));
    }
    // Half-way quaternion (1 + cos, sin * axis) normalised: exact and cheap away from -1.
    const glm::dvec3 c = glm::cross(a, b);
    // For a 90 degree turn this is 1 and a unit axis, normalised to 0.707 each: the cosine and
    // sine of 45 degrees, the half angle a quaternion stores.
    return Quaternion(glm::normalize(glm::dquat(1.0 + cosine, c.x, c.y, c.z)));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion end = b;
    float cosine = glm::dot(a, b);
    // q and -q are the same rotation; flipping one end takes the shorter arc.
    if (cosine < 0.0f) {
        end = -end;
        cosine = -cosine;
    }
    // Also catches a cosine that rounding pushed slightly above 1, for which acos would return
    // NaN.
    if (cosine > 0.9995f) {
        // Nearly equal: sin(theta) is too small to divide by, and a straight lerp is exact enough.
        return glm::normalize(a * (1.0f - t) + end * t);
    }
    const float theta = std::acos(cosine);
    const float sinTheta = std::sin(theta);
    const float weightA = std::sin((1.0f - t) * theta) / sinTheta;
    const float weightB = std::sin(t * theta) / sinTheta;
    return glm::normalize(a * weightA + end * weightB);
}

// Blends the components and renormalises, which avoids trigonometry but does not turn at constant
// speed as Slerp does.
Quaternion NlerpComponentwise(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    const Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    const Quaternion blended(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
                             a.z + (end.z - a.z) * t);
    const float length = glm::length(blended);
    if (!(length > 0.0f)) {
        return Identity();
    }
    return blended / length;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Tested first because the angle is the divisor below.
    if (angle == 0.0f) {
        return to;
    }
    if (!(maxDegrees > 0.0f)) {
        return from;
    }
    // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 stops it from turning past
    // `to`.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const glm::dquat qa = glm::normalize(glm::dquat(a));
    const glm::dquat qb = glm::normalize(glm::dquat(b));
    const glm::dquat relative = glm::conjugate(qa) * qb;
    const double sinHalf = glm::length(glm::dvec3(relative.x, relative.y, relative.z));
    // Doubled because the quaternion holds half the angle. Taking |w| treats q and -q alike, so
    // the result lies in 0..180.
    return static_cast<float>(2.0 * std::atan2(sinHalf, std::fabs(relative.w)) * DoubleRad2Deg);
}

Quaternion Inverse(const Quaternion& rotation) { return glm::inverse(rotation); }

// Local forward is +Z, the axis LookRotation turns onto its forward argument.
Vector3 Forward(const Quaternion& rotation) { return rotation * Vector3(0, 0, 1); }

Vector3 Right(const Quaternion& rotation) { return rotation * Vector3(1, 0, 0); }

Vector3 Up(const Quaternion& rotation) { return rotation * Vector3(0, 1, 0); }

} // namespace math
} // namespace engine
