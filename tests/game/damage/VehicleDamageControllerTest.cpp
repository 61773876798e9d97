#include "game/damage/VehicleDamageController.h"

#include <gtest/gtest.h>

#include "engine/data/SceneSerializer.h"
#include "game/game/GameTypes.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

class VehicleDamageControllerTest : public gametest::DrivingFixture {
protected:
    // A 2 x 1 x 4 m box vehicle of 1,000 kg facing +Z: one dentable panel, a lamp at each end.
    game::VehicleDamageController& Crate(const std::string& extra = "") {
        engine::LoadContext context("damage scene");
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), engine::Json::parse(R"({"type": "Scene",
            "objects": [{"name": "Crate", "position": [0, 5, 0],
              "components": [{"type": "Rigidbody", "Mass": 1000, "UseGravity": false}, {"type": "BoxCollider", "Size": [2, 1, 4]},
                             {"type": "VehicleDamageController", "UseNoise": false, "SmoothMeshRestore": false,
                              "MoveCarWhileRestoring": false, "DamageDistanceCurve": {"keys": [[0, 1, 0, -1], [1, 0, -1, 0]]})" +
                                                                                               extra + R"(}],
              "children": [
                {"name": "Panel", "scale": [2, 1, 4], "components": [{"type": "MeshFilter", "SharedMesh": "meshes/PanelBox"}, {"type": "MeshRenderer"}]},
                {"name": "Front Lamp", "position": [0, 0, 1.9], "components": [{"type": "DamageableObject", "Health": 10}]},
                {"name": "Rear Lamp", "position": [0, 0, -1.9], "components": [{"type": "DamageableObject", "Health": 10}]}]}]})"),
            context));
        Frames(1, Step);
        return *CurrentScene().Find("Crate")->GetComponent<game::VehicleDamageController>();
    }
    // A head-on hit at the front face: the other side comes at `speed` m/s against +Z.
    static engine::Collision FrontHit(float speed, int contacts = 1) {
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
    EXPECT_EQ(crate.DamageableMeshes[0].Verts.size(), 6u * 13 * 13);
    EXPECT_EQ(crate.DamageableObjects.size(), 2u);
    EXPECT_FLOAT_EQ(crate.InitialMass, 1000.f);
    EXPECT_NEAR(glm::length(crate.LocalCenterPoint), 0.f, 1e-4f);
    EXPECT_EQ(Logged.Errors(), 0);
}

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
    EXPECT_EQ(MaxDisplacement(panel, -2.1f, -1.0f), 0.f);
    // The dent goes into the body, along the hit.
    float frontZ = 0.f;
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
    crate.OnCollision(FrontHit(10.f, 4), false);
    ASSERT_EQ(records.size(), 3u); // at most MaxContactPoints
    for (const auto& record : records) EXPECT_FLOAT_EQ(record.DamageMultiplier, 1.f / 3.f);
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
    Part(crate, "Front Lamp").OnChangeHealthAction.Subscribe([&](float change) { changes.push_back(change); });
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -20), Vector3(0, 0, -1), 1.f, 1.f});
    crate.AddDamageToQueue({Vector3(0, 5, 2), Vector3(0, 0, -10), Vector3(0, 0, -1), 1.f, 1.f});
    crate.ChecDamageQueue();
    ASSERT_EQ(changes.size(), 1u);
    // The larger of the two: the 20 m/s record alone deals the same.
    const float dealt = -changes[0];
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
    crate.RestoreCar();
    const game::DamageMeshData& panel = crate.DamageableMeshes[0];
    EXPECT_EQ(panel.Verts, panel.InitialVerts);
    EXPECT_EQ(panel.Mesh->Vertices, panel.InitialVerts);
    EXPECT_FLOAT_EQ(Part(crate, "Front Lamp").Health, 10.f);
    EXPECT_FLOAT_EQ(crate.RB->Mass(), 1000.f);
}

TEST_F(VehicleDamageControllerTest, SmoothRestoreBlendsAndEndsExactlyOnTheUndamagedShape) {
    game::VehicleDamageController& crate = Crate(R"(, "SmoothMeshRestore": true, "MoveCarWhileRestoring": true)");
    crate.OnCollision(FrontHit(25.f, 3), false);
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
    EXPECT_EQ(crate.DamageableMeshes[0].Verts, crate.DamageableMeshes[0].InitialVerts);
}

} // namespace
