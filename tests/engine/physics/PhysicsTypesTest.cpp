/*
 * Checks that the physics components can be built by name from scene data and then simulate.
 * Registration fills the type registry, the scene serializer looks the types up while it reads the
 * JSON, and the resulting objects are first inspected field by field and then stepped. The second
 * test thus covers the whole path from text to a crate resting on the ground.
 */
#include "engine/physics/PhysicsTypes.h"

#include <gtest/gtest.h>

#include "engine/data/LoadContext.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class PhysicsTypesTest : public test::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        RegisterPhysicsTypes();
        RegisterPhysicsTypes(); // twice is harmless
    }
};

TEST_F(PhysicsTypesTest, EveryComponentIsRegisteredUnderItsName) {
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "TerrainCollider", "CharacterController", "HingeJoint", "ConfigurableJoint"}) {
        // The name looked up here is the one a scene file gives as a component's "type".
        const TypeInfo* info = TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        // A registry entry without a creation function could be found by name but would not build
        // a component.
        EXPECT_TRUE(static_cast<bool>(info->CreateComponent)) << name;
    }
}

TEST_F(PhysicsTypesTest, ASceneFileBuildsBodiesCollidersAndJointsThatSimulate) {
    // JSON has no number for infinity, so the unbreakable joint spells BreakForce as the string
    // "inf". Enum values such as "Limited" and "X" are strings too.
    const Json scene = Json::parse(R"({
      "type": "Scene",
      "objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "Size": [20, 1, 20]}]},
        {"name": "Crate", "position": [0, 3, 0], "layer": 4,
         "components": [
           {"type": "Rigidbody", "Mass": 20, "Drag": 0.1, "AngularDrag": 0.2, "UseGravity": true},
           {"type": "BoxCollider", "Center": [0, 0.25, 0], "Size": [1, 1.5, 1], "IsTrigger": false},
           {"type": "ConfigurableJoint", "Axis": [0, 1, 0], "XMotion": "Free", "YMotion": "Free",
            "ZMotion": "Limited", "AngularXMotion": "Locked", "LinearLimit": 5, "LinearLimitSpring": 1000,
            "BreakForce": "inf"}
         ],
         "children": [
           {"name": "Lid", "position": [0, 1.1, 0],
            "components": [
              {"type": "CapsuleCollider", "Radius": 0.2, "Height": 1, "Direction": "X"},
              {"type": "SphereCollider", "Radius": 0.1, "IsTrigger": true},
              {"type": "HingeJoint", "UseLimits": true, "Limits": {"Min": -10, "Max": 80, "Bounciness": 0.1},
               "UseSpring": true, "Spring": {"Spring": 5, "Damper": 1, "TargetPosition": 30}}
            ]}
         ]},
        {"name": "Walker", "position": [5, 0, 0],
         "components": [{"type": "CharacterController", "Radius": 0.3, "Height": 1.8, "Center": [0, 0.9, 0],
                         "SlopeLimit": 40, "StepOffset": 0.25}]},
        {"name": "Land", "position": [-50, -1, -50],
         "components": [{"type": "TerrainCollider", "Resolution": 2, "Size": [100, 1, 100],
                         "Heights": [0, 0, 0, 0], "AlphamapResolution": 1, "LayerCount": 2, "Weights": [0.25, 0.75]}]}
      ]
    })");
    LoadContext context("scenes/Test");
    ASSERT_TRUE(SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
    EXPECT_EQ(context.ErrorCount(), 0);
    SceneObject* crate = CurrentScene().Find("Crate");
    ASSERT_NE(crate, nullptr);
    Rigidbody& body = *crate->GetComponent<Rigidbody>();
    EXPECT_EQ(body.Mass(), 20.f);
    EXPECT_FLOAT_EQ(body.Drag(), 0.1f);
    EXPECT_FLOAT_EQ(body.AngularDrag(), 0.2f);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->Size(), Vector3(1.f, 1.5f, 1.f));
    // The collider must find the body on its own object although both come from the same component
    // list.
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->AttachedRigidbody(), &body);
    const ConfigurableJoint& hitch = *crate->GetComponent<ConfigurableJoint>();
    EXPECT_EQ(hitch.ZMotion(), JointMotion::Limited);
    EXPECT_EQ(hitch.AngularXMotion(), JointMotion::Locked);
    EXPECT_EQ(hitch.LinearLimitSpring(), 1000.f);
    SceneObject* lid = CurrentScene().Find("Crate/Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->GetComponent<CapsuleCollider>()->Direction(), CapsuleDirection::X);
    EXPECT_TRUE(lid->GetComponent<SphereCollider>()->IsTrigger());
    // Lid has no Rigidbody, so its colliders belong to the body of its parent, Crate.
    EXPECT_EQ(lid->GetComponent<CapsuleCollider>()->AttachedRigidbody(), &body);
    const HingeJoint& hinge = *lid->GetComponent<HingeJoint>();
    EXPECT_TRUE(hinge.UseLimits());
    EXPECT_EQ(hinge.Limits().Max, 80.f);
    EXPECT_EQ(hinge.Spring().TargetPosition, 30.f);
    const CharacterController& walker = *CurrentScene().Find("Walker")->GetComponent<CharacterController>();
    EXPECT_FLOAT_EQ(walker.StepOffset(), 0.25f);
    const TerrainCollider& land = *CurrentScene().Find("Land")->GetComponent<TerrainCollider>();
    // The single alphamap cell weighs layer 0 at 0.25 and layer 1 at 0.75, so layer 1 wins.
    EXPECT_EQ(land.DominantLayer(0, 0), 1);

    // At 0.02 s a frame this is 3 s, while the drop of 2.5 m takes about 0.7 s. The box reaches
    // 0.25 - 0.75 = -0.5 below the crate's origin, so the origin comes to rest at y = 0.5.
    Frames(150);
    // The crate landed on the ground on its offset box.
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
    // The one joint counted is the crate's ConfigurableJoint. The hinge sits on Lid, keeps its
    // loaded values, but does not enter the simulation.
    EXPECT_EQ(World().JointCount(), 1); // the hinge has no body of its own
}

} // namespace
} // namespace engine
