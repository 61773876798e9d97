/*
 * Drives the vehicle damage controller with made-up collisions on a box vehicle and checks the
 * dented vertices, the parts' health and the repair. A contact becomes a DamageData record in
 * DamageQueue; a new contact is drained inside OnCollision, while a staying one waits in the
 * queue. Draining moves the working vertices in reach of the hit, damages the parts in reach and
 * brings the drawn mesh into line. Restoring undoes this, either at once or over several frames. A
 * scene has to run one frame after loading before the controller has collected its meshes and
 * parts.
 */
#include "game/damage/VehicleDamageController.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/PerlinNoise.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

// Holds the crate scene and the helpers that read it. The crate's centre is at (0, 5, 0), so its
// front face is at z = 2. The panel is scaled by (2, 1, 4), so a vertex at local z = 0.5 lies 2 m
// ahead of the centre; the tests convert between panel units and metres by hand.
class VehicleDamageControllerTest : public gametest::DrivingFixture {
protected:
    using Json = engine::Json;

    // A 2 x 1 x 4 m box vehicle of 1,000 kg facing +Z, 5 m up with no gravity: one dentable
    // panel, a lamp at each end, a damage fall-off falling from 1 to 0 over the radius, no noise
    // and a restore at once without a lift. `tune` edits the document, `beforeStart` runs
    // once it is loaded and before the controller collects its parts.
    game::VehicleDamageController& Crate(const std::function<void(Json&)>& tune = {},
                                         const std::function<void()>& beforeStart = {}) {
        // Each curve key is a time, a value and the slopes in and out, so slopes of -1 between the
        // values 1 and 0 give a straight line. The lamps stand 0.1 m inside the end faces: a hit
        // on the front face has one lamp right behind it and the other 3.9 m away.
        Json crate = Json::parse(R"({"name": "Crate", "position": [0, 5, 0],
            "components": [{"type": "Rigidbody", "Mass": 1000, "UseGravity": false}, {"type": "BoxCollider", "Size": [2, 1, 4]},
                           {"type": "VehicleDamageController", "UseNoise": false, "SmoothMeshRestore": false,
                            "MoveCarWhileRestoring": false, "DamageDistanceCurve": {"keys": [[0, 1, 0, -1], [1, 0, -1, 0]]}}],
            "children": [
              {"name": "Panel", "scale": [2, 1, 4], "components": [{"type": "MeshFilter", "SharedMesh": "meshes/PanelBox"}, {"type": "MeshRenderer"}]},
              {"name": "Front Lamp", "position": [0, 0, 1.9], "components": [{"type": "DamageableObject", "Health": 10}]},
              {"name": "Rear Lamp", "position": [0, 0, -1.9], "components": [{"type": "DamageableObject", "Health": 10}]}]})");
        // The edits have to come before the document is dumped to text, since the loader sees only
        // that text.
        if (tune) tune(crate);
        LoadObjects(crate.dump(), "damage scene");
        if (beforeStart) beforeStart();
        Frames(1, Step);
        return *CurrentScene().Find("Crate")->GetComponent<game::VehicleDamageController>();
    }
    // The damage controller's entry of a crate document.
    static Json& Controller(Json& crate) {
        // The result refers into the document, so writing through it changes what gets loaded.
        // Without a controller the failure is recorded and the crate itself is returned, merely to
        // have something to refer to.
        for (Json& component : crate["components"]) {
            if (component["type"] == "VehicleDamageController") return component;
        }
        ADD_FAILURE() << "no damage controller";
        return crate;
    }
    // Smooth repairs with the lift, as the content vehicles have them.
    static void SmoothWithLift(Json& crate) {
        Controller(crate)["SmoothMeshRestore"] = true;
        Controller(crate)["MoveCarWhileRestoring"] = true;
    }
    // A 0.5 x 0.1 x 0.5 m flap on the crate's roof that can be knocked loose and torn off.
    static Json Flap(const std::string& name, float x) {
        // The height of 0.55 is the roof at 0.5 plus half the flap's thickness of 0.1, so the flap
        // rests on the crate. Its hinge runs across the vehicle along the flap's rear edge, 0.25 m
        // behind its middle.
        Json flap = Json::parse(R"({"position": [0, 0.55, 0], "components": [{"type": "BoxCollider", "Size": [0.5, 0.1, 0.5]},
            {"type": "DetachableObject", "Joints": [{"hingeAnchor": [0, 0, -0.25], "hingeAxis": [1, 0, 0]}]}]})");
        flap["name"] = name;
        flap["position"][0] = x;
        return flap;
    }
    // A head-on hit at the front face: the other side comes at `speed` m/s against +Z.
    static engine::Collision FrontHit(float speed, int contacts = 1) {
        // The contacts lie on the front face at x = 0, 0.3, 0.6 and so on, which fits a crate
        // still standing where it was loaded. Velocity and normal both point into the body, so the
        // hit is fully aligned. A negative speed turns the velocity outwards but leaves the normal
        // as it is.
        engine::Collision collision;
        collision.RelativeVelocity = Vector3(0, 0, -speed);
        for (int i = 0; i < contacts; ++i) {
            collision.AddContact({Vector3(0.3f * i, 5, 2), Vector3(0, 0, -1), 0.f});
        }
        return collision;
    }
    static game::DamageableObject& Part(game::VehicleDamageController& crate, const char* name) {
        return *crate.GetTransform().Find(name)->GetObject().GetComponent<game::DamageableObject>();
    }
    // Gives the largest shift, in metres, among the vertices that started between minZ and maxZ,
    // measured in metres from the crate's centre. The band goes by the undamaged place, so a
    // vertex pushed out of it still counts. The factor 4 is exact for shifts along z and
    // overstates those along x and y, where the panel's scale is 2 and 1; checks against zero are
    // not affected. A band without vertices gives 0.
    static float MaxDisplacement(const game::DamageMeshData& mesh, float minZ, float maxZ) {
        float largest = 0.f;
        for (std::size_t i = 0; i < mesh.Verts.size(); ++i) {
            const float z = mesh.InitialVerts[i].z * 4.f;
            if (z < minZ || z > maxZ) continue;
            largest = std::max(largest, glm::length(mesh.Verts[i] - mesh.InitialVerts[i]) * 4.f);
        }
        return largest;
    }
};

TEST_F(VehicleDamageControllerTest, DiscoveryCollectsMeshesPartsAndTheCentre) {
    game::VehicleDamageController& crate = Crate();
    ASSERT_EQ(crate.DamageableMeshes.size(), 1u);
    // Six faces of 13 x 13 vertices, 1,014 in all. Faces do not share the vertices along their
    // edges.
    EXPECT_EQ(crate.DamageableMeshes[0].Verts.size(), 6u * 13 * 13);
    EXPECT_EQ(crate.DamageableObjects.size(), 2u);
    EXPECT_FLOAT_EQ(crate.InitialMass, 1000.f);
    EXPECT_NEAR(glm::length(crate.LocalCenterPoint), 0.f, 1e-4f);
    EXPECT_EQ(Logged.Errors(), 0);
}

// A single contact gives at most one record, so counting records shows which hit got past the
// threshold, somewhere between 0.9 and 1.1 m/s. The `false` passed to OnCollision marks a new
// contact, `true` a staying one.
TEST_F(VehicleDamageControllerTest, AnEnterHitBelowTheThresholdDoesNothingAboveItDentsAtOnce) {
    game::VehicleDamageController& crate = Crate();
    int records = 0;
    crate.OnDamageAction.Subscribe([&](game::DamageData) { ++records; });
    crate.OnCollision(FrontHit(0.9f), false);
    EXPECT_EQ(records, 0);
    crate.OnCollision(FrontHit(1.1f), false);
    EXPECT_EQ(records, 1);
    EXPECT_TRUE(crate.DamageQueue.empty()); // drained inside the callback
}

TEST_F(VehicleDamageControllerTest, AHeadOnHitDentsTheFrontAndDamagesTheNearPartMost) {
    game::VehicleDamageController& crate = Crate();
    crate.OnCollision(FrontHit(15.f, 4), false);
    const game::DamageMeshData& panel = crate.DamageableMeshes[0];
    EXPECT_GT(MaxDisplacement(panel, 1.5f, 2.1f), 0.01f);
    // Exactly zero, not merely small: with these settings the radius ends at 3 m even for the
    // hardest hit, and this band starts 3 m behind the front face.
    EXPECT_EQ(MaxDisplacement(panel, -2.1f, -1.0f), 0.f);
    // The dent goes into the body, along the hit.
    float frontZ = 0.f;
    // Starting from 0 and taking the minimum, this turns negative only if some vertex moved
    // backwards, towards the centre.
    for (std::size_t i = 0; i < panel.Verts.size(); ++i) frontZ = std::min(frontZ, (panel.Verts[i] - panel.InitialVerts[i]).z);
    EXPECT_LT(frontZ, 0.f);
    EXPECT_LT(Part(crate, "Front Lamp").Health, 10.f);
    EXPECT_FLOAT_EQ(Part(crate, "Rear Lamp").Health, 10.f);
    // The mesh drawn and the working copy agree after the drain.
    EXPECT_EQ(crate.DamageableMeshes[0].Mesh->Vertices, panel.Verts);
}

TEST_F(VehicleDamageControllerTest, ContactsRadiusAndMassFactorFollowTheRecordRules) {
    game::VehicleDamageController& crate = Crate();
    std::vector<game::DamageData> records;
    crate.OnDamageAction.Subscribe([&](game::DamageData data) { records.push_back(data); });
    // Four contacts are offered and three recorded. Each record carries a third, so the shares add
    // up to one whole hit.
    crate.OnCollision(FrontHit(10.f, 4), false);
    ASSERT_EQ(records.size(), 3u); // at most MaxContactPoints
    for (const auto& record : records) EXPECT_FLOAT_EQ(record.DamageMultiplier, 1.f / 3.f);
    // No other body is set in the collision. That counts as hitting the static world and leaves
    // the factor at 1.
    EXPECT_FLOAT_EQ(records[0].MassFactor, 1.f);
}

TEST_F(VehicleDamageControllerTest, PerpendicularHitsAndAFullQueueLeaveEverythingAlone) {
    game::VehicleDamageController& crate = Crate();
    int records = 0;
    crate.OnDamageAction.Subscribe([&](game::DamageData) { ++records; });
    engine::Collision grazing = FrontHit(20.f);
    grazing.RelativeVelocity = Vector3(20, 0, 0); // along the face: alignment 0
    crate.OnCollision(grazing, false);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(MaxDisplacement(crate.DamageableMeshes[0], -3.f, 3.f), 0.f);

    // AddDamageToQueue accepts records beyond the limit; the queue's length is checked in
    // OnCollision. The contacts sent here are staying ones, because an accepted new contact would
    // be drained at once and the count would be lost.
    for (int i = 0; i < 201; ++i) crate.AddDamageToQueue({});
    crate.OnCollision(FrontHit(20.f), true); // 201 queued: ignored
    EXPECT_EQ(crate.DamageQueue.size(), 201u);
    crate.DamageQueue.pop_back();
    crate.OnCollision(FrontHit(20.f), true); // exactly 200: accepted
    EXPECT_EQ(crate.DamageQueue.size(), 201u);
}

TEST_F(VehicleDamageControllerTest, TwoRecordsReachingAPartDealOneSetDamageWithTheLarger) {
    game::VehicleDamageController& crate = Crate();
    std::vector<float> changes;
    // Damage is reported as a negative change and repair as a positive one, hence the minus signs
    // below.
    Part(crate, "Front Lamp").OnChangeHealthAction.Subscribe([&](float change) { changes.push_back(change); });
    // The stronger record goes in first, so a rule that simply kept the latest one would give a
    // different amount from the single hit further down.
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -20), Vector3(0, 0, -1), 1.f, 1.f});
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -10), Vector3(0, 0, -1), 1.f, 1.f});
    crate.ChecDamageQueue();
    ASSERT_EQ(changes.size(), 1u);
    // The larger of the two: the 20 m/s record alone deals the same.
    const float dealt = -changes[0];
    // The repair reports a change too, so the list is cleared after it and not before.
    crate.ForceRestoreCar();
    changes.clear();
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -20), Vector3(0, 0, -1), 1.f, 1.f});
    crate.ChecDamageQueue();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(-changes[0], dealt);
}

TEST_F(VehicleDamageControllerTest, ForceRestoreBringsBackEveryVertexPartAndTheMass) {
    game::VehicleDamageController& crate = Crate();
    crate.OnCollision(FrontHit(25.f, 3), false);
    crate.RB->SetMass(900.f);
    ASSERT_GT(MaxDisplacement(crate.DamageableMeshes[0], -3.f, 3.f), 0.f);
    // With SmoothMeshRestore off, the repair is complete when this call returns, so no frames are
    // run before the checks.
    crate.RestoreCar();
    const game::DamageMeshData& panel = crate.DamageableMeshes[0];
    EXPECT_EQ(panel.Verts, panel.InitialVerts);
    EXPECT_EQ(panel.Mesh->Vertices, panel.InitialVerts);
    EXPECT_FLOAT_EQ(Part(crate, "Front Lamp").Health, 10.f);
    EXPECT_FLOAT_EQ(crate.RB->Mass(), 1000.f);
}

TEST_F(VehicleDamageControllerTest, SmoothRestoreBlendsAndEndsExactlyOnTheUndamagedShape) {
    game::VehicleDamageController& crate = Crate(SmoothWithLift);
    crate.OnCollision(FrontHit(25.f, 3), false);
    // Taken before the repair because the lift is measured from where the body stands when it
    // begins. The body must end one metre higher, not two, although RestoreCar is called twice.
    const Vector3 start = crate.RB->Position();
    crate.RestoreCar();
    crate.RestoreCar(); // twice: one repair runs
    EXPECT_TRUE(crate.RB->IsKinematic());
    Run(0.1f);
    EXPECT_GT(crate.RB->Position().y, start.y);
    Run(1.5f);
    EXPECT_FALSE(crate.IsRestoring());
    EXPECT_FALSE(crate.RB->IsKinematic());
    EXPECT_NEAR(crate.RB->Position().y, start.y + 1.f, 1e-3f);
    // Compared exactly: a blend that stopped a rounding error short of the recorded vertices would
    // fail.
    EXPECT_EQ(crate.DamageableMeshes[0].Verts, crate.DamageableMeshes[0].InitialVerts);
}

// A mesh collider without a mesh filter is dented through a copy of its mesh, which the
// collider then uses: a ray at the dent finds the surface where the dent put it.
TEST_F(VehicleDamageControllerTest, ADentedMeshColliderWithoutAFilterCollidesWithTheDentedShape) {
    engine::LoadContext context("damage scene");
    // This crate goes without the usual box collider, whose undented front would stop the ray at z
    // = 2. The ray can then meet only the shell.
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), engine::Json::parse(R"({"type": "Scene",
        "objects": [{"name": "Crate", "position": [0, 5, 0],
          "components": [{"type": "Rigidbody", "Mass": 1000, "UseGravity": false, "IsKinematic": true},
                         {"type": "VehicleDamageController", "UseNoise": false, "SmoothMeshRestore": false,
                          "MaxDeformRadiusInMaxMag": 6, "DeformMultiplier": 1,
                          "DamageDistanceCurve": {"keys": [[0, 1, 0, -1], [1, 0, -1, 0]]}}],
          "children": [{"name": "Shell", "scale": [2, 1, 4],
                        "components": [{"type": "MeshCollider", "SharedMesh": "meshes/PanelBox"}]}]}]})"),
                                                       context));
    Frames(1, Step);
    auto& crate = *CurrentScene().Find("Crate")->GetComponent<game::VehicleDamageController>();
    ASSERT_EQ(crate.DamageableMeshes.size(), 1u);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
    const auto before = world.Raycast(Vector3(0, 5, 10), Vector3(0, 0, -1), 20.f);
    ASSERT_TRUE(before.has_value());
    // A body's mesh collider is its convex hull: the dent must reach the front corners.
    EXPECT_NEAR(before->Point.z, 2.f, 0.02f);
    // The corners on the far side are about 1.1 m from the nearest contact: 1 m across and 0.5 m
    // up or down. The radius has to be larger than that for all four front corners of the hull to
    // give way.
    crate.OnCollision(FrontHit(15.f, 4), false);
    // The ray is cast after a step, so that the physics works with the changed shape.
    Frames(1, Step);
    const auto after = world.Raycast(Vector3(0, 5, 10), Vector3(0, 0, -1), 20.f);
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(after->Point.z, before->Point.z - 0.02f);
}

// The dent looks up the vertices near the hit instead of testing them all; over hits that come
// back to one place (vertices move away from where they started), grazing ones and ones that
// cover the panel, every vertex ends where the rule for all vertices puts it.
TEST_F(VehicleDamageControllerTest, DentsReachExactlyTheVerticesTheRadiusHoldsOverRepeatedHits) {
    // Calls DoSetDamage directly, with neither collision nor queue in between, and compares the
    // panel after each hit with `expected`, a second copy of the vertices that is carried on from
    // hit to hit.
    game::VehicleDamageController& crate = Crate();
    game::DamageMeshData& panel = crate.DamageableMeshes[0];
    const engine::Transform& transform = *panel.Transform;
    const Vector3 scale = transform.LossyScale();
    struct Hit {
        Vector3 Point;
        float Speed;
    };
    // The first two hits are alike, so the second has to find vertices by where they are now and
    // not by where they began. The last one is above the cap of 50 and is clamped to it, which
    // gives the full 3 m radius.
    const Hit hits[] = {
        {{0, 5, 2}, 4.f}, {{0, 5, 2}, 4.f}, {{0, 5, 1.9f}, 6.f}, {{0.4f, 5.2f, 1.95f}, 2.f},
        {{0, 5, 1.85f}, 12.f}, {{0.9f, 5.4f, 2.f}, 3.f}, {{0, 5, 1.8f}, 60.f},
    };
    std::vector<Vector3> expected = panel.Verts;
    for (const Hit& hit : hits) {
        SCOPED_TRACE(hit.Speed);
        const game::DamageData data{hit.Point, Vector3(0, 0, -hit.Speed), Vector3(0, 0, -1), 1.f, 1.f};
        // The rule, over every vertex: the controller's radius, strength and a linear fall-off.
        const Vector3 force = engine::math::ClampMagnitude(data.DamageForce, crate.MaxCollisionMagnitude);
        const float magnitude = glm::length(force);
        const Vector3 toCentre = glm::normalize(crate.CenterPoint() - hit.Point);
        // A head-on hit on the centre line has both dot products at 1 and gives 1 x (1 + 1) x 0.3
        // = 0.6. A force aimed straight away from the centre gives 0.
        const float strength = glm::dot(data.SurfaceNormal, force / magnitude) * (glm::dot(force / magnitude, toCentre) + 1.f) * 0.3f;
        // In metres, and in proportion to the clamped force: 25 out of 50 reaches half as far as
        // 50 does.
        const float radius = crate.MaxDeformRadiusInMaxMag * magnitude * crate.DamageFactor / crate.MaxCollisionMagnitude;
        const Vector3 local = transform.InverseTransformPoint(hit.Point);
        // The direction is turned into the panel's axes without its scale, so the division is what
        // converts metres to panel units. A head-on hit of 4 m/s moves a vertex by up to 0.6 x 4 x
        // 0.01 = 0.024 m before DamageFactor and DeformMultiplier, which is 0.006 along the
        // panel's z.
        const Vector3 step = transform.InverseTransformDirection(force) / scale * (crate.DamageFactor * strength * 0.01f * crate.DeformMultiplier);
        int moved = 0;
        for (Vector3& vertex : expected) {
            // Distances are measured in metres and from the vertex's present place, dented or not.
            // In panel units the reach would be four times as long along z as along y.
            const Vector3 offset = (vertex - local) * scale;
            const float distanceSquared = glm::dot(offset, offset);
            if (distanceSquared >= radius * radius) continue;
            // The fall-off is read at the squared distance over the squared radius. At half the
            // radius a vertex therefore still moves by 1 - 0.25 = 0.75 of the full step.
            vertex += step * (1.f - distanceSquared / (radius * radius));
            ++moved;
        }
        // A hit that reached no vertex would let the comparison below pass without testing
        // anything.
        EXPECT_GT(moved, 0);
        crate.DoSetDamage(data);
        ASSERT_EQ(panel.Verts.size(), expected.size());
        float worst = 0.f;
        for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, glm::distance(panel.Verts[i], expected[i]) * 4.f);
        EXPECT_LT(worst, 1e-5f);
    }
    // Since the hits bypassed the queue, the test has to finish the damage itself before the drawn
    // mesh can be compared with the working copy.
    crate.FinalizeDamage();
    EXPECT_EQ(panel.Mesh->Vertices, panel.Verts);
}

TEST_F(VehicleDamageControllerTest, TheOtherBodysMassScalesTheDamageOnlyBelowATenthOfTheVehicles) {
    game::VehicleDamageController& crate = Crate();
    std::vector<game::DamageData> records;
    crate.OnDamageAction.Subscribe([&](game::DamageData data) { records.push_back(data); });
    struct Case {
        const char* Name;
        bool Body;
        float Mass;
        bool Kinematic;
        float Factor;
    };
    // Up to and including a tenth of the vehicle's mass the factor is the square root of the mass
    // ratio; above that it is 1. So 50 kg against 1,000 gives sqrt(0.05), about 0.22, while 150 kg
    // already counts in full. A kinematic body counts in full whatever its mass, as the static
    // world does.
    const Case cases[] = {
        {"the static world", false, 0, false, 1.f},
        {"a barrel of a twentieth", true, 50, false, std::sqrt(0.05f)},
        {"a tenth exactly", true, 100, false, std::sqrt(0.1f)},
        {"a crate of 0.15", true, 150, false, 1.f},
        {"a crate of half", true, 500, false, 1.f},
        {"a lorry", true, 5000, false, 1.f},
        {"a kinematic barrel", true, 50, true, 1.f},
    };
    std::map<std::string, float> dealt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::Collision hit = FrontHit(12.f);
        if (c.Body) {
            engine::SceneObject& other = CurrentScene().CreateObject(c.Name);
            // Well away from the crate, so the physics makes no contact of its own between the two
            // and only the made-up collision connects them.
            other.GetTransform().SetPosition(Vector3(0, 20, 20));
            auto& body = other.AddComponent<engine::Rigidbody>();
            body.SetMass(c.Mass);
            body.SetIsKinematic(c.Kinematic);
            hit.OtherBody = &body;
        }
        records.clear();
        crate.OnCollision(hit, false);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NEAR(records[0].MassFactor, c.Factor, 1e-6f);
        // Read before the restore, which puts the lamp back to 10 for the next case.
        dealt[c.Name] = 10.f - Part(crate, "Front Lamp").Health;
        crate.ForceRestoreCar();
    }
    // The light barrel dents and breaks less than the heavy crate.
    EXPECT_GT(dealt["a barrel of a twentieth"], 0.f);
    EXPECT_LT(dealt["a barrel of a twentieth"], 0.5f * dealt["a crate of half"]);
    EXPECT_FLOAT_EQ(dealt["a lorry"], dealt["a crate of half"]);
}

TEST_F(VehicleDamageControllerTest, ALastingContactPushingOutwardsCountsAsTheOtherSidesPushInwards) {
    game::VehicleDamageController& crate = Crate();
    struct Case {
        const char* Name;
        Vector3 Relative, Impulse, Normal; // at the front face's centre
        Vector3 Force, RecordNormal;
    };
    // A force that points out of the body is negated as a whole, its sideways part included, and
    // the normal is turned to match. In the last case the impulse already points inwards, so the
    // force keeps its direction and only the normal turns.
    const Case cases[] = {
        {"pushing in", {0, 0, -20}, {0, 0, 0}, {0, 0, -1}, {0, 0, -20}, {0, 0, -1}},
        {"pulling out", {0, 0, 20}, {0, 0, 0}, {0, 0, 1}, {0, 0, -20}, {0, 0, -1}},
        {"sliding out and across", {5, 0, 20}, {0, 0, 0}, {0, 0, 1}, {-5, 0, -20}, {0, 0, -1}},
        // The impulse outweighs the speed: it gives the force (x 0.001) and its direction.
        {"an impulse out", {0, 0, 0.5f}, {0, 0, 30000}, {0, 0, 1}, {0, 0, -30}, {0, 0, -1}},
        {"an impulse in", {0, 0, 0.5f}, {0, 0, -30000}, {0, 0, 1}, {0, 0, -30}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // OnCollision leaves staying contacts in the queue, so the record of the case before has
        // to be removed for the size check to hold.
        crate.DamageQueue.clear();
        engine::Collision stay;
        stay.RelativeVelocity = c.Relative;
        stay.Impulse = c.Impulse;
        stay.AddContact({Vector3(0, 5, 2), c.Normal, 0.f});
        crate.OnCollision(stay, true);
        ASSERT_EQ(crate.DamageQueue.size(), 1u); // staying contacts wait for the physics step
        const game::DamageData& record = crate.DamageQueue.back();
        EXPECT_LT(glm::distance(record.DamageForce, c.Force), 1e-4f);
        EXPECT_LT(glm::distance(record.SurfaceNormal, c.RecordNormal), 1e-5f);
    }
    // A new contact is taken as it comes: pulling out, it aims away from the centre and dents nothing.
    crate.DamageQueue.clear();
    // The negative speed gives a relative velocity of +20 along z. The first contact's normal
    // opposes it. The added one agrees with it, but the force then points straight away from the
    // centre, where the strength (-1 + 1) x 0.3 comes to nothing.
    engine::Collision enter = FrontHit(-20.f);
    enter.AddContact({Vector3(0, 5, 2), Vector3(0, 0, 1), 0.f});
    int records = 0;
    crate.OnDamageAction.Subscribe([&](game::DamageData) { ++records; });
    crate.OnCollision(enter, false);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(MaxDisplacement(crate.DamageableMeshes[0], -3.f, 3.f), 0.f);
}

TEST_F(VehicleDamageControllerTest, TheDentReachesStrictlyInsideARadiusThatGrowsWithTheForce) {
    // A probe below the panel: vertices on the crate's axis at 0, 1.5 and 3 m behind the hit
    // point, and parts at 1.4, 1.5, 2.9 and 3 m; the fall-off is 1 over the whole radius, so
    // whatever the radius reaches moves or takes damage.
    auto probe = std::make_unique<engine::Mesh>();
    probe->Vertices = {{0, 0, 2}, {0, 0, 0.5f}, {0, 0, -1}};
    probe->RecalculateBounds();
    game::VehicleDamageController& crate = Crate(
        [](Json& crate) {
            Controller(crate)["DamageDistanceCurve"] = Json::parse(R"({"keys": [[0, 1, 0, 0], [1, 1, 0, 0]]})");
            for (float distance : {1.4f, 1.5f, 2.9f, 3.f}) {
                // std::to_string writes six decimals, as in Part at 1.400000. The lookup further
                // down builds its names from the same float values, so the two agree. A health of
                // 1,000 leaves plenty in reserve for both hits.
                crate["children"].push_back({{"name", "Part at " + std::to_string(distance)},
                                             {"position", {0, 0, 2.f - distance}},
                                             {"components", Json::array({{{"type", "DamageableObject"}, {"Health", 1000}}})}});
            }
        },
        [&] {
            // The filter points to a mesh that the test owns, so `probe` has to outlive the use of
            // the crate. The object is added before the first frame because that is when the
            // controller collects its meshes.
            engine::SceneObject& object = CurrentScene().CreateObject("Probe", &CurrentScene().Find("Crate")->GetTransform());
            object.AddComponent<engine::MeshFilter>().SharedMesh = probe.get();
        });
    // The pointer stays valid only as long as no entry is added to DamageableMeshes or removed
    // from it.
    const game::DamageMeshData* probeEntry = nullptr;
    for (const auto& entry : crate.DamageableMeshes) {
        if (entry.Transform->GetObject().Name == "Probe") probeEntry = &entry;
    }
    ASSERT_NE(probeEntry, nullptr);
    struct Case {
        float Force;         // capped at 50, the force of the 3 m radius
        float Radius;
        bool Moved[3];       // the probe's vertices at 0, 1.5 and 3 m
        bool Damaged[4];     // the parts at 1.4, 1.5, 2.9 and 3 m
    };
    // A force of 100 is clamped to 50 and reaches 3 m; 25 reaches half as far. Whatever lies
    // exactly on the radius is left alone, which the parts just inside and exactly on it show: 1.4
    // beside 1.5 m, and 2.9 beside 3 m.
    const Case cases[] = {
        {100.f, 3.f, {true, true, false}, {true, true, true, false}},
        {25.f, 1.5f, {true, false, false}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Force);
        crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -c.Force), Vector3(0, 0, -1), 1.f, 1.f});
        crate.ChecDamageQueue();
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(probeEntry->Verts[static_cast<std::size_t>(v)] != probeEntry->InitialVerts[static_cast<std::size_t>(v)],
                      c.Moved[v])
                << "vertex " << v;
        }
        int p = 0;
        for (float distance : {1.4f, 1.5f, 2.9f, 3.f}) {
            EXPECT_EQ(Part(crate, ("Part at " + std::to_string(distance)).c_str()).Health < 1000.f, c.Damaged[p++])
                << "part at " << distance;
        }
        // Without this the second, weaker case would still find the vertices and parts that the
        // first one had changed.
        crate.ForceRestoreCar();
    }
}

TEST_F(VehicleDamageControllerTest, NoiseScalesEachVertexsDentByTheNoiseOfItsUndamagedPlace) {
    game::VehicleDamageController& crate = Crate([](Json& crate) { Controller(crate)["NoiseSize"] = 7; });
    const game::DamageMeshData& panel = crate.DamageableMeshes[0];
    // Gives an undamaged crate the same hit each time, notes how far every vertex moved and
    // repairs it again, so the two results differ by the noise alone.
    const auto dent = [&](bool noise) {
        crate.UseNoise = noise;
        crate.OnCollision(FrontHit(20.f), false);
        std::vector<Vector3> moved(panel.Verts.size());
        for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = panel.Verts[i] - panel.InitialVerts[i];
        crate.ForceRestoreCar();
        return moved;
    };
    const std::vector<Vector3> plain = dent(false);
    const std::vector<Vector3> rough = dent(true);
    int checked = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Noise only scales a dent. Where the plain hit moved nothing, the noisy one must not move
        // anything either.
        if (glm::length(plain[i]) < 1e-5f) {
            EXPECT_EQ(rough[i], Vector3(0.f));
            continue;
        }
        const Vector3& vertex = panel.InitialVerts[i];
        // The noise is looked up by the undamaged x and y in panel units, so a vertex keeps its
        // factor however often it is dented. A noise of 0.25 gives 0.75 of the plain dent, 0.5
        // leaves it as it is and 0.75 gives 1.25 of it.
        const float noise = engine::PerlinNoise(7.f * vertex.x, 7.f * vertex.y) + 0.5f;
        EXPECT_LT(glm::distance(rough[i], plain[i] * noise), 1e-6f) << i;
        ++checked;
    }
    // Vertices that did not move are skipped above, so a hit that missed the panel would otherwise
    // pass unnoticed.
    EXPECT_GT(checked, 20);
}

TEST_F(VehicleDamageControllerTest, IgnoreListsKeepMeshesAndCollidersOutOfTheDents) {
    game::VehicleDamageController& crate = Crate([](Json& crate) {
        const auto node = [](const std::string& name, Json components, Json children = Json::array()) {
            return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
        };
        const Json filter = Json::parse(R"([{"type": "MeshFilter", "SharedMesh": "meshes/Box"}, {"type": "MeshRenderer"}])");
        const Json collider = Json::parse(R"([{"type": "MeshCollider", "SharedMesh": "meshes/Box"}])");
        Json both = filter;
        both.push_back(collider[0]);
        Json& children = crate["children"];
        children.push_back(node("Ignored Mesh", filter));
        children.push_back(node("Ignored Collider", collider));
        children.push_back(node("Mesh With Ignored Collider", both));
        children.push_back(node("Collider Alone", collider));
        children.push_back(node("Shelf", filter, Json::array({node("Under The Shelf", both)})));
        Json& controller = Controller(crate);
        // The three lists act separately. The first takes out a mesh. The second takes out only a
        // collider, so a node that has both keeps its mesh and is dented without its collider
        // following. The third ends the search below a node.
        controller["IgnoreDeformMeshes"] = {"#Crate/Ignored Mesh"};
        controller["IgnoreDeformColliders"] = {"#Crate/Ignored Collider", "#Crate/Mesh With Ignored Collider"};
        controller["IgnoreFindInChildsMeshesAndColliders"] = {"#Crate/Shelf"};
    });
    EXPECT_EQ(Logged.Errors(), 0);
    std::map<std::string, bool> collected; // name: with a collider that follows
    // The entries are told apart by name alone, so the names of the nodes in this scene have to
    // differ.
    for (const auto& entry : crate.DamageableMeshes) collected[entry.Transform->GetObject().Name] = entry.MeshCollider.Get() != nullptr;
    // Below an ignored transform nothing is taken; the transform itself still is.
    const std::map<std::string, bool> expected = {
        {"Panel", false}, {"Mesh With Ignored Collider", false}, {"Collider Alone", true}, {"Shelf", false}};
    EXPECT_EQ(collected, expected);
}

TEST_F(VehicleDamageControllerTest, AMeshColliderOnADentedPanelFollowsTheDent) {
    // Standing still as part of the world: the panel's collider is a triangle mesh.
    game::VehicleDamageController& crate = Crate([](Json& crate) {
        // Only the controller is kept; its copy is made before the old list is replaced. Without a
        // body the panel's collider is the exact mesh and not a hull that would span the dent, and
        // without the box there is no flat front to stop the ray.
        crate["components"] = Json::array({Controller(crate)});
        crate["children"][0]["components"].push_back(Json::parse(R"({"type": "MeshCollider", "SharedMesh": "meshes/PanelBox"})"));
    });
    const game::DamageMeshData& panel = crate.DamageableMeshes[0];
    ASSERT_NE(panel.MeshCollider.Get(), nullptr);
    const auto face = [] {
        const auto hit = engine::Physics::Raycast(Vector3(0.f, 5.f, 10.f), Vector3(0, 0, -1), 20.f);
        // A ray that meets nothing gives 99, far from the expected depths, so a miss fails the
        // checks.
        return hit ? hit->Point.z : 99.f;
    };
    EXPECT_NEAR(face(), 2.f, 1e-3f);

    crate.OnCollision(FrontHit(25.f), false);
    std::size_t centre = 0;
    // The hit lands in the middle of the front face. With 13 vertices to a side, the seventh
    // stands exactly there, and the dent at this vertex can be compared with what the ray finds.
    for (std::size_t i = 0; i < panel.InitialVerts.size(); ++i) {
        if (glm::distance(panel.InitialVerts[i], Vector3(0, 0, 0.5f)) < 1e-5f) centre = i;
    }
    // Converted from panel units to metres, with the sign turned so that a dent inwards is
    // positive.
    const float depth = -(panel.Verts[centre] - panel.InitialVerts[centre]).z * 4.f;
    ASSERT_GT(depth, 0.02f);
    Frames(1, Step);
    // The tolerance is a tenth of the depth. A collider that had kept its old shape would be off
    // by the whole depth.
    EXPECT_NEAR(face(), 2.f - depth, 0.1f * depth);
    crate.RestoreCar();
    Frames(1, Step);
    EXPECT_NEAR(face(), 2.f, 1e-3f);
}

TEST_F(VehicleDamageControllerTest, CopySettingsTakesTheDamageAndRestoreSettingsAndLeavesTheRest) {
    game::VehicleDamageController& crate = Crate();
    engine::SceneObject& otherObject = CurrentScene().CreateObject("Other");
    // Inactive before the controller is added, as this object serves only as a source of settings.
    otherObject.SetActive(false);
    auto& other = otherObject.AddComponent<game::VehicleDamageController>();
    other.DamageFactor = 2;
    other.MaxCollisionMagnitude = 40;
    other.MaxImpulseMagnitude = 20;
    other.MaxDeformRadiusInMaxMag = 2;
    other.DeformMultiplier = 0.5f;
    // Flat at one half, so the damage worked out at the end of the test does not depend on the
    // distance to the lamp.
    other.DamageDistanceCurve = engine::AnimationCurve({{0.f, 0.5f, 0.f, 0.f}, {1.f, 0.5f, 0.f, 0.f}});
    other.MaxContactPoints = 2;
    other.MaxDamageQueueCount = 50;
    other.UseNoise = true;
    other.NoiseSize = 4;
    other.CalculateNormals = false;
    other.MoveCarWhileRestoring = true;
    other.SmoothMeshRestore = true;
    other.SmoothRestoreSpeed = 3;
    other.SmoothRestoreCurve = engine::AnimationCurve({{0.f, 0.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}});
    other.EnableLogAndGizmo = true;
    // A single empty entry is enough to show that the list is not copied, since the crate's own
    // list must still be empty afterwards.
    other.IgnoreDeformMeshes = {nullptr};
    const std::size_t meshes = crate.DamageableMeshes.size();

    crate.CopySettings(other);
    EXPECT_EQ(crate.DamageFactor, 2.f);
    EXPECT_EQ(crate.MaxCollisionMagnitude, 40.f);
    EXPECT_EQ(crate.MaxImpulseMagnitude, 20.f);
    EXPECT_EQ(crate.MaxDeformRadiusInMaxMag, 2.f);
    EXPECT_EQ(crate.DeformMultiplier, 0.5f);
    EXPECT_EQ(crate.DamageDistanceCurve.Evaluate(0.3f), 0.5f);
    EXPECT_EQ(crate.MaxContactPoints, 2);
    EXPECT_EQ(crate.MaxDamageQueueCount, 50);
    EXPECT_TRUE(crate.UseNoise);
    EXPECT_EQ(crate.NoiseSize, 4);
    EXPECT_FALSE(crate.CalculateNormals);
    EXPECT_TRUE(crate.MoveCarWhileRestoring);
    EXPECT_TRUE(crate.SmoothMeshRestore);
    EXPECT_EQ(crate.SmoothRestoreSpeed, 3.f);
    EXPECT_FLOAT_EQ(crate.SmoothRestoreCurve.Evaluate(0.5f), other.SmoothRestoreCurve.Evaluate(0.5f));
    // Lists, the log switch and what was collected stay as they were.
    EXPECT_FALSE(crate.EnableLogAndGizmo);
    EXPECT_TRUE(crate.IgnoreDeformMeshes.empty());
    EXPECT_EQ(crate.DamageableMeshes.size(), meshes);
    // The curves are copies of their own.
    other.SmoothRestoreCurve.Keys[1].Value = 5;
    other.DamageDistanceCurve = engine::AnimationCurve({{0.f, 0.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}});
    EXPECT_FLOAT_EQ(crate.SmoothRestoreCurve.Evaluate(1.f), 1.f);

    // The copied fall-off is the one the dents use: a hit deals the copied curve's half.
    crate.UseNoise = false;
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -20), Vector3(0, 0, -1), 1.f, 1.f});
    crate.ChecDamageQueue();
    // 0.6 x (20 x 2) x 0.5 at the lamp 0.1 m in.
    EXPECT_NEAR(10.f - Part(crate, "Front Lamp").Health, 0.6f * 40.f * 0.5f, 1e-3f);
}

TEST_F(VehicleDamageControllerTest, ASmoothRestoreLiftsAndUprightsTheBodyOnlyWhenItMovesTheCar) {
    struct Case {
        const char* Name;
        bool Move;
        bool KinematicBefore;
    };
    for (const Case& c : {Case{"moving the car", true, false}, Case{"in place", false, false},
                          Case{"in place, held kinematic", false, true}}) {
        SCOPED_TRACE(c.Name);
        // Crate looks its vehicle up by name, so the one from the case before has to be destroyed,
        // and a frame run, before the next is loaded in the same place.
        if (engine::SceneObject* previous = CurrentScene().Find("Crate")) {
            CurrentScene().Destroy(*previous);
            Frames(1, Step);
        }
        game::VehicleDamageController& crate = Crate([&](Json& crate) {
            Controller(crate)["SmoothMeshRestore"] = true;
            Controller(crate)["MoveCarWhileRestoring"] = c.Move;
        });
        const engine::Quaternion tilted = engine::math::Euler(Vector3(20, 30, 10));
        crate.RB->SetRotation(tilted);
        // Some motion for the repair to stop: the velocity has to be zero as soon as RestoreCar
        // returns.
        crate.RB->SetVelocity(Vector3(3, 0, 0));
        Frames(1, Step);
        // Position and rotation are read after the step that carried the moving body along. The
        // body is made kinematic only after that, so the step is the same in all three cases.
        const Vector3 start = crate.RB->Position();
        const engine::Quaternion before = crate.GetTransform().Rotation();
        const float yaw = crate.GetTransform().EulerAngles().y;
        crate.RB->SetIsKinematic(c.KinematicBefore);
        crate.RestoreCar();
        EXPECT_EQ(glm::length(crate.RB->Velocity()), 0.f);
        EXPECT_EQ(crate.RB->IsKinematic(), c.Move || c.KinematicBefore);
        // Lifting at twice the restore speed: 0.08 m a step, a metre in 0.25 s.
        Frames(5, Step);
        EXPECT_NEAR(crate.RB->Position().y, start.y + (c.Move ? 0.4f : 0.f), 1e-3f);
        RunUntil([&] { return !crate.IsRestoring(); }, 3.f);
        ASSERT_FALSE(crate.IsRestoring());
        EXPECT_FALSE(crate.RB->IsKinematic()) << "a smooth repair always hands the body back to the physics";
        EXPECT_NEAR(crate.RB->Position().y, start.y + (c.Move ? 1.f : 0.f), 1e-3f);
        // The lift keeps the heading and takes out pitch and roll. A repair in place leaves the
        // tilt alone.
        const engine::Quaternion expected = c.Move ? engine::math::Euler(Vector3(0, yaw, 0)) : before;
        EXPECT_NEAR(engine::math::Angle(crate.GetTransform().Rotation(), expected), 0.f, 0.05f);
    }
}

TEST_F(VehicleDamageControllerTest, RestoringAnUndamagedVehicleChangesNoHealth) {
    game::VehicleDamageController& crate = Crate();
    int changes = 0;
    for (const auto& entry : crate.DamageableObjects) {
        entry.DamageableObject->OnChangeHealthAction.Subscribe([&](float) { ++changes; });
    }
    const std::vector<Vector3> shape = crate.DamageableMeshes[0].Mesh->Vertices;
    crate.ForceRestoreCar();
    // The same check on the smooth path, which does its work over several frames instead of inside
    // the call.
    crate.SmoothMeshRestore = true;
    crate.RestoreCar();
    Run(1.f);
    ASSERT_FALSE(crate.IsRestoring());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(crate.DamageableMeshes[0].Mesh->Vertices, shape);
    // A damaged one reports each repair once.
    crate.OnCollision(FrontHit(15.f), false);
    ASSERT_GT(changes, 0);
    changes = 0;
    crate.RestoreCar();
    Run(1.f);
    // One report although the crate has two lamps: the rear one was out of the hit's reach and has
    // nothing to repair.
    EXPECT_EQ(changes, 1);
}

TEST_F(VehicleDamageControllerTest, ASmoothRestoreBringsTornOffPartsBackATenthOfASecondApartAfterTheLift) {
    game::VehicleDamageController& crate = Crate([](Json& crate) {
        SmoothWithLift(crate);
        // Spaced by their own width of 0.5 m, the flaps cover the 2 m roof from side to side. The
        // order in which they are added is the order of DetachableObjects, and the repair follows
        // it.
        for (const auto& [name, x] : {std::pair{"Flap A", -0.75f}, {"Flap B", -0.25f}, {"Flap C", 0.25f}, {"Flap D", 0.75f}}) {
            crate["children"].push_back(Flap(name, x));
        }
    });
    const std::string names[] = {"Flap A", "Flap B", "Flap C", "Flap D"};
    ASSERT_EQ(crate.DetachableObjects.size(), 4u);
    std::map<std::string, game::DetachableObject*> flaps;
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(crate.DetachableObjects[i]->GetObject().Name, names[i]);
        flaps[names[i]] = crate.DetachableObjects[i].Get();
    }
    // A, C and D torn off, B only hanging loose.
    for (const auto& [name, flap] : flaps) flap->SetAsLoose();
    for (const char* name : {"Flap A", "Flap C", "Flap D"}) flaps[name]->Detach();
    Frames(1, Step);

    const float start = crate.RB->Position().y;
    crate.RestoreCar();
    int frame = 0, lifted = -1;
    std::map<std::string, int> back;
    // The cap of 200 frames, 4 s, keeps a repair that does not end from hanging the test.
    while (crate.IsRestoring() && frame < 200) {
        Frames(1, Step);
        ++frame;
        // The first frame at the full metre, less a margin for rounding. At 0.08 m a step that is
        // the 13th, because 12 steps make only 0.96 m.
        if (lifted < 0 && crate.RB->Position().y >= start + 1.f - 1e-4f) lifted = frame;
        for (const auto& [name, flap] : flaps) {
            // Only the first frame in which a flap is neither loose nor detached is noted; later
            // ones do not overwrite it.
            if (!back.count(name) && !flap->IsLoose() && !flap->IsDetached()) back[name] = frame;
        }
        // Asked again after the frame, because the repair may have ended in it and handed the body
        // back to the physics.
        if (crate.IsRestoring()) {
            ASSERT_TRUE(crate.RB->IsKinematic()) << frame;
        }
    }
    ASSERT_GT(lifted, 0);
    ASSERT_EQ(back.size(), 4u);
    // Five steps of 0.02 s make up the wait of 0.1 s. Counted from the end of the lift, A is due
    // after 5 frames, C after 10 and D after 15. B comes right after A in the list and has no
    // wait, so it shares A's frame.
    EXPECT_NEAR(back["Flap A"] - lifted, 5, 1) << "the first torn-off part waits 0.1 s after the lift";
    EXPECT_EQ(back["Flap B"], back["Flap A"]) << "a loose part comes back without a wait of its own";
    EXPECT_EQ(back["Flap C"] - back["Flap A"], 5);
    EXPECT_EQ(back["Flap D"] - back["Flap C"], 5);
    for (const auto& [name, flap] : flaps) EXPECT_EQ(flap->GetTransform().Parent(), &crate.GetTransform()) << name;
}

TEST_F(VehicleDamageControllerTest, ASecondRestoreAbandonsTheFirstAndStartsOverFromWhereItStands) {
    game::VehicleDamageController& crate = Crate(SmoothWithLift);
    crate.OnCollision(FrontHit(25.f, 3), false);
    const float start = crate.RB->Position().y;
    crate.RestoreCar();
    Frames(5, Step);
    const float partway = crate.RB->Position().y;
    ASSERT_NEAR(partway, start + 0.4f, 1e-3f);
    // The first lift still has 0.6 m to go. The new repair does not finish it but lifts a full
    // metre from here, so the body ends 1.4 m above where it started.
    crate.RestoreCar();
    int frames = 0;
    while (crate.IsRestoring() && frames < 200) {
        Frames(1, Step);
        ++frames;
        // One repair runs: nothing hands the body back to the physics before it ends.
        if (crate.IsRestoring()) {
            ASSERT_TRUE(crate.RB->IsKinematic()) << frames;
        }
    }
    EXPECT_FALSE(crate.RB->IsKinematic());
    EXPECT_NEAR(crate.RB->Position().y, partway + 1.f, 1e-3f);
    EXPECT_EQ(crate.DamageableMeshes[0].Verts, crate.DamageableMeshes[0].InitialVerts);
}

} // namespace
