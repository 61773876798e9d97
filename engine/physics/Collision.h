#pragma once
// What a collision hook receives: the pair as seen from the receiving component.
//
// Conventions, for the component that receives the record:
//   Normal (each contact)  points from Other into ThisCollider;
//   Impulse                the normal impulse Other applied to this side during the step,
//                          so at an impact it points into the receiving body (N s);
//   RelativeVelocity       Other's velocity minus this side's, at the first contact point,
//                          taken before the step resolved the contact (m/s).
// Each side of a pair gets its own, mirrored record. The record is a self-contained value:
// copying it is cheap and keeps every field. The pointers are plain: in an exit caused by a
// destruction the destroyed side is already dead (a Ref to it reads null) but stays readable
// until the end of the frame; do not keep them longer.
#include <array>

#include "engine/core/Math.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class Rigidbody;

struct Collision {
    // Contact points kept per pair; Bullet keeps at most four per touching pair of shapes.
    static constexpr int MaxContacts = 4;

    Collider* Other = nullptr;        // the collider touched
    Rigidbody* OtherBody = nullptr;   // the body Other moves with, or null when it is static
    Collider* ThisCollider = nullptr; // the receiving side's collider (a child collider of a body)
    Vector3 Impulse{0.f};             // N s, this step's total for the pair
    Vector3 RelativeVelocity{0.f};    // m/s

    // Contact points of this step; an exit record has none. No allocation.
    int ContactCount() const { return _ContactCount; }
    // The i-th contact point, 0 <= i < ContactCount(); a default point outside that range.
    ContactPoint GetContact(int index) const {
        return index >= 0 && index < _ContactCount ? _Contacts[static_cast<std::size_t>(index)] : ContactPoint{};
    }

    // For the physics world: appends a point (ignored beyond MaxContacts).
    void AddContact(const ContactPoint& point) {
        if (_ContactCount < MaxContacts) _Contacts[static_cast<std::size_t>(_ContactCount++)] = point;
    }
    void ClearContacts() { _ContactCount = 0; }

private:
    std::array<ContactPoint, MaxContacts> _Contacts{};
    int _ContactCount = 0;
};

} // namespace engine
