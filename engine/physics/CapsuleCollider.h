#pragma once
// A capsule around Center (local space) along one local axis: Height is the full length tip
// to tip, never less than the diameter.
#include <utility>

#include "engine/data/FieldCodec.h"
#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

template <>
inline const EnumTable<CapsuleDirection> EnumNames<CapsuleDirection>{
    {CapsuleDirection::X, "X"}, {CapsuleDirection::Y, "Y"}, {CapsuleDirection::Z, "Z"}};

class CapsuleCollider : public Collider {
public:
    ShapeKind Kind() const override { return ShapeKind::Capsule; }

    const Vector3& Center() const { return _Center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _Radius; } // m
    void SetRadius(float radius);
    float Height() const { return _Height; } // m, tip to tip
    void SetHeight(float height);
    CapsuleDirection Direction() const { return _Direction; }
    void SetDirection(CapsuleDirection direction);

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("Center", &CapsuleCollider::_Center);
        type.Field("Radius", &CapsuleCollider::_Radius, rules::Magnitude);
        type.Field("Height", &CapsuleCollider::_Height, rules::Magnitude);
        type.Field("Direction", &CapsuleCollider::_Direction);
    }

private:
    Vector3 _Center{0.f};
    float _Radius = 0.5f;
    float _Height = 2.f;
    CapsuleDirection _Direction = CapsuleDirection::Y;
};

} // namespace engine
