/*
 * Turns collisions into dents and part damage, and later undoes both. OnStart gathers the dentable
 * meshes and the parts and precomputes noise and fall-off; until it has finished, collisions are
 * ignored. Collision callbacks reduce contacts to records in DamageQueue, a drain applies the
 * oldest ones through DoSetDamage, and FinalizeDamage then publishes the changed vertices and the
 * collected part damage once for the batch. Each mesh entry keeps a working and an undamaged copy
 * of its vertices, and the repair routines bring the first back to the second.
 */
#include "game/damage/VehicleDamageController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PerlinNoise.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/TransformExtensions.h"
#include "game/core/VehicleController.h"

namespace game {

namespace {
// Serves two purposes: vectors no longer than this count as having no direction, and no axis of a
// mesh's scale is taken as smaller, which keeps the divisions by length and by scale finite.
constexpr float Epsilon = 0.00001f;

engine::Vector3 CappedLength(const engine::Vector3& vector, float maxLength) {
    return engine::math::ClampMagnitude(vector, maxLength);
}

// A near-zero vector gives zero rather than a huge or undefined quotient, so later dot products
// with it are simply 0.
engine::Vector3 DirectionOrZero(const engine::Vector3& vector) {
    const float length = glm::length(vector);
    return length > Epsilon ? vector / length : engine::Vector3(0.f);
}

// Compares by address, so an item matches the very same component and not one with equal contents.
template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const auto& entry) { return entry.Get() == item; });
}
} // namespace

// SmoothRestoreCar evaluates this curve at its progress and uses the result as the share of the
// way from dented back to undamaged.
engine::AnimationCurve VehicleDamageController::DefaultSmoothRestoreCurve() {
    return engine::AnimationCurve({engine::Keyframe{0.f, 0.f, -0.8f, -0.8f, 0.f, 0.8f},
                                   engine::Keyframe{1.f, 1.f, -1.4f, -1.4f, 0.7f, -0.1f}});
}

// Before OnStart has set TR the local centre is returned untransformed.
engine::Vector3 VehicleDamageController::CenterPoint() const {
    return TR ? TR->TransformPoint(LocalCenterPoint) : LocalCenterPoint;
}

// Fills 257 entries, one more than there are intervals, because Falloff reads the sample after its
// index. A ratio of 0.3 lands at 76.8 and blends samples 76 and 77. The table is a snapshot, so it
// has to be rebuilt whenever DamageDistanceCurve changes, as CopySettings does.
void VehicleDamageController::BuildFalloffTable() {
    for (int i = 0; i <= FalloffSamples; ++i) {
        _Falloff[static_cast<std::size_t>(i)] = DamageDistanceCurve.Evaluate(static_cast<float>(i) / FalloffSamples);
    }
}


bool VehicleDamageController::Ignored(const engine::Transform& transform) const {
    return std::any_of(IgnoreFindInChildsMeshesAndColliders.begin(), IgnoreFindInChildsMeshesAndColliders.end(),
                       [&](const auto& ignored) { return ignored && TransformExtensions::CheckParent(transform, *ignored); });
}

// ---------------------------------------------------------------- discovery

void VehicleDamageController::AddMeshEntry(engine::Transform& transform, engine::MeshCollider* collider, engine::Mesh& mesh) {
    DamageMeshData entry;
    entry.Transform = &transform;
    entry.MeshCollider = collider;
    // Stays as it is from here on: dents are measured against it, and repairs copy it back into
    // Verts.
    entry.InitialVerts = mesh.Vertices;
    entry.Verts = mesh.Vertices;
    entry.Mesh = &mesh;
    // Has to be taken while the mesh is still undamaged, because the dent search looks vertices up
    // by their undamaged places.
    entry.Shape = PanelShape::Of(mesh);
    entry.Patch.Bind(entry.Shape->Topology);
    DamageableMeshes.push_back(std::move(entry));
}

// The order matters: filters come before bare colliders so that a collider sharing an object with
// a filter is paired with that filter's mesh, and noise and centre need the finished mesh list.
void VehicleDamageController::OnStart() {
    TR = &GetTransform();
    BuildFalloffTable();
    RB = GetComponent<engine::Rigidbody>();
    InitialMass = RB ? RB->Mass() : 0.f;

    std::vector<engine::MeshFilter*> filters;
    GetObject().GetComponentsInChildren(filters);
    for (engine::MeshFilter* filter : filters) {
        if (!filter->Enabled() || Contains(IgnoreDeformMeshes, filter) || Ignored(filter->GetTransform())) continue;
        // The current mesh is checked first, so GetMesh is called only for filters whose mesh
        // exists and is readable.
        const engine::Mesh* shared = filter->CurrentMesh();
        if (shared == nullptr || !shared->Readable) continue;
        engine::Mesh* mesh = filter->GetMesh();
        engine::MeshCollider* collider = filter->GetObject().GetComponent<engine::MeshCollider>();
        // An ignored collider keeps the shape it has while the visible mesh still dents; dropping
        // it here also leaves the entry without a collider.
        if (collider != nullptr && Contains(IgnoreDeformColliders, collider)) collider = nullptr;
        // Both now share one mesh, so a single change shows on screen and in collisions.
        if (collider != nullptr) collider->SetSharedMesh(mesh);
        AddMeshEntry(filter->GetTransform(), collider, *mesh);
    }
    std::vector<engine::MeshCollider*> colliders;
    GetObject().GetComponentsInChildren(colliders);
    for (engine::MeshCollider* collider : colliders) {
        if (!collider->Enabled() || Contains(IgnoreDeformColliders, collider) || Ignored(collider->GetTransform())) continue;
        const engine::Mesh* shared = collider->SharedMesh();
        if (shared == nullptr || !shared->Readable) continue;
        // Colliders paired with a filter above already have an entry; a second one would replace
        // the shared mesh with a separate copy.
        const bool used = std::any_of(DamageableMeshes.begin(), DamageableMeshes.end(),
                                      [collider](const DamageMeshData& entry) { return entry.MeshCollider.Get() == collider; });
        if (used) continue;
        // The collider takes the copy that is dented, so the dents change what collides.
        _OwnedMeshes.push_back(shared->Clone());
        // The raw pointer stays valid as _OwnedMeshes grows, since the vector moves the owning
        // pointers and not the meshes themselves.
        collider->SetSharedMesh(_OwnedMeshes.back().get());
        AddMeshEntry(collider->GetTransform(), collider, *_OwnedMeshes.back());
    }
    // Counted once filters and colliders are both collected: a collider alone is something to dent.
    if (DamageableMeshes.empty()) engine::Log::Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");

    std::vector<DetachableObject*> detachables;
    GetObject().GetComponentsInChildren(detachables);
    for (DetachableObject* part : detachables) DetachableObjects.emplace_back(part);
    std::vector<MoveableDO*> moveables;
    GetObject().GetComponentsInChildren(moveables, true);
    for (MoveableDO* part : moveables) MoveObjects.emplace_back(part);
    std::vector<DamageableObject*> parts;
    GetObject().GetComponentsInChildren(parts);
    for (DamageableObject* part : parts) DamageableObjects.emplace_back(part);

    // The noise that roughens a dent, per vertex of the undamaged shape: evaluating it for the
    // vertex's current position in every hit costs more than the rest of the dent loop.
    for (DamageMeshData& entry : DamageableMeshes) {
        // Sized like the vertices because the dent loop reads it by vertex index. Only x and y
        // enter, so vertices that differ in z alone get the same roughness.
        entry.Noise.resize(entry.InitialVerts.size());
        for (std::size_t i = 0; i < entry.InitialVerts.size(); ++i) {
            const engine::Vector3& vertex = entry.InitialVerts[i];
            entry.Noise[i] = engine::PerlinNoise(static_cast<float>(NoiseSize) * vertex.x,
                                                 static_cast<float>(NoiseSize) * vertex.y) + 0.5f;
        }
    }

    // The centre is the mean over vertices, so a finely divided mesh weighs more than a coarse one
    // of the same size. DoSetDamage uses it to judge whether a push goes into the vehicle, and
    // OnCollision to orient lasting contacts.
    engine::Vector3 sum(0.f);
    std::size_t count = 0;
    for (const DamageMeshData& entry : DamageableMeshes) {
        const engine::Vector3 offset = entry.Transform->LocalPosition();
        for (const engine::Vector3& vertex : entry.Verts) sum += vertex + offset;
        count += entry.Verts.size();
    }
    LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : engine::Vector3(0.f);
    // Set once the lists, noise and centre are ready, because OnCollision returns early until
    // then.
    _Discovered = true;
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

float VehicleDamageController::LargestDent() const {
    float largest = 0.f;
    for (const DamageMeshData& entry : DamageableMeshes) {
        const engine::Transform* transform = entry.Transform.Get();
        if (transform == nullptr) continue;
        for (std::size_t i = 0; i < entry.Verts.size(); ++i) {
            const engine::Vector3 moved = entry.Verts[i] - entry.InitialVerts[i];
            // An exact comparison works because untouched vertices are still bit-for-bit copies;
            // it spares them the transform.
            if (moved == engine::Vector3(0.f)) continue;
            // Dents are stored in mesh units, so the offset is transformed to world scale first:
            // 0.1 on an object scaled by 2 counts as 0.2.
            largest = std::max(largest, glm::length(transform->TransformVector(moved)));
        }
    }
    return largest;
}

void VehicleDamageController::AddTelemetry(engine::Telemetry::Record& record) const {
    const VehicleController* vehicle = GetComponent<VehicleController>();
    if (vehicle == nullptr || !vehicle->IsPlayerVehicle) return;
    engine::Telemetry::Record loose = engine::Telemetry::Record::array();
    engine::Telemetry::Record detached = engine::Telemetry::Record::array();
    for (const auto& part : DetachableObjects) {
        if (!part) continue;
        // A detached part is listed under that heading alone, even if it also reports itself
        // loose.
        if (part->IsDetached()) detached.push_back(part->GetObject().Name);
        else if (part->IsLoose()) loose.push_back(part->GetObject().Name);
    }
    record["damage"] = {{"largest_dent", LargestDent()}, {"loose", std::move(loose)}, {"detached", std::move(detached)}};
}

// ---------------------------------------------------------------- collisions

void VehicleDamageController::OnCollisionEnter(const engine::Collision& collision) { OnCollision(collision, false); }
void VehicleDamageController::OnCollisionStay(const engine::Collision& collision) { OnCollision(collision, true); }
void VehicleDamageController::OnFixedUpdate() { ChecDamageQueue(); }

// Reduces a collision to at most MaxContactPoints records. A new contact is judged by relative
// velocity alone, while a lasting one uses the stronger of velocity and scaled impulse, so a slow
// but heavy press can still do damage.
void VehicleDamageController::OnCollision(const engine::Collision& col, bool fromStayCollistion) {
    // The limit is tested before adding, so with the defaults a queue of 200 still takes one more
    // collision and can reach 203 through this method; from 201 on, collisions are dropped.
    // AddDamageToQueue does not apply the limit.
    if (!_Discovered || static_cast<int>(DamageQueue.size()) > MaxDamageQueueCount) return;
    const int contacts = std::min(MaxContactPoints, col.ContactCount());
    // Brings the impulse to a size comparable with a speed: 20000 becomes 20, and 50000 becomes 50
    // and is capped at 35 by default.
    const float impulse = engine::math::Clamp(glm::length(col.Impulse) * 0.001f, 0.f, MaxImpulseMagnitude);
    const float relative = glm::length(col.RelativeVelocity);

    // Softens hits by light bodies. With a 1500 kg vehicle, a 100 kg object has a ratio of 0.067
    // and a factor of about 0.26, while a 300 kg one, at 0.2, keeps the full 1. Kinematic bodies
    // and contacts without a body also keep 1.
    float massFactor = 1.f;
    if (col.OtherBody != nullptr && !col.OtherBody->IsKinematic() && RB && RB->Mass() > 0.f) {
        const float ratio = engine::math::Clamp01(col.OtherBody->Mass() / RB->Mass());
        if (ratio <= 0.1f) massFactor = std::sqrt(ratio);
    }
    const float strength = fromStayCollistion ? std::max(relative, impulse) : relative;
    // With a DamageFactor of 1, anything at or below a strength of 1 leaves no record, which keeps
    // rolling and resting contacts out of the queue.
    if (strength * DamageFactor <= 1.f) return;

    engine::Vector3 force(0.f), normal(0.f);
    // An impulse belongs to the collision as a whole, so when it dominates, the same force and
    // normal serve each contact point.
    if (fromStayCollistion && impulse > relative) {
        force = CappedLength(col.Impulse * 0.001f, MaxImpulseMagnitude);
        normal = DirectionOrZero(col.Impulse);
    }
    const engine::Vector3 center = CenterPoint();
    for (int i = 0; i < contacts; ++i) {
        const engine::ContactPoint contact = col.GetContact(i);
        DamageData data;
        data.DamagePoint = contact.Point;
        if (fromStayCollistion) {
            if (relative > impulse) {
                normal = contact.Normal;
                force = col.RelativeVelocity;
            }
            // A force pointing away from the centre is the other side's view of the push.
            const bool outwards = glm::dot(force, contact.Point - center) > 0.f;
            data.DamageForce = outwards ? -force : force;
            // The normal flips together with the force, so their dot product, which DoSetDamage
            // uses as alignment, keeps its value.
            data.SurfaceNormal = outwards ? -normal : normal;
        } else {
            data.DamageForce = col.RelativeVelocity;
            data.SurfaceNormal = contact.Normal;
        }
        data.MassFactor = massFactor;
        // Splits part damage between the records of one collision, a third each for three
        // contacts. Mesh dents do not use it. With no contacts the loop is skipped, so there is no
        // division by zero.
        data.DamageMultiplier = 1.f / static_cast<float>(contacts);
        DamageQueue.push_back(data);
    }
    if (EnableLogAndGizmo) {
        engine::Log::Info(relative > impulse || !fromStayCollistion
                              ? "relativeVelocity " + engine::math::FormatGeneral(relative)
                              : "impuls " + engine::math::FormatGeneral(impulse));
    }
    // A fresh hit shows without waiting for the next physics step; older records still in the
    // queue go first.
    if (!fromStayCollistion) ChecDamageQueue();
}

// Applies at most MaxContactPoints records per call, which spreads a pile-up over time: 200
// waiting records at 3 per step need 67 steps. FinalizeDamage runs once after the batch, so
// normals, bounds and colliders are refreshed once rather than per record.
void VehicleDamageController::ChecDamageQueue() {
    if (DamageQueue.empty()) return;
    for (int applied = 0; applied < MaxContactPoints && !DamageQueue.empty(); ++applied) {
        // Copied, because pop_front destroys the queued record before DoSetDamage uses it.
        const DamageData data = DamageQueue.front();
        DamageQueue.pop_front();
        DoSetDamage(data);
    }
    FinalizeDamage();
}

// Works out how squarely the record strikes and how far it reaches, then applies it to meshes,
// damageable, moveable and detachable parts in turn. Meshes and damageable parts still need
// FinalizeDamage afterwards to take effect.
void VehicleDamageController::DoSetDamage(const DamageData& data) {
    const engine::Vector3 point = data.DamagePoint;
    const engine::Vector3 force = CappedLength(data.DamageForce, MaxCollisionMagnitude);
    const float magnitude = glm::length(force);
    const engine::Vector3 direction = magnitude > Epsilon ? force / magnitude : engine::Vector3(0.f);
    const float alignment = engine::math::Clamp01(glm::dot(data.SurfaceNormal, direction));
    const engine::Vector3 toCenter = DirectionOrZero(CenterPoint() - point);
    // A push along the normal and straight at the centre gives 1 x 2 x 0.3 = 0.6, the highest
    // value; one at right angles to the centre line gives 0.3, and one straight away from it gives
    // 0. Results up to 0.02 are dropped as glancing.
    const float hit = alignment * (glm::dot(direction, toCenter) + 1.f) * 0.3f;
    if (hit <= 0.02f) return;

    const float effective = magnitude * DamageFactor * data.MassFactor;
    // The radius grows linearly with force: 25 of a maximum 50 with both factors at 1 gives 1.5 m
    // from the default 3. A DamageFactor above 1 can take it past MaxDeformRadiusInMaxMag.
    const float radius = MaxDeformRadiusInMaxMag * effective / MaxCollisionMagnitude;
    const float radiusSquared = radius * radius;
    // The fall-off divides by this value, so a zero radius has to stop here.
    if (radiusSquared <= 0.f) return;
    // MassFactor is absent here, so a light body narrows the dent without making its centre
    // shallower. With force 25, hit 0.6 and default settings, the scale is 0.006 and the deepest
    // push 25 x 0.006 x 0.3 = 0.045 m before fall-off and noise.
    const float scale = DamageFactor * hit * 0.01f;

    for (DamageMeshData& entry : DamageableMeshes) {
        if (!entry.Transform || !entry.Mesh) continue;
        const engine::Transform& transform = *entry.Transform;
        // Distances and dents are in metres whatever the mesh object's scale, so a scaled
        // panel dents like one modelled at its size.
        const engine::Vector3 meshScale = glm::max(glm::abs(transform.LossyScale()), engine::Vector3(Epsilon));
        engine::Bounds bounds = entry.Mesh->Bounds();
        if (bounds.IsEmpty()) continue;
        // The box grows by half the radius, converted to mesh units: a radius of 1.5 m on a mesh
        // scaled by 2 adds 0.375 per side.
        const engine::Vector3 grow = engine::Vector3(radius * 0.5f) / meshScale;
        // A world-space sphere around the grown box rejects far panels before the inverse
        // transform; it holds the box whatever the rotation, so it turns away nothing the box
        // test below would take.
        const glm::mat4& toWorld = transform.LocalToWorldMatrix();
        const engine::Vector3 half = bounds.Extents() + grow;
        // The matrix columns carry the axis scales, and by the triangle inequality this sum is at
        // least the distance to the farthest corner. Half sizes of 1, 0.5 and 0.2 at scale 1 give
        // 1.7, while the corner lies 1.14 away.
        const float reachOfBox = glm::length(engine::Vector3(toWorld[0])) * half.x +
                                 glm::length(engine::Vector3(toWorld[1])) * half.y +
                                 glm::length(engine::Vector3(toWorld[2])) * half.z;
        const engine::Vector3 boxCentre(toWorld * glm::vec4(bounds.Center(), 1.f));
        if (glm::distance(boxCentre, point) > reachOfBox * 1.001f + 1e-4f) continue;
        const engine::Vector3 local = transform.InverseTransformPoint(point);
        bounds.Min -= grow;
        bounds.Max += grow;
        if (!bounds.Contains(local)) continue;
        // Dividing by the scale turns metres into mesh units, so a push of 0.045 m becomes 0.0225
        // on a mesh scaled by 2.
        const engine::Vector3 step =
            transform.InverseTransformDirection(force) / meshScale * (scale * DeformMultiplier);
        const float inverseRadiusSquared = 1.f / radiusSquared;
        // Only vertices whose undamaged place lies within the radius plus the farthest any
        // vertex has moved can be inside it now; the grid of undamaged places finds them.
        const engine::Vector3 reach =
            (engine::Vector3(radius) / meshScale + std::sqrt(entry.MovedSquared)) * 1.0001f + engine::Vector3(1e-6f);
        // A running maximum in mesh units that never shrinks while denting; if it fell below the
        // true largest move, later searches would miss displaced vertices.
        float movedSquared = entry.MovedSquared;
        entry.Shape->Grid.ForEachNear(local - reach, local + reach, [&](std::uint32_t i) {
            engine::Vector3& vertex = entry.Verts[i];
            // Measured from the vertex's present place, not its undamaged one, and in metres, so
            // the dented area stays round on an unevenly scaled mesh.
            const engine::Vector3 offset = (vertex - local) * meshScale;
            const float distanceSquared = glm::dot(offset, offset);
            if (distanceSquared >= radiusSquared) return;
            const float noise = UseNoise ? entry.Noise[i] : 1.f;
            vertex += step * (Falloff(distanceSquared * inverseRadiusSquared) * noise);
            const engine::Vector3 moved = vertex - entry.InitialVerts[i];
            movedSquared = std::max(movedSquared, glm::dot(moved, moved));
            // The patch learns which vertices need fresh normals and bounds, and the flag tells
            // FinalizeDamage that this entry has something to publish.
            entry.Patch.MarkMoved(i);
            entry.Damaged = true;
        });
        entry.MovedSquared = movedSquared;
    }

    for (DamageableObjectData& entry : DamageableObjects) {
        DamageableObject* part = entry.DamageableObject.Get();
        if (part == nullptr || part->Health <= 0.f) continue;
        const engine::Vector3 offset = part->GetTransform().TransformPoint(part->LocalCenterPoint) - point;
        const float distanceSquared = glm::dot(offset, offset);
        if (distanceSquared < radiusSquared) {
            // Collected here and delivered by FinalizeDamage. With hit 0.6, effective force 25,
            // fall-off 1 and three contacts, the amount is 5.
            entry.TrySetMaxDamage(hit * effective * Falloff(distanceSquared / radiusSquared) *
                                  data.DamageMultiplier);
        }
    }

    for (const auto& reference : MoveObjects) {
        MoveableDO* part = reference.Get();
        if (part == nullptr || part->Health <= 0.f) continue;
        const engine::Transform& transform = part->GetTransform();
        const engine::Vector3 offset = transform.TransformPoint(part->LocalCenterPoint) - point;
        const float distanceSquared = glm::dot(offset, offset);
        if (distanceSquared < radiusSquared) {
            const engine::Vector3 local = transform.InverseTransformDirection(force);
            // Applied straight away for each record in reach, unlike the damage above, which waits
            // for the end of the drain.
            part->MoveObject(local * (scale * Falloff(distanceSquared / radiusSquared) * DeformMultiplier));
        }
    }

    for (const auto& reference : DetachableObjects) {
        DetachableObject* part = reference.Get();
        if (part == nullptr) continue;
        // The check points are in the part's own space, so the hit point is brought there once
        // instead of transforming each of them. Each check point in reach makes its own
        // SetDamageForce call.
        const engine::Vector3 local = part->GetTransform().InverseTransformPoint(point);
        for (const engine::Vector3& checkPoint : part->DamageCheckPoints) {
            const engine::Vector3 offset = checkPoint - local;
            const float distanceSquared = glm::dot(offset, offset);
            if (distanceSquared < radiusSquared) {
                part->SetDamageForce(effective * hit * Falloff(distanceSquared / radiusSquared));
            }
        }
    }

    // Listeners hear of each record that passed the tests at the top, even if nothing lay in its
    // reach, and they get it with its force uncapped.
    SafeInvoke(OnDamageAction, data);
}

void VehicleDamageController::FinalizeDamage() {
    for (DamageMeshData& entry : DamageableMeshes) {
        if (!entry.Damaged) continue;
        // Cleared before the mesh check, so an entry whose mesh is gone is not looked at again on
        // the next drain.
        entry.Damaged = false;
        engine::Mesh* mesh = entry.Mesh.Get();
        if (mesh == nullptr) continue;
        // Only the dented part is copied and gets new normals and bounds; the result is the
        // full recompute's.
        if (entry.Patch.AnyMoved()) {
            entry.Patch.Apply(*mesh, entry.Verts, CalculateNormals);
        } else {
            // Reached when the entry is flagged but its patch lists nothing, as when ResetMesh
            // cleared it in between; the whole mesh is then written.
            mesh->Vertices = entry.Verts;
            if (CalculateNormals) mesh->RecalculateNormals();
            mesh->RecalculateBounds();
        }
        // The collider follows the mesh's new version before the next physics step (a tree
        // refit for static triangle meshes); assigning the mesh again would force a full rebuild.
        mesh->MarkChanged();
    }
    // Runs for the parts whether or not a mesh was dented, since a hit can reach a part alone.
    for (DamageableObjectData& entry : DamageableObjects) entry.ApplyDamage();
}

// ---------------------------------------------------------------- restore

engine::Quaternion VehicleDamageController::UprightRotation() const {
    // Keeps the heading and drops pitch and roll, so an overturned vehicle comes back on its
    // wheels facing the same way.
    return engine::math::Euler(engine::Vector3(0.f, GetTransform().EulerAngles().y, 0.f));
}

// Patch and MovedSquared are reset together with the vertices they describe; a stale MovedSquared
// would only widen later searches, but a stale patch would describe dents that no longer exist.
void VehicleDamageController::ResetMesh(DamageMeshData& entry) {
    engine::Mesh* mesh = entry.Mesh.Get();
    entry.Patch.Clear();
    entry.MovedSquared = 0.f;
    if (mesh == nullptr) return;
    std::copy(entry.InitialVerts.begin(), entry.InitialVerts.end(), entry.Verts.begin());
    mesh->Vertices = entry.Verts;
    if (CalculateNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->MarkChanged();
}

void VehicleDamageController::RestoreCar() {
    // Ends a repair already under way, so two animations never write the same vertices.
    StopAllRoutines();
    if (SmoothMeshRestore) _Restore = StartRoutine(SmoothRestoreCar());
    else ForceRestoreCar();
}

void VehicleDamageController::ForceRestoreCar() {
    if (MoveCarWhileRestoring && RB) {
        RB->MovePosition(RB->Position() + engine::Vector3(0, 1, 0));
        RB->MoveRotation(UprightRotation());
    }
    for (DamageMeshData& entry : DamageableMeshes) ResetMesh(entry); // colliders follow the new version
    for (const auto& part : DetachableObjects) {
        if (part) part->RestoreObject();
    }
    for (DamageableObjectData& entry : DamageableObjects) {
        if (DamageableObject* part = entry.DamageableObject.Get()) part->RestoreObject();
    }
    for (const auto& part : MoveObjects) {
        if (part) part->RestoreObject();
    }
    // Set after the parts are restored, so the body ends with the mass read in OnStart.
    if (RB) RB->SetMass(InitialMass);
}

// Runs in stages: stop and lift the body, bring back detachable and moveable parts, blend the
// meshes, then reset them exactly, restore damageable parts and hand the body back to physics.
engine::Routine VehicleDamageController::SmoothRestoreCar() {
    if (RB) {
        RB->SetMass(InitialMass);
        RB->SetVelocity(engine::Vector3(0.f));
        RB->SetAngularVelocity(engine::Vector3(0.f));
    }
    if (MoveCarWhileRestoring && RB) {
        // While kinematic, the body follows the scripted lift instead of gravity and contacts.
        RB->SetIsKinematic(true);
        co_await ChangeRigidbody();
    }
    for (const auto& reference : DetachableObjects) {
        DetachableObject* part = reference.Get();
        if (part == nullptr) continue;
        // Torn-off parts come back one after another; the rest at once.
        if (part->IsDetached()) co_await engine::WaitSeconds{0.1f};
        // Looked up again because the part may have been destroyed during the wait.
        if (DetachableObject* still = reference.Get()) still->RestoreObject();
    }
    for (const auto& part : MoveObjects) {
        if (part) part->RestoreObject();
    }

    // The blend needs a fixed starting point, since Verts is overwritten each frame. A missing
    // mesh leaves its start empty, which makes the vertex count below 0.
    std::vector<std::vector<engine::Vector3>> starts(DamageableMeshes.size());
    std::vector<float> startMoved(DamageableMeshes.size());
    for (std::size_t i = 0; i < DamageableMeshes.size(); ++i) {
        if (engine::Mesh* mesh = DamageableMeshes[i].Mesh.Get()) starts[i] = mesh->Vertices;
        startMoved[i] = DamageableMeshes[i].MovedSquared;
    }
    float progress = 0.f;
    do {
        // At the default speed of 2 the blend takes about half a second; the last pass may
        // evaluate the curve slightly beyond 1.
        progress += engine::Time::DeltaTime() * SmoothRestoreSpeed;
        const float blend = SmoothRestoreCurve.Evaluate(progress);
        for (std::size_t e = 0; e < DamageableMeshes.size(); ++e) {
            DamageMeshData& entry = DamageableMeshes[e];
            engine::Mesh* mesh = entry.Mesh.Get();
            if (mesh == nullptr) continue;
            const std::vector<engine::Vector3>& start = starts[e];
            const std::size_t count = std::min({entry.InitialVerts.size(), start.size(), entry.Verts.size()});
            // A vertex that started 0.1 from its undamaged place is 0.075 away at a blend of 0.25.
            // Computing from the start each time avoids accumulated error, and also overwrites
            // dents made during the animation.
            for (std::size_t i = 0; i < count; ++i) entry.Verts[i] = start[i] + (entry.InitialVerts[i] - start[i]) * blend;
            // Each vertex is (1 - blend) of its start's way from its undamaged place, and the
            // curve may overshoot; the dent search needs a bound, not the exact figure.
            entry.MovedSquared = std::max(entry.MovedSquared, startMoved[e] * (1.f - blend) * (1.f - blend) * 1.001f);
            // Normals and bounds are not recomputed per frame here; ResetMesh does that at the
            // end.
            mesh->Vertices = entry.Verts;
            entry.Patch.MarkAllMoved(); // a dent meanwhile redoes the whole mesh's normals and bounds
            mesh->MarkChanged(); // the collider follows the blend
        }
        co_await engine::WaitFrame{};
    } while (progress < 1.f);

    // Lands exactly on the undamaged vertices, whatever value the curve ended on.
    for (DamageMeshData& entry : DamageableMeshes) ResetMesh(entry);
    for (DamageableObjectData& entry : DamageableObjects) {
        if (DamageableObject* part = entry.DamageableObject.Get()) part->RestoreObject();
    }
    if (RB) RB->SetIsKinematic(false);
}

// Raises the body by 1 while turning it upright, at twice the pace of the mesh blend.
engine::Routine VehicleDamageController::ChangeRigidbody() {
    if (!RB) co_return;
    const engine::Vector3 startPosition = RB->Position();
    const engine::Vector3 targetPosition = startPosition + engine::Vector3(0, 1, 0);
    const engine::Quaternion startRotation = GetTransform().Rotation();
    const engine::Quaternion targetRotation = UprightRotation();
    float progress = 0.f;
    do {
        progress += engine::Time::DeltaTime() * SmoothRestoreSpeed * 2.f;
        // Clamped so that the last step hits the target exactly instead of passing it.
        const float t = engine::math::Clamp01(progress);
        // Tested on each pass, because the body may disappear while the routine waits.
        if (!RB) co_return;
        RB->MovePosition(engine::math::Lerp(startPosition, targetPosition, t));
        RB->MoveRotation(engine::math::NlerpComponentwise(startRotation, targetRotation, t));
        co_await engine::WaitFixedStep{};
    } while (progress < 1.f);
}

// Copies the tuning values only: the ignore lists, the logging switch and the run-time state
// remain this vehicle's own.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
    DamageFactor = other.DamageFactor;
    MaxCollisionMagnitude = other.MaxCollisionMagnitude;
    MaxImpulseMagnitude = other.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
    DeformMultiplier = other.DeformMultiplier;
    DamageDistanceCurve = engine::AnimationCurve(other.DamageDistanceCurve.Keys);
    // Without this, dents would go on using the fall-off of the previous curve.
    BuildFalloffTable();
    MaxContactPoints = other.MaxContactPoints;
    MaxDamageQueueCount = other.MaxDamageQueueCount;
    UseNoise = other.UseNoise;
    NoiseSize = other.NoiseSize;
    CalculateNormals = other.CalculateNormals;
    MoveCarWhileRestoring = other.MoveCarWhileRestoring;
    SmoothMeshRestore = other.SmoothMeshRestore;
    SmoothRestoreSpeed = other.SmoothRestoreSpeed;
    SmoothRestoreCurve = engine::AnimationCurve(other.SmoothRestoreCurve.Keys);
}

} // namespace game
