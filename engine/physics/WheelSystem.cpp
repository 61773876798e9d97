#include "engine/physics/WheelSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Scene.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelSpinBatchInternal.h"

namespace engine {

namespace {

constexpr int BumpSweeps = 8;

} // namespace

WheelSystem::WheelSystem(Scene& scene)
    : _World(&PhysicsWorld::Of(scene)), _Batch(std::make_unique<WheelSpinBatch>()) {
    // The world raises this inside every step, after the transforms reached it and before
    // the bodies move: forces added here act in that step.
    _World->BeforeSimulate().Subscribe([this, alive = std::weak_ptr<bool>(_Alive)](float deltaTime) {
        if (!alive.expired()) Simulate(deltaTime);
    });
}

WheelSystem::~WheelSystem() {
    // The world may already be gone, so it is not touched: the dead flag silences the handler.
    _Alive.reset();
    for (WheelCollider* wheel : _Wheels) wheel->_System = nullptr;
}

WheelSystem& WheelSystem::Of(Scene& scene) { return scene.Service<WheelSystem>(); }


void WheelSystem::Add(WheelCollider& wheel) {
    if (std::find(_Wheels.begin(), _Wheels.end(), &wheel) != _Wheels.end()) return;
    _Wheels.push_back(&wheel);
    _Dirty = true;
}

void WheelSystem::Remove(WheelCollider& wheel) {
    auto found = std::find(_Wheels.begin(), _Wheels.end(), &wheel);
    if (found == _Wheels.end()) return;
    _Wheels.erase(found);
    _Dirty = true;
}

void WheelSystem::Regroup() {
    _Grouped = _Wheels;
    std::stable_sort(_Grouped.begin(), _Grouped.end(), [](const WheelCollider* a, const WheelCollider* b) {
        return std::less<const Rigidbody*>()(a->_Body, b->_Body);
    });
    _Dirty = false;
}

void WheelSystem::ShareMass(std::size_t begin, std::size_t end) {
    Rigidbody& body = *_Grouped[begin]->_Body;
    const std::size_t count = end - begin;
    const Quaternion toBody = glm::conjugate(body.Rotation());
    const Vector3 centre = body.WorldCenterOfMass();
    // Least-norm shares w with sum(w) = 1 and sum(w * p) = 0 over the wheels' positions p
    // in the body's ground plane: w_i = (1, x_i, z_i) . lambda with M lambda = (1, 0, 0).
    double m[3][3] = {};
    auto row = [&](std::size_t i, double out[3]) {
        const WheelCollider& wheel = *_Grouped[i];
        const Vector3 local = toBody * (wheel.GetTransform().TransformPoint(wheel._Center) - centre);
        out[0] = 1;
        out[1] = local.x;
        out[2] = local.z;
    };
    double spreadX = 0, spreadZ = 0, meanX = 0, meanZ = 0;
    for (std::size_t i = begin; i < end; ++i) {
        double r[3];
        row(i, r);
        meanX += r[1];
        meanZ += r[2];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) m[a][b] += r[a] * r[b];
    }
    meanX /= double(count);
    meanZ /= double(count);
    spreadX = m[1][1] / double(count) - meanX * meanX;
    spreadZ = m[2][2] / double(count) - meanZ * meanZ;
    // Wheels in a line along one axis (a bike) cannot balance across it: drop that axis.
    constexpr double Flat = 1e-6; // m^2
    const bool useX = spreadX > Flat, useZ = spreadZ > Flat;
    double lambda[3] = {1.0 / double(count), 0, 0};
    if (useX && useZ) {
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (std::fabs(det) > 1e-12 * m[0][0] * m[1][1] * m[2][2]) {
            // First column of the inverse.
            lambda[0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
            lambda[1] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
            lambda[2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
        }
    } else if (useX || useZ) {
        const int k = useX ? 1 : 2;
        const double det = m[0][0] * m[k][k] - m[0][k] * m[k][0];
        if (std::fabs(det) > 1e-12 * m[0][0] * m[k][k]) {
            lambda[0] = m[k][k] / det;
            lambda[k] = -m[k][0] / det;
        }
    }
    // A centre of mass outside the wheels asks for negative shares: clamp and renormalise.
    double total = 0;
    for (std::size_t i = begin; i < end; ++i) {
        double r[3];
        row(i, r);
        const double share = std::max(0.0, r[0] * lambda[0] + r[1] * lambda[1] + r[2] * lambda[2]);
        _Grouped[i]->_SprungMass = static_cast<float>(share);
        total += share;
    }
    // The body's response to a force, for tuning the wheels' forces to what one step holds.
    const Quaternion axes = body.Rotation() * body.InertiaTensorRotation();
    const glm::mat3 basis = glm::mat3_cast(axes);
    const Vector3 moments = body.InertiaTensor();
    const Vector3 inverseMoments(moments.x > 0 ? 1.f / moments.x : 0.f, moments.y > 0 ? 1.f / moments.y : 0.f,
                                 moments.z > 0 ? 1.f / moments.z : 0.f);
    glm::mat3 diagonal(0.f);
    for (int axis = 0; axis < 3; ++axis) diagonal[axis][axis] = inverseMoments[axis];
    const glm::mat3 inverseInertia = basis * diagonal * glm::transpose(basis);
    const float inverseMass = 1.f / body.Mass();
    for (std::size_t i = begin; i < end; ++i) {
        WheelCollider& wheel = *_Grouped[i];
        const double share = total > 0 ? wheel._SprungMass / total : 1.0 / double(count);
        wheel._SprungMass = static_cast<float>(share * body.Mass());
        wheel._InverseMass = inverseMass;
        wheel._InverseInertia = inverseInertia;
        wheel._WheelsOnBody = static_cast<int>(count);
    }
}

void WheelSystem::SolveBumps(std::size_t begin, std::size_t end) {
    bool needed = false;
    for (std::size_t i = begin; i < end; ++i) needed = needed || (_Grouped[i]->_Probe.HasGround && _Grouped[i]->_Probe.Excess > 0);
    if (!needed) return;
    // Impulses P >= 0 along each wheel's ground normal such that no wheel's compression
    // passes its bump stop: K P >= excess, where K couples the wheels through the body's
    // mass and inertia. A few projected Gauss-Seidel sweeps settle four wheels.
    const WheelCollider& first = *_Grouped[begin];
    auto coupling = [&](const WheelCollider::Probe& a, const WheelCollider::Probe& b) {
        const Vector3 ma = glm::cross(a.Arm, a.Ground.Normal);
        const Vector3 mb = glm::cross(b.Arm, b.Ground.Normal);
        return first._InverseMass * glm::dot(a.Ground.Normal, b.Ground.Normal) + glm::dot(ma, first._InverseInertia * mb);
    };
    for (int sweep = 0; sweep < BumpSweeps; ++sweep) {
        for (std::size_t i = begin; i < end; ++i) {
            WheelCollider::Probe& row = _Grouped[i]->_Probe;
            if (!row.HasGround) continue;
            float relieved = 0;
            for (std::size_t j = begin; j < end; ++j) {
                const WheelCollider::Probe& other = _Grouped[j]->_Probe;
                if (other.HasGround && other.BumpImpulse > 0) relieved += coupling(row, other) * other.BumpImpulse;
            }
            const float diagonal = coupling(row, row);
            if (diagonal > 0) row.BumpImpulse = std::max(0.f, row.BumpImpulse + (row.Excess - relieved) / diagonal);
        }
    }
}

void WheelSystem::Simulate(float deltaTime) {
    if (!(deltaTime > 0)) return;
    ++_Passes;
    // Each wheel's body is looked for again only after a parent changed or a body entered or
    // left the world anywhere (the walk up the hierarchy casts every component it passes).
    const std::uint64_t hierarchy = Transform::HierarchyGeneration();
    const std::uint64_t bodies = _World->Internal().BodiesGeneration();
    const bool relook = _Dirty || hierarchy != _SeenHierarchy || bodies != _SeenBodies;
    _SeenHierarchy = hierarchy;
    _SeenBodies = bodies;
    for (WheelCollider* wheel : _Wheels) {
        // A wheel destroyed earlier in this step stays listed until its teardown, but acts no more.
        Rigidbody* body = !wheel->IsActiveAndEnabled()        ? nullptr
                          : relook || wheel->_Body == nullptr ? wheel->_FindBody()
                                                              : wheel->_Body;
        if (body != wheel->_Body) {
            wheel->_Body = body;
            _Dirty = true;
        }
    }
    if (_Dirty) Regroup();
    // One body's wheels at a time: shares, casts and bump stops while its wheels are in the
    // cache (each wheel's cast reads only the world and its own body, so the order is free).
    for (std::size_t begin = 0; begin < _Grouped.size();) {
        std::size_t end = begin + 1;
        while (end < _Grouped.size() && _Grouped[end]->_Body == _Grouped[begin]->_Body) ++end;
        if (_Grouped[begin]->_Body != nullptr) {
            ShareMass(begin, end);
        } else {
            for (std::size_t i = begin; i < end; ++i) _Grouped[i]->_SprungMass = 0;
        }
        for (std::size_t i = begin; i < end; ++i) _Grouped[i]->_Sense(deltaTime);
        if (_Grouped[begin]->_Body != nullptr) SolveBumps(begin, end);
        begin = end;
    }
    // The spins in batches of lanes, wheels in their order.
    for (std::size_t first = 0; first < _Wheels.size(); first += WheelSpinBatch::Width) {
        const std::size_t last = std::min(first + WheelSpinBatch::Width, _Wheels.size());
        WheelSpinBatch& batch = *_Batch;
        batch.Reset();
        int lanes[WheelSpinBatch::Width];
        for (std::size_t i = first; i < last; ++i) lanes[i - first] = _Wheels[i]->_Begin(deltaTime, batch);
        batch.Run();
        for (std::size_t i = first; i < last; ++i) _Wheels[i]->_End(deltaTime, batch, lanes[i - first]);
    }
}

} // namespace engine
