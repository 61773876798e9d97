#pragma once
// Engine math: vector and rotation types plus scalar, vector and rotation helpers.
//
// World frame is left-handed: +X right, +Y up, +Z forward. Rotations follow the ordinary
// (glm) formulas, so a positive angle about +Y turns forward (+Z) towards right (+X).
// Every angle at this interface is in degrees. "A followed by B" is the product A * B.
// Euler angles (x = pitch, y = yaw, z = roll) apply roll about Z first, then pitch about X,
// then yaw about Y, all about fixed axes: R = Ry * Rx * Rz.
//
// Scalars
//   Clamp(v, min, max)            v limited to [min, max] (expects min <= max).
//   Clamp01(v)                    v limited to [0, 1].
//   Lerp(a, b, t)                 a + (b - a) * t with t clamped to [0, 1].
//   LerpUnclamped(a, b, t)        a + (b - a) * t for any t.
//   InverseLerp(a, b, v)          t in [0, 1] such that Lerp(a, b, t) == v; 0 when a == b.
//   MoveTowards(cur, target, d)   cur moved towards target by at most d, never past it.
//   Repeat(t, length)             t wrapped into [0, length); 0 when length <= 0.
//   DeltaAngle(cur, target)       shortest signed difference target - cur, in (-180, 180].
//   Approximately(a, b)           |a - b| < max(1e-6 * max(|a|, |b|), 8 * smallest float).
//   Sign(v)                       1 for v >= 0 (zero counts as positive), -1 otherwise.
//   RoundHalfToEven(v)            nearest int, ties to even; saturates; NaN gives 0.
//   FormatGeneral(v)              like printf "%.7g" but always '.' whatever the locale.
//
// Vectors
//   Angle(a, b)                   unsigned angle in [0, 180]; 0 if either is zero.
//   SignedAngle(from, to, axis)   Angle(from, to), negative when cross(from, to) opposes axis.
//   SignedAngle2D(from, to)       angle in (-180, 180], counter-clockwise positive.
//   ProjectOnPlane(v, normal)     v minus its component along normal; v if normal is zero.
//   Lerp / LerpUnclamped(a, b, t) component-wise, same t rules as the scalar versions.
//   MoveTowards(cur, target, d)   cur moved at most distance d towards target.
//   ClampMagnitude(v, maxLength)  v shortened to at most maxLength.
//
// Rotations (unit quaternions)
//   Identity()                    the rotation that does nothing.
//   AngleAxis(degrees, axis)      rotation about axis (normalised here); identity if axis is 0.
//   Euler(degrees)                Ry(y) * Rx(x) * Rz(z).
//   EulerAngles(q)                (x, y, z) each in [0, 360) with Euler(result) == +-q.
//   LookRotation(forward, up)     +Z maps to forward, +Y as close to up as possible;
//                                 identity for zero forward; any valid rotation if parallel.
//   FromToRotation(from, to)      shortest rotation taking direction from onto to.
//   Slerp(a, b, t)                spherical interpolation, shorter path, t clamped to [0, 1].
//   SlerpUnclamped(a, b, t)       as Slerp for any t.
//   NlerpComponentwise(a, b, t)   lerp of the four components (shorter path), normalised.
//   RotateTowards(from, to, d)    from turned at most d degrees towards to (d <= 0: from).
//   Angle(q1, q2)                 angle in [0, 180] of the rotation between q1 and q2.
//   Inverse(q)                    rotation undoing q.
//   Forward / Right / Up(q)       q * (0,0,1), q * (1,0,0), q * (0,1,0).
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

// Linear RGBA colour; the default is opaque white.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    // Component-wise a + (b - a) * t with t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);

    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

// Scalars
float Clamp(float value, float min, float max);
float Clamp01(float value);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);
float Sign(float value);
int RoundHalfToEven(float value);
std::string FormatGeneral(float value);

// Vectors
float Angle(const Vector3& a, const Vector3& b);
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
float SignedAngle2D(const Vector2& from, const Vector2& to);
Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 ClampMagnitude(const Vector3& vector, float maxLength);

// Rotations
Quaternion Identity();
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& rotation);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion NlerpComponentwise(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion Inverse(const Quaternion& rotation);
Vector3 Forward(const Quaternion& rotation);
Vector3 Right(const Quaternion& rotation);
Vector3 Up(const Quaternion& rotation);

} // namespace math
} // namespace engine
