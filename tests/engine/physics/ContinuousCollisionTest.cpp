// Fast, small or thin bodies must not pass through what they hit between two steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class ContinuousCollisionTest : public test::PhysicsFixture {
protected:
    // A static obstacle across +z at z = 0: a wall `thickness` thick, or a round pole.
    SceneObject& Wall(float thickness) {
        SceneObject& wall = CurrentScene().CreateObject("Wall");
        wall.GetTransform().SetPosition(Vector3(0.f, 2.f, 0.f));
        wall.AddComponent<BoxCollider>().SetSize(Vector3(20.f, 6.f, thickness));
        return wall;
    }
    SceneObject& Pole(float radius) {
        SceneObject& pole = CurrentScene().CreateObject("Pole");
        pole.GetTransform().SetPosition(Vector3(0.f, 2.f, 0.f));
        CapsuleCollider& capsule = pole.AddComponent<CapsuleCollider>();
        capsule.SetRadius(radius);
        capsule.SetHeight(8.f);
        return pole;
    }
    // A car's body as the content builds it (floor pan and cabin boxes), without wheels.
    SceneObject& CarBody(const Vector3& position) {
        SceneObject& car = CurrentScene().CreateObject("Car");
        car.GetTransform().SetPosition(position);
        car.AddComponent<Rigidbody>().SetMass(1300.f);
        BoxCollider& pan = car.AddComponent<BoxCollider>();
        pan.SetCenter(Vector3(0.f, 0.55f, 0.f));
        pan.SetSize(Vector3(1.8f, 0.55f, 4.3f));
        BoxCollider& cabin = car.AddComponent<BoxCollider>();
        cabin.SetCenter(Vector3(0.f, 1.05f, -0.25f));
        cabin.SetSize(Vector3(1.55f, 0.5f, 2.1f));
        return car;
    }
    // A torn-off bumper or door: one thin box.
    SceneObject& Part(const Vector3& position, const Vector3& size, float mass) {
        return Box("Part", position, size, mass);
    }
};

TEST_F(ContinuousCollisionTest, FastBodiesStopAtWallsAndPolesInsteadOfPassingThrough) {
    struct Case {
        const char* Name;
        bool Car;           // the car's body, else a loose part of `size`
        Vector3 Size;       // the part's box
        Vector3 Euler;      // the body's rotation, degrees
        Vector3 Spin;       // its angular velocity, rad/s
        float Speed;        // m/s along +z
        float Pole;         // the pole's radius; 0: a 0.3 m wall
        float OffsetX;      // where across the body the obstacle meets it (a square hit: a
                            // glancing one may rightly swing the body round the obstacle)
    };
    const Vector3 bumper(1.85f, 0.24f, 0.18f);
    const Vector3 door(0.06f, 0.48f, 1.15f);
    const std::vector<Case> cases = {
        {"car nose first", true, {}, {0, 0, 0}, {0, 0, 0}, 60.f, 0.f, 0.f},
        {"car side on", true, {}, {0, 90, 0}, {0, 0, 0}, 60.f, 0.f, 0.f},
        {"car tumbling", true, {}, {0, 30, 0}, {0, 4, 2}, 60.f, 0.f, 0.f},
        {"car into a pole", true, {}, {0, 0, 0}, {0, 0, 0}, 60.f, 0.12f, 0.5f},
        {"bumper face on, wall", false, bumper, {0, 0, 0}, {0, 0, 0}, 40.f, 0.f, 0.f},
        {"bumper face on, pole", false, bumper, {0, 0, 0}, {0, 0, 0}, 40.f, 0.12f, 0.f},
        {"bumper end on, pole", false, bumper, {0, 0, 0}, {0, 0, 0}, 40.f, 0.12f, 0.8f},
        {"bumper spinning, pole", false, bumper, {0, 0, 0}, {0, 9, 0}, 40.f, 0.12f, 0.f},
        {"door edge on, pole", false, door, {0, 0, 0}, {0, 0, 0}, 40.f, 0.12f, 0.f},
        {"door flat on, pole", false, door, {0, 90, 0}, {0, 0, 0}, 40.f, 0.12f, 0.1f},
        {"door flat on, wall", false, door, {0, 90, 0}, {0, 0, 0}, 40.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Journal.clear();
        Record(c.Pole > 0 ? Pole(c.Pole) : Wall(0.3f), "Obstacle");
        const Vector3 start(c.OffsetX, 1.f, -8.f);
        SceneObject& body = c.Car ? CarBody(start - Vector3(0.f, 0.8f, 0.f)) : Part(start, c.Size, 12.f);
        body.GetTransform().SetEulerAngles(c.Euler);
        Rigidbody& rigidbody = *body.GetComponent<Rigidbody>();
        // Airborne: nothing but the obstacle in the way.
        rigidbody.SetUseGravity(false);
        rigidbody.SetVelocity(Vector3(0.f, 0.f, c.Speed));
        rigidbody.SetAngularVelocity(c.Spin);
        float furthest = -1e9f;
        for (int frame = 0; frame < 50; ++frame) {
            Frames(1);
            furthest = std::max(furthest, body.GetTransform().Position().z);
        }
        // It meets the obstacle and loses its speed there. Its centre gets no further than a
        // hand past the obstacle's middle (a part struck off its centre swings round a pole);
        // one that passed through would be metres beyond, still at speed.
        EXPECT_LT(furthest, 0.25f) << c.Name;
        EXPECT_LT(rigidbody.Velocity().z, 0.5f * c.Speed) << c.Name;
        EXPECT_GE(Count("Obstacle.Enter"), 1) << c.Name;
    }
}

// Only what moves more than half its thinnest size in a step is swept: a car on the road
// at town speeds costs nothing, a torn-off bumper is swept from a brisk throw.
TEST_F(ContinuousCollisionTest, OnlyBodiesFastForTheirSizeAreSwept) {
    struct Case {
        const char* Name;
        bool Car;
        float Speed; // m/s
        int Swept;
    };
    const std::vector<Case> cases = {
        {"car at 20 m/s", true, 20.f, 0},   {"car at 35 m/s", true, 35.f, 1},
        {"bumper at 4 m/s", false, 4.f, 0}, {"bumper at 10 m/s", false, 10.f, 1},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        const Vector3 start(0.f, 5.f, 0.f);
        SceneObject& body = c.Car ? CarBody(start) : Part(start, Vector3(1.85f, 0.24f, 0.18f), 12.f);
        Rigidbody& rigidbody = *body.GetComponent<Rigidbody>();
        rigidbody.SetUseGravity(false);
        rigidbody.SetVelocity(Vector3(0.f, 0.f, c.Speed));
        Frames(2);
        EXPECT_EQ(World().SweptBodyCount(), c.Swept) << c.Name;
        // Nothing in the way: swept, but never stopped.
        EXPECT_EQ(World().ClampedBodyCount(), 0) << c.Name;
        EXPECT_NEAR(rigidbody.Velocity().z, c.Speed, 1e-3f) << c.Name;
    }
}

// A loose bumper hinged to the back of a fast car touches the car's body; the joint keeps the
// pair from colliding, and the sweep respects that: the part is swept, never held back.
TEST_F(ContinuousCollisionTest, APartHingedToAFastBodyIsNotStoppedByThatBody) {
    SceneObject& car = CarBody(Vector3(0.f, 5.f, 0.f));
    SceneObject& bumper = Part(Vector3(0.f, 5.f, -2.24f), Vector3(1.85f, 0.24f, 0.18f), 12.f);
    HingeJoint& hinge = bumper.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(car.GetComponent<Rigidbody>());
    hinge.SetAnchor(Vector3(0.f, 0.12f, 0.f));
    hinge.SetAxis(Vector3(1.f, 0.f, 0.f));
    hinge.SetConnectedAnchor(Vector3(0.f, 0.12f, -2.24f));
    hinge.SetEnableCollision(false);
    for (SceneObject* object : {&car, &bumper}) {
        object->GetComponent<Rigidbody>()->SetUseGravity(false);
        object->GetComponent<Rigidbody>()->SetVelocity(Vector3(0.f, 0.f, 30.f));
    }
    int swept = 0;
    for (int frame = 0; frame < 25; ++frame) {
        Frames(1);
        swept += World().SweptBodyCount();
        EXPECT_EQ(World().ClampedBodyCount(), 0) << frame;
    }
    EXPECT_GE(swept, 25); // the bumper at least, every step
    EXPECT_NEAR(bumper.GetComponent<Rigidbody>()->Velocity().z, 30.f, 0.5f);
    EXPECT_NEAR(bumper.GetTransform().Position().z - car.GetTransform().Position().z, -2.24f, 0.05f);
}

} // namespace
} // namespace engine
