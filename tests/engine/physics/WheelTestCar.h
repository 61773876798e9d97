#pragma once
// The wheel tests' car: a 1,200 kg box body on four wheel colliders, with the tyre curves
// and suspension every physical-quality test quotes, plus the grounds it drives on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {

struct TestCarConfig {
    float Mass = 1200;                          // kg
    Vector3 BodySize{1.8f, 0.6f, 4.2f};         // m
    float TrackHalf = 0.8f;                     // m, wheel x offset
    float AxleHalf = 1.4f;                      // m, wheel z offset
    float MountHeight = -0.2f;                  // m, wheel objects' y in the body
    float Radius = 0.35f;                       // m
    float WheelMass = 20;                       // kg
    float SuspensionDistance = 0.3f;            // m
    WheelSpringConfig Spring{35000, 4500, 0.2f};
    WheelFrictionCurve Forward{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve Sideways{0.2f, 1.f, 0.5f, 0.75f, 1.f};
};

struct TestCar {
    SceneObject* Root = nullptr;
    Rigidbody* Body = nullptr;
    std::array<WheelCollider*, 4> Wheels{}; // front left, front right, rear left, rear right
    TestCarConfig Config;

    WheelCollider& FrontLeft() const { return *Wheels[0]; }
    WheelCollider& FrontRight() const { return *Wheels[1]; }
    WheelCollider& RearLeft() const { return *Wheels[2]; }
    WheelCollider& RearRight() const { return *Wheels[3]; }

    void Drive(float torquePerWheel, bool front = true, bool rear = true) const {
        for (int i = 0; i < 4; ++i) Wheels[i]->SetMotorTorque((i < 2 ? front : rear) ? torquePerWheel : 0.f);
    }
    void Brake(float torquePerWheel) const {
        for (WheelCollider* wheel : Wheels) wheel->SetBrakeTorque(torquePerWheel);
    }
    void Steer(float degrees) const {
        Wheels[0]->SetSteerAngle(degrees);
        Wheels[1]->SetSteerAngle(degrees);
    }
    Vector3 Position() const { return Body->Position(); }
    Vector3 Velocity() const { return Body->Velocity(); }
    // Speed along the body's forward axis (m/s).
    float ForwardSpeed() const { return glm::dot(Body->Velocity(), math::Forward(Body->Rotation())); }
    // Wheel spin inertia (kg m^2).
    float WheelInertia() const { return 0.5f * Config.WheelMass * Config.Radius * Config.Radius; }
    // Spring compression (m) that carries a quarter of the car on flat ground.
    float RestCompression(float gravity = 9.81f) const {
        return Config.Spring.TargetPosition * Config.SuspensionDistance +
               Config.Mass * gravity / (4.f * Config.Spring.Spring);
    }
    // Height of the body's origin above flat ground when the springs carry it at rest.
    float RestHeight(float gravity = 9.81f) const {
        return Config.Radius + Config.SuspensionDistance - RestCompression(gravity) - Config.MountHeight;
    }
};

class WheelCarFixture : public PhysicsFixture {
protected:
    // A car whose body origin starts at `position`, turned by `rotation`.
    TestCar MakeCar(const Vector3& position, const Quaternion& rotation = math::Identity(),
                    const TestCarConfig& config = {}, const std::string& name = "Car") {
        TestCar car;
        car.Config = config;
        SceneObject& root = CurrentScene().CreateObject(name);
        root.GetTransform().SetPositionAndRotation(position, rotation);
        root.AddComponent<BoxCollider>().SetSize(config.BodySize);
        car.Body = &root.AddComponent<Rigidbody>();
        car.Body->SetMass(config.Mass);
        car.Root = &root;
        const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
        for (int i = 0; i < 4; ++i) {
            SceneObject& mount = CurrentScene().CreateObject(names[i], &root.GetTransform());
            const float x = (i % 2 == 0 ? -1.f : 1.f) * config.TrackHalf;
            const float z = (i < 2 ? 1.f : -1.f) * config.AxleHalf;
            mount.GetTransform().SetLocalPosition(Vector3(x, config.MountHeight, z));
            WheelCollider& wheel = mount.AddComponent<WheelCollider>();
            wheel.SetRadius(config.Radius);
            wheel.SetMass(config.WheelMass);
            wheel.SetSuspensionDistance(config.SuspensionDistance);
            wheel.SetSuspensionSpring(config.Spring);
            wheel.SetForwardFriction(config.Forward);
            wheel.SetSidewaysFriction(config.Sideways);
            car.Wheels[i] = &wheel;
        }
        return car;
    }

    // A car standing on flat ground at its rest height, facing +Z.
    TestCar CarAtRest(const TestCarConfig& config = {}, const Vector3& at = Vector3(0.f)) {
        TestCar probe;
        probe.Config = config;
        return MakeCar(at + Vector3(0.f, probe.RestHeight(), 0.f), math::Identity(), config);
    }

    // A flat static road (a triangle mesh, like the game's roads) at y = 0, `size` metres
    // square.
    SceneObject& FlatGround(float size = 2000.f) { return Road("Road", size, math::Identity()); }

    // A static road through the origin, tilted `degrees` about X so that +Z runs downhill.
    SceneObject& Slope(float degrees, float size = 400.f) {
        return Road("Slope", size, math::AngleAxis(degrees, Vector3(1, 0, 0)));
    }

    // Tiles of about 25 m, since Bullet's contacts with very large triangles are unreliable.
    SceneObject& Road(const std::string& name, float size, const Quaternion& rotation) {
        const int tiles = std::max(1, static_cast<int>(size / 25.f));
        std::unique_ptr<Mesh> mesh = MeshBuilder::Plane({size, size}, tiles, tiles);
        SceneObject& road = CurrentScene().CreateObject(name);
        road.GetTransform().SetRotation(rotation);
        road.AddComponent<MeshCollider>().SetSharedMesh(mesh.get());
        _Meshes.push_back(std::move(mesh));
        return road;
    }

    // Steps of 0.02 s.
    void Steps(int count) { Frames(count); }
    static float Seconds(int steps) { return static_cast<float>(steps) * 0.02f; }

private:
    std::vector<std::unique_ptr<Mesh>> _Meshes;
};

// True when every component is finite.
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace engine::test
