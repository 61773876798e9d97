#pragma once
// A sphere around Center (local space); the radius grows with the largest world-scale axis.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    ShapeKind Kind() const override { return ShapeKind::Sphere; }

    const Vector3& Center() const { return _Center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _Radius; } // m
    void SetRadius(float radius);

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("Center", &SphereCollider::_Center);
        type.Field("Radius", &SphereCollider::_Radius, rules::Magnitude);
    }

private:
    Vector3 _Center{0.f};
    float _Radius = 0.5f;
};

} // namespace engine
