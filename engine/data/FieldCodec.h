#pragma once
// How each designer-field kind reads from and writes to JSON. A codec that meets a value of
// the wrong kind reports it through the LoadContext and leaves the field at its default.
//
//   numbers          1.5, or "inf" / "-inf" for infinities; numbers beyond the field's range
//                    (a float's is about 3.4e38) are refused
//   ...              every number inside a vector, colour, rotation or curve must be finite
//   bool, string     true, "text"
//   enums            by name ("KM"), or by number
//   Vector2/3, Color [x, y] / [x, y, z] / [r, g, b] or [r, g, b, a]
//   rotations        [x, y, z] Euler degrees (roll Z, pitch X, yaw Y), or [x, y, z, w]
//   curves           {"keys": [[time, value, inTangent, outTangent], ...]}
//   layer masks      a number (bits) or a list of layer indices [0, 8]
//   lists            [ ... ]
//   records          { "Field": value, ... } for types with a static Reflect
//   references       "#Body/Wheel:WheelCollider" inside the same file, or a content path
//                    ("prefabs/Car", "settings/GameSettings", "prefabs/Car#Body") for assets
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/AnimationCurve.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/LoadContext.h"

namespace engine {

class Component;
class SceneObject;
class Transform;

// Names of an enum's values: specialise for every enum used in designer data, e.g.
//   template <> inline const EnumTable<MeasurementSystem> EnumNames<MeasurementSystem>{
//       {MeasurementSystem::KM, "KM"}, {MeasurementSystem::Mile, "Mile"}};
template <class E>
using EnumTable = std::vector<std::pair<E, std::string_view>>;
template <class E>
inline const EnumTable<E> EnumNames{};

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
std::string KindOf(const Json& value);
// A number for a field of at most `largest` magnitude (a float's by default): a bigger one
// (1e39 for a float) is refused rather than silently becoming infinity. The words "inf" / "-inf" give infinity where `infinityAllowed`.
bool ReadFloat(const Json& value, double& out, LoadContext& context,
               double largest = std::numeric_limits<float>::max(), bool infinityAllowed = true);
Json WriteFloat(double value);
bool ReadInteger(const Json& value, long long& out, long long min, long long max, LoadContext& context);
bool ReadFloats(const Json& value, float* out, std::size_t minCount, std::size_t maxCount, LoadContext& context,
                std::size_t* count = nullptr);

// Reference plumbing shared by every Ref<T>: resolves text to an object now (assets,
// prefabs, externals) or queues it (in-file paths); writes an object back as text.
using ReferenceAssign = std::function<bool(Object*)>;
void ReadReference(const Json& value, ReferenceAssign assign, LoadContext& context);
Json WriteReference(const Object* target, SaveContext& context);
SceneObject* ObjectOf(Object* target);
} // namespace detail

template <>
struct FieldCodec<bool> {
    static void Load(const Json& value, bool& out, LoadContext& context) {
        if (value.is_boolean()) out = value.get<bool>();
        else context.Error("expected true or false, got " + detail::KindOf(value));
    }
    static Json Save(bool value, SaveContext&) { return value; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Load(const Json& value, T& out, LoadContext& context) {
        double number = 0;
        if (detail::ReadFloat(value, number, context, static_cast<double>(std::numeric_limits<T>::max()))) {
            out = static_cast<T>(number);
        }
    }
    static Json Save(T value, SaveContext&) { return detail::WriteFloat(static_cast<double>(value)); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Load(const Json& value, T& out, LoadContext& context) {
        long long number = 0;
        if (detail::ReadInteger(value, number, static_cast<long long>(std::numeric_limits<T>::min()),
                                static_cast<long long>(std::numeric_limits<T>::max()), context)) {
            out = static_cast<T>(number);
        }
    }
    static Json Save(T value, SaveContext&) { return static_cast<long long>(value); }
};

template <>
struct FieldCodec<std::string> {
    static void Load(const Json& value, std::string& out, LoadContext& context) {
        if (value.is_string()) out = value.get<std::string>();
        else context.Error("expected a string, got " + detail::KindOf(value));
    }
    static Json Save(const std::string& value, SaveContext&) { return value; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(const Json& value, E& out, LoadContext& context) {
        const auto& names = EnumNames<E>;
        if (value.is_string()) {
            const auto text = value.get<std::string>();
            for (const auto& [enumerator, name] : names) {
                if (name == text) {
                    out = enumerator;
                    return;
                }
            }
            std::string valid;
            for (const auto& entry : names) valid += (valid.empty() ? "" : ", ") + std::string(entry.second);
            context.Error("unknown value '" + text + "' (expected one of: " + valid + ")");
            return;
        }
        long long number = 0;
        if (!value.is_number_integer()) {
            context.Error("expected an enum name, got " + detail::KindOf(value));
            return;
        }
        number = value.get<long long>();
        for (const auto& entry : names) {
            if (static_cast<long long>(entry.first) == number) {
                out = entry.first;
                return;
            }
        }
        if (names.empty()) out = static_cast<E>(number);
        else context.Error("enum value " + std::to_string(number) + " is not defined");
    }
    static Json Save(E value, SaveContext&) {
        for (const auto& [enumerator, name] : EnumNames<E>) {
            if (enumerator == value) return std::string(name);
        }
        return static_cast<long long>(value);
    }
};

template <>
struct FieldCodec<glm::vec2> {
    static void Load(const Json& value, glm::vec2& out, LoadContext& context) {
        float v[2];
        if (detail::ReadFloats(value, v, 2, 2, context)) out = {v[0], v[1]};
    }
    static Json Save(const glm::vec2& v, SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<glm::vec3> {
    static void Load(const Json& value, glm::vec3& out, LoadContext& context) {
        float v[3];
        if (detail::ReadFloats(value, v, 3, 3, context)) out = {v[0], v[1], v[2]};
    }
    static Json Save(const glm::vec3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<glm::vec4> {
    static void Load(const Json& value, glm::vec4& out, LoadContext& context) {
        float v[4];
        if (detail::ReadFloats(value, v, 4, 4, context)) out = {v[0], v[1], v[2], v[3]};
    }
    static Json Save(const glm::vec4& v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Color> {
    static void Load(const Json& value, Color& out, LoadContext& context) {
        float v[4] = {1, 1, 1, 1};
        if (detail::ReadFloats(value, v, 3, 4, context)) out = Color{v[0], v[1], v[2], v[3]};
    }
    static Json Save(const Color& c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct FieldCodec<glm::quat> {
    static void Load(const Json& value, glm::quat& out, LoadContext& context) {
        float v[4] = {0, 0, 0, 1};
        std::size_t count = 0;
        if (!detail::ReadFloats(value, v, 3, 4, context, &count)) return;
        if (count == 3) {
            out = math::Euler({v[0], v[1], v[2]});
            return;
        }
        const glm::quat q(v[3], v[0], v[1], v[2]);
        if (glm::length(q) < 1e-6f) context.Error("a rotation quaternion must not be zero");
        else out = glm::normalize(q);
    }
    // Quaternions are written whole so that a clone keeps the rotation bit for bit.
    static Json Save(const glm::quat& q, SaveContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};

template <>
struct FieldCodec<AnimationCurve> {
    static void Load(const Json& value, AnimationCurve& out, LoadContext& context);
    static Json Save(const AnimationCurve& curve, SaveContext& context);
};

template <>
struct FieldCodec<LayerMask> {
    static void Load(const Json& value, LayerMask& out, LoadContext& context);
    static Json Save(const LayerMask& mask, SaveContext&) { return mask.Bits; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Load(const Json& value, std::vector<T>& out, LoadContext& context) {
        if (!value.is_array()) {
            context.Error("expected a list, got " + detail::KindOf(value));
            return;
        }
        // Sized first and filled in place: queued references point into the elements.
        out.clear();
        out.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            JsonStep step(context, i);
            FieldCodec<T>::Load(value[i], out[i], context);
        }
    }
    static Json Save(const std::vector<T>& values, SaveContext& context) {
        Json array = Json::array();
        for (const auto& element : values) array.push_back(FieldCodec<T>::Save(element, context));
        return array;
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void Load(const Json& value, Ref<T>& out, LoadContext& context) {
        Ref<T>* target = &out;
        detail::ReadReference(value, [target](Object* object) {
            if (object == nullptr) {
                target->Reset();
                return true;
            }
            T* typed = Cast(object);
            if (typed == nullptr) return false;
            *target = Ref<T>(typed);
            return true;
        }, context);
    }
    static Json Save(const Ref<T>& value, SaveContext& context) {
        T* target = value.Get();
        if (target == nullptr) return nullptr;
        if constexpr (std::is_same_v<T, Transform>) {
            return detail::WriteReference(&target->GetObject(), context);
        } else {
            return detail::WriteReference(dynamic_cast<const Object*>(target), context);
        }
    }

    // Scene objects, transforms and components convert into each other the way a designer
    // expects: a path to an object fills a component field with that object's first match.
    static T* Cast(Object* object) {
        if constexpr (std::is_same_v<T, Transform>) {
            SceneObject* owner = detail::ObjectOf(object);
            return owner ? &owner->GetTransform() : nullptr;
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::ObjectOf(object);
        } else {
            if (T* direct = dynamic_cast<T*>(object)) return direct;
            if (auto* owner = dynamic_cast<SceneObject*>(object)) return owner->template GetComponent<T>();
            return nullptr;
        }
    }
};

} // namespace engine

// Record fields (types with a Reflect) are handled in TypeRegistry.h.
#include "engine/data/TypeRegistry.h"
