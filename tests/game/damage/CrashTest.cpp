/*
 * Throws the car prefab at a box wall under stepped physics and checks the damage that follows. A
 * launch spawns the car, lets it stand, sets its velocity directly and steps the scene until the
 * wall has slowed it; the tests then read dents, part health, loose panels and the body's mass.
 * The faster launches must also knock parts off, and a restore must undo the damage. The last test
 * skips the drive and hands made-up collisions to the damage controller, to see that repeated
 * crashes and restores leave no objects behind.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/damage/VehicleDamageController.h"
#include "game/game/GameTypes.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

// The content car thrown at a wall on real physics.
class CrashTest : public gametest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        Runway(400.f);
        engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
        // The box is centred on its position, so at 3 m high it stands on y = 0, and at 1 m deep
        // its near face is at z = 29.5.
        wall.GetTransform().SetPosition(Vector3(0, 1.5f, 30));
        wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(12, 3, 1));
    }
    // The car 20 m before the wall, rolling at `speed` m/s towards it, engine off, no driver.
    game::CarController& Launch(float speed) {
        game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 5));
        // The car gets half a second at rest first, so the speed is given to a car that has
        // already come down from its spawn height.
        Run(0.5f);
        car.RB->SetVelocity(Vector3(0, 0, speed));
        // Both conditions must hold: the position test keeps a low speed reading far from the wall
        // from ending the run early. At 15 m/s the 21 m from z = 5 to 26 take about 1.4 s, well
        // inside the limit of 4.
        RunUntil([&] { return car.GetTransform().Position().z > 26.f && car.CurrentSpeed < speed * 0.5f; }, 4.f);
        Run(0.3f);
        return car;
    }
    static game::VehicleDamageController& Damage(game::CarController& car) {
        return *car.GetComponent<game::VehicleDamageController>();
    }
    // Largest vertex displacement (m, in the car's frame) of the dentable meshes in a z band of the car.
    static float Dent(game::CarController& car, float minZ, float maxZ) {
        float largest = 0.f;
        for (const game::DamageMeshData& mesh : Damage(car).DamageableMeshes) {
            if (!mesh.Transform || !mesh.Mesh) continue;
            for (std::size_t i = 0; i < mesh.Verts.size(); ++i) {
                // The band is chosen by where the vertex started, so one pushed out of the band by
                // the crash still counts for it.
                const Vector3 before = car.GetTransform().InverseTransformPoint(mesh.Transform->TransformPoint(mesh.InitialVerts[i]));
                if (before.z < minZ || before.z > maxZ) continue;
                // The offset is transformed as a vector, so the mesh's position drops out while
                // its scale still counts.
                const Vector3 moved = mesh.Transform->TransformVector(mesh.Verts[i] - mesh.InitialVerts[i]);
                largest = std::max(largest, glm::length(moved));
            }
        }
        return largest;
    }
    // The lookup is not checked for null, so the name must exist under the car and carry the
    // component. The same holds for Panel.
    static game::DamageableObject& Part(game::CarController& car, const char* name) {
        return *car.GetTransform().Find(name)->GetObject().GetComponent<game::DamageableObject>();
    }
    static game::DetachableObject& Panel(game::CarController& car, const char* name) {
        return *car.GetTransform().Find(name)->GetObject().GetComponent<game::DetachableObject>();
    }
};

TEST_F(CrashTest, AtFifteenMetresASecondTheFrontDentsAndTheRearDoesNot) {
    game::CarController& car = Launch(15.f);
    const float front = Dent(car, 1.2f, 2.5f), rear = Dent(car, -2.5f, -1.2f);
    std::printf("[ figure ] 15 m/s: front dent %.3f m, rear %.4f m\n", front, rear);
    EXPECT_GT(front, 0.02f);
    // The limit is relative to the front: a 0.10 m dent there allows less than 0.01 m at the rear.
    EXPECT_LT(rear, front * 0.1f);
    // Parts near the hit take damage by strength and distance: the headlights, not the tail lights.
    const float head = Part(car, "Headlight Left").HealthPercent + Part(car, "Headlight Right").HealthPercent;
    const float tail = Part(car, "Tail Light Left").HealthPercent + Part(car, "Tail Light Right").HealthPercent;
    // An undamaged lamp has a HealthPercent of 1, so a pair below 2 means that at least one of
    // them was hurt.
    EXPECT_LT(head, 2.f);
    EXPECT_FLOAT_EQ(tail, 2.f);
}

TEST_F(CrashTest, AtThirtyMetresASecondAPartComesOffAndRestoreBringsEverythingBack) {
    game::CarController& car = Launch(30.f);
    game::VehicleDamageController& damage = Damage(car);
    int off = 0;
    // The condition binds tighter than the addition, so a part that is both loose and detached
    // still counts once.
    for (const auto& part : damage.DetachableObjects) off += part->IsLoose() || part->IsDetached() ? 1 : 0;
    EXPECT_GE(off, 1);
    EXPECT_LT(car.RB->Mass(), damage.InitialMass);
    EXPECT_LT(Part(car, "Engine").HealthPercent, 1.f);
    std::printf("[ figure ] 30 m/s: windshield %.1f, headlights %.1f %.1f, engine %.1f\n", Part(car, "Windshield").Health, Part(car, "Headlight Left").Health, Part(car, "Headlight Right").Health, Part(car, "Engine").Health);
    EXPECT_TRUE(Part(car, "Windshield").IsDead()); // the glass broke

    // With smoothing off, the vertices can be compared exactly after a short run.
    damage.SmoothMeshRestore = false;
    // Counted after the crash, so the restore may remove objects but must not leave extra ones.
    const std::size_t objects = CurrentScene().ObjectCount();
    car.RestoreVehicle();
    Run(0.2f);
    for (const game::DamageMeshData& mesh : damage.DamageableMeshes) EXPECT_EQ(mesh.Verts, mesh.InitialVerts);
    for (const auto& entry : damage.DamageableObjects) {
        EXPECT_FLOAT_EQ(entry.DamageableObject->Health, entry.DamageableObject->InitHealth) << entry.DamageableObject->GetObject().Name;
    }
    for (const auto& part : damage.DetachableObjects) {
        EXPECT_FALSE(part->IsLoose());
        EXPECT_FALSE(part->IsDetached());
        EXPECT_EQ(part->GetTransform().LocalPosition(), part->InitialPos());
    }
    EXPECT_FLOAT_EQ(car.RB->Mass(), damage.InitialMass);
    EXPECT_LE(CurrentScene().ObjectCount(), objects);
}

// At 60 m/s (1.2 m a step) into a wall only 0.3 m thick: the car and every part it loses
// stay on this side of the wall.
TEST_F(CrashTest, AtSixtyMetresASecondNothingPassesThroughAThinWall) {
    engine::SceneObject& wall = *CurrentScene().Find("Wall");
    wall.GetComponent<engine::BoxCollider>()->SetSize(Vector3(12, 3, 0.3f));
    // The far face is half the new thickness behind the unchanged centre: 30 + 0.15 = 30.15.
    const float farFace = wall.GetTransform().Position().z + 0.15f;
    game::CarController& car = Launch(60.f);
    Run(1.f);
    EXPECT_LT(car.GetTransform().Position().z, farFace - 1.f);
    int off = 0;
    for (const auto& part : Damage(car).DetachableObjects) {
        if (!part->IsLoose() && !part->IsDetached()) continue;
        ++off;
        EXPECT_LT(part->GetTransform().Position().z, farFace) << part->GetObject().Name;
    }
    std::printf("[ figure ] 60 m/s into a 0.3 m wall: car at %.2f m before the wall's far face, %d parts off\n",
                farFace - car.GetTransform().Position().z, off);
    EXPECT_GE(off, 1);
}

TEST_F(CrashTest, CrashAndRestoreCyclesLeaveTheObjectCountFlat) {
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 5));
    Run(0.5f);
    game::VehicleDamageController& damage = Damage(car);
    damage.SmoothMeshRestore = false;
    std::size_t objects = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // The hit is built in place for each cycle, from a contact point given in the car's own
        // frame, so it lands on the front wherever the car stands.
        damage.OnCollision([&] {
            engine::Collision hit;
            hit.RelativeVelocity = Vector3(0, 0, -30);
            hit.AddContact({car.GetTransform().TransformPoint(Vector3(0, 0.5f, 2.2f)), Vector3(0, 0, -1), 0.f});
            return hit;
        }(), false);
        Run(0.1f);
        car.RestoreVehicle();
        Run(0.1f);
        // From cycle 30 on: the first cycles may still fill the skid-trail pool, which is kept.
        if (cycle == 30) objects = CurrentScene().ObjectCount();
    }
    // Cycles 31 to 99 must not have added a single object to the count taken in cycle 30.
    EXPECT_EQ(CurrentScene().ObjectCount(), objects);
    EXPECT_TRUE(damage.DamageQueue.empty());
}

} // namespace
