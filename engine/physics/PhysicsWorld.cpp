/*
 * Puts a Bullet-free interface in front of the BulletWorld it owns. Construction applies the
 * project's settings to the new world, and from then on calls are forwarded to it. Layer numbers
 * are the one input checked here, before they reach the collision matrix.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Scene.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/PhysicsSettings.h"

namespace engine {

namespace {
// Accepts 0 to 31; -1 and 32 are both out of range.
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
} // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : _World(std::make_unique<BulletWorld>(scene)) {
    // Without a settings file the new world keeps its own defaults.
    if (const PhysicsSettings* settings = PhysicsSettings::Find()) {
        SetGravity(settings->Gravity);
        // A pair such as 2 and 2 stops a layer from colliding with itself. Pairs with a layer out
        // of range are skipped by SetLayerCollision without a message.
        for (const LayerPair& pair : settings->IgnoredLayerPairs) SetLayerCollision(pair.A, pair.B, false);
    }
}

// Defined here because unique_ptr needs the complete BulletWorld type to delete it, and the header
// only declares that type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Scene& scene) { return scene.Service<PhysicsWorld>(); }

Vector3 PhysicsWorld::Gravity() const { return _World->Gravity(); }
void PhysicsWorld::SetGravity(const Vector3& gravity) { _World->SetGravity(gravity); }

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    // One bad layer is enough to ignore the whole call.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    _World->SetLayerCollision(layerA, layerB, collide);
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    // An invalid layer reads as false, the same answer as for an ignored pair, and never reaches
    // the matrix.
    return ValidLayer(layerA) && ValidLayer(layerB) && _World->LayersCollide(layerA, layerB);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) const {
    return _World->Raycast(origin, direction, maxDistance, mask, triggers);
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                             std::span<RaycastHit> hits, LayerMask mask, QueryTriggers triggers) const {
    return _World->RaycastAll(origin, direction, maxDistance, hits, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                   float maxDistance, LayerMask mask, QueryTriggers triggers) const {
    return _World->SphereCast(origin, radius, direction, maxDistance, mask, triggers);
}

void PhysicsWorld::SyncTransforms() { _World->SyncTransforms(); }

// The scene argument is unused because the world was tied to its scene at construction.
void PhysicsWorld::FixedStep(Scene&, float fixedDeltaTime) { _World->Step(fixedDeltaTime); }

// The event is a member of the owned world, so this reference is valid only as long as this
// object.
Event<float>& PhysicsWorld::BeforeSimulate() { return _World->BeforeSimulate; }

int PhysicsWorld::BodyCount() const { return _World->BodyCount(); }
int PhysicsWorld::AwakeBodyCount() const { return _World->AwakeBodyCount(); }
int PhysicsWorld::ColliderCount() const { return _World->ColliderCount(); }
int PhysicsWorld::JointCount() const { return _World->JointCount(); }
int PhysicsWorld::TouchingPairCount() const { return _World->TouchingPairCount(); }
std::uint64_t PhysicsWorld::StepCount() const { return _World->StepCount(); }
std::uint64_t PhysicsWorld::StateHash() const { return _World->StateHash(); }
std::uint64_t PhysicsWorld::ShapeBuildCount() const { return _World->ShapeBuildCount(); }
// This count and the next come from the dynamics world and describe the last step only, not a
// running total.
int PhysicsWorld::SweptBodyCount() const { return _World->Dynamics().SweptLastStep(); }
int PhysicsWorld::ClampedBodyCount() const { return _World->Dynamics().ClampedLastStep(); }

} // namespace engine
