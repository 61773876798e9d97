#pragma once
// A box, centred at Center in the object's local space, Size along the local axes (both
// scaled by the object's world scale).
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    ShapeKind Kind() const override { return ShapeKind::Box; }

    const Vector3& Center() const { return _Center; }
    void SetCenter(const Vector3& center);
    // Full edge lengths (m); negative components are taken as their magnitude.
    const Vector3& Size() const { return _Size; }
    void SetSize(const Vector3& size);

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("Center", &BoxCollider::_Center);
        type.Field("Size", &BoxCollider::_Size, rules::MagnitudeVector);
    }

private:
    Vector3 _Center{0.f};
    Vector3 _Size{1.f};
};

} // namespace engine
