/*
 * Follows a hood through its states: attached to a vehicle, loose on a hinge with its own body,
 * detached and falling, and restored. Each test builds small box vehicles from JSON through the
 * scene loader, so parts start as they would from content, then pushes the part on by damage, by
 * direct calls or by stepping frames. Several checks depend on the frame between a call and its
 * effect, such as a part without a hinge, which comes off in the next frame. Going loose moves
 * mass from the vehicle to the part, so the vehicle's mass is watched along the way.
 */
#include "game/damage/DetachableObject.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/BoxCollider.h"
#include "game/game/GameTypes.h"
#include "game/core/VehicleController.h"
#include "game/damage/VehicleDamageController.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Json;
using engine::Vector3;

constexpr float Inf = std::numeric_limits<float>::infinity();

// What the hood hangs on: its rear edge, folding about the vehicle's X axis.
Json RearHinge() {
    // The limits from -60 to 0 degrees let the hood swing to one side of its closed position only.
    return Json::parse(R"({"hingeAnchor": [0, 0, -0.5], "hingeAxis": [1, 0, 0],
                           "useLimits": true, "minLimit": -60, "maxLimit": 0, "bounciness": 0.2})");
}

enum class Base {
    Vehicle,                  // body, vehicle base and damage controller
    VehicleWithoutController, // body and vehicle base only
    Rack,                     // a plain collider: no body above the part
};

// Shortcuts into one built vehicle. The scene owns the objects, and Body, Vehicle and Damage are
// null when the chosen base does not have them.
struct Rig {
    engine::SceneObject* Root = nullptr;
    engine::Rigidbody* Body = nullptr;
    game::VehicleController* Vehicle = nullptr;
    game::VehicleDamageController* Damage = nullptr;
    game::DetachableObject* Part = nullptr;

    engine::Transform& Hood() const { return Part->GetTransform(); }
    // Looked up on each call, because the hood has a body only while it is loose or detached and
    // loses it again on restore.
    engine::Rigidbody* HoodBody() const { return Part->GetObject().GetComponent<engine::Rigidbody>(); }
};

class DetachableObjectTest : public gametest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // A fixed seed makes the random choice of a joint the same in each run.
        engine::Random::Global().Seed(11);
    }

    // A floating 2 x 1 x 4 m, 1,000 kg box vehicle facing +Z (its body ignores gravity and
    // nothing is near, so only the tests move it) with a 1.6 x 0.1 x 1 m hood 1.5 m forward.
    // `part` holds the hood's DetachableObject fields, `hood` extra keys of the hood's node.
    // One frame runs, so every component has started.
    Rig Build(Json part, Base base = Base::Vehicle, const Json& hood = Json::object()) {
        // The name must be unique in the scene: the vehicle is found by it later, and the COM
        // reference is a path that starts with it.
        const std::string name = "Van" + std::to_string(_Built);
        Json root = Json::parse(R"({"position": [0, 5, 0],
            "components": [{"type": "BoxCollider", "Size": [2, 1, 4]}],
            "children": [
              {"name": "COM"},
              {"name": "Shell", "scale": [2, 1, 4],
               "components": [{"type": "MeshFilter", "SharedMesh": "meshes/Box"}, {"type": "MeshRenderer"}]},
              {"name": "Hood", "position": [0, 0.6, 1.5],
               "components": [{"type": "BoxCollider", "Size": [1.6, 0.1, 1]}]}]})");
        root["name"] = name;
        // Vehicles in one test stand 12 m apart, at x = 0, 12, 24 and so on, so that they do not
        // touch.
        root["position"][0] = 12 * _Built++;
        Json& components = root["components"];
        // The rack gets no body, so a hinge there has nothing to connect to.
        if (base != Base::Rack) {
            components.push_back({{"type", "Rigidbody"}, {"Mass", 1000}, {"UseGravity", false}});
            components.push_back({{"type", "VehicleController"}, {"COM", "#" + name + "/COM"}});
        }
        if (base == Base::Vehicle) components.push_back({{"type", "VehicleDamageController"}, {"UseNoise", false}});
        // Index 2 is the hood in the child list above; a child inserted before it would shift the
        // index.
        Json& hoodNode = root["children"][2];
        part["type"] = "DetachableObject";
        hoodNode["components"].push_back(part);
        // These keys are written over the node, so `hood` may add children, rotation or scale, but
        // a "components" key would replace the collider and the part.
        for (const auto& [key, value] : hood.items()) hoodNode[key] = value;

        engine::LoadContext context("detachable scene");
        Json scene = {{"type", "Scene"}, {"objects", Json::array({root})}};
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
        Frames(1, Step);

        Rig rig;
        rig.Root = CurrentScene().Find(name);
        rig.Body = rig.Root->GetComponent<engine::Rigidbody>();
        rig.Vehicle = rig.Root->GetComponent<game::VehicleController>();
        rig.Damage = rig.Root->GetComponent<game::VehicleDamageController>();
        rig.Part = rig.Root->GetTransform().Find("Hood")->GetObject().GetComponent<game::DetachableObject>();
        EXPECT_NE(rig.Part, nullptr);
        // A reference or field that the loader could not resolve would show up here rather than as
        // a puzzling failure later.
        EXPECT_EQ(Logged.Errors(), 0);
        return rig;
    }

    // The part's fields from JSON text, with `joints` as its hinge configurations.
    static Json WithJoints(const std::string& fields, Json joints = Json::array({RearHinge()})) {
        Json part = Json::parse(fields);
        part["Joints"] = std::move(joints);
        return part;
    }

    // A head-on hit at the vehicle's front face, the other side coming at 10 m/s against +Z.
    static engine::Collision FrontHit(const Rig& rig) {
        engine::Collision collision;
        collision.RelativeVelocity = Vector3(0, 0, -10);
        // The vehicle is 4 m long around its origin, so local z = 2 is its front face.
        collision.AddContact({rig.Root->GetTransform().TransformPoint(Vector3(0, 0, 2)), Vector3(0, 0, -1), 0.f});
        return collision;
    }

    // The rotation setters normalise again, which may move the last bit.
    static void ExpectSameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected) {
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.f, 1e-6f);
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
        EXPECT_LT(glm::length(actual - expected), tolerance)
            << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", " << expected.y
            << ", " << expected.z << ")";
    }

private:
    int _Built = 0;
};

TEST_F(DetachableObjectTest, LooseHealthWearsDownOrASingleHitMustReachTheLooseForce) {
    struct Case {
        const char* Name;
        bool UseLoseHealth;
        float LooseForce;
        std::vector<float> Hits;
        std::vector<bool> Loose;   // after each hit
        std::vector<float> Health; // LooseHealth after each hit
    };
    // Worn down: 1 - 0.4 - 0.4 - 0.3 = -0.1 crosses zero at the third hit, and the fourth changes
    // nothing because the part is already loose. In single-hit mode the earlier hits leave no
    // trace: 0.99 is not enough, 1 is. A negative LooseForce means that no hit loosens the part.
    const Case cases[] = {
        {"worn down", true, 1, {0.4f, 0.4f, 0.3f, 0.5f}, {false, false, true, true}, {0.6f, 0.2f, -0.1f, -0.1f}},
        {"single hit", false, 1, {0.4f, 0.4f, 0.3f, 0.99f, 1.f}, {false, false, false, false, true}, {1, 1, 1, 1, 1}},
        {"never, worn", true, -1, {5, 100}, {false, false}, {-1, -1}},
        {"never, single hit", false, -1, {100}, {false}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // An unbreakable hinge makes sure that the part cannot detach in the frames stepped below.
        Json part = WithJoints(R"({"BreakForce": "inf"})");
        part["UseLoseHealth"] = c.UseLoseHealth;
        part["LooseForce"] = c.LooseForce;
        Rig rig = Build(part);
        EXPECT_FLOAT_EQ(rig.Part->LooseHealth, c.LooseForce);
        for (std::size_t i = 0; i < c.Hits.size(); ++i) {
            SCOPED_TRACE(i);
            rig.Part->SetDamageForce(c.Hits[i]);
            EXPECT_EQ(rig.Part->IsLoose(), c.Loose[i]);
            EXPECT_NEAR(rig.Part->LooseHealth, c.Health[i], 1e-5f);
        }
        const bool loose = c.Loose.back();
        EXPECT_EQ(rig.Part->Hinge() != nullptr, loose);
        EXPECT_EQ(rig.HoodBody() != nullptr, loose);
        // Going loose takes the part's mass off the vehicle. These parts give no mass of their
        // own, so the default of 0.1 applies and 999.9 remains.
        EXPECT_FLOAT_EQ(rig.Body->Mass(), loose ? 1000.f - 0.1f : 1000.f);
        Frames(5, Step);
        EXPECT_EQ(rig.Part->IsLoose(), loose);
        EXPECT_FALSE(rig.Part->IsDetached());
        // A loose part is still a child of the vehicle; only detaching ends that.
        EXPECT_EQ(rig.Hood().Parent(), &rig.Root->GetTransform());
    }
}

TEST_F(DetachableObjectTest, GoingLooseTakesTheMassKeepsTheMotionAndHangsOnTheConfiguredHinge) {
    // Uncommon values are used throughout, so a field that was not carried over to the hinge
    // cannot pass by matching a default.
    const Json joint = Json::parse(R"({"hingeAnchor": [0.2, 0.05, -0.5], "hingeAxis": [1, 0, 0],
        "useLimits": true, "minLimit": -60, "maxLimit": 5, "bounciness": 0.25,
        "useSpring": true, "springTargetPosition": -20, "springForce": 40, "springDamper": 2})");
    Rig rig = Build(WithJoints(R"({"Mass": 2.5, "Drag": 0.3, "AngularDrag": 0.4, "BreakForce": 5000,
                                   "UseLoseHealth": false, "LooseForce": 3})",
                               Json::array({joint})));
    rig.Body->SetVelocity(Vector3(1, 0, 8));
    rig.Body->SetAngularVelocity(Vector3(0, 0.5f, 0));
    // Taken before the part goes loose, because this is the motion the hood has while it is still
    // rigid with the vehicle, and its new body must continue it.
    const Vector3 expectedVelocity = rig.Body->GetPointVelocity(rig.Hood().Position());

    // Exactly the LooseForce: reaching it is enough.
    rig.Part->SetDamageForce(3);
    ASSERT_TRUE(rig.Part->IsLoose());
    EXPECT_FLOAT_EQ(rig.Body->Mass(), 997.5f);

    engine::Rigidbody* hoodBody = rig.HoodBody();
    ASSERT_NE(hoodBody, nullptr);
    EXPECT_EQ(rig.Part->RB.Get(), hoodBody);
    EXPECT_FLOAT_EQ(hoodBody->Mass(), 2.5f);
    EXPECT_FLOAT_EQ(hoodBody->Drag(), 0.3f);
    EXPECT_FLOAT_EQ(hoodBody->AngularDrag(), 0.4f);
    ExpectNear(hoodBody->Velocity(), expectedVelocity, 1e-4f);
    // The turn of 0.5 rad/s at 1.5 m forward adds about 0.75 m/s sideways. Without this check,
    // copying the vehicle's plain velocity could go unnoticed.
    EXPECT_GT(glm::length(expectedVelocity - Vector3(1, 0, 8)), 0.5f); // the spin adds to it at the hood
    ExpectNear(hoodBody->AngularVelocity(), Vector3(0, 0.5f, 0), 1e-5f);

    engine::HingeJoint* hinge = rig.Part->Hinge();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->ConnectedBody(), rig.Body);
    EXPECT_EQ(hinge->Anchor(), Vector3(0.2f, 0.05f, -0.5f));
    EXPECT_EQ(hinge->Axis(), Vector3(1, 0, 0));
    EXPECT_EQ(rig.Part->InitialPos(), Vector3(0, 0.6f, 1.5f));
    // The hood's position plus the anchor gives the same point in the vehicle's frame: (0, 0.6,
    // 1.5) + (0.2, 0.05, -0.5) = (0.2, 0.65, 1.0).
    ExpectNear(hinge->ConnectedAnchor(), Vector3(0.2f, 0.65f, 1.0f), 1e-6f);
    EXPECT_FALSE(hinge->EnableCollision());
    EXPECT_TRUE(hinge->UseLimits());
    EXPECT_FLOAT_EQ(hinge->Limits().Min, -60.f);
    EXPECT_FLOAT_EQ(hinge->Limits().Max, 5.f);
    EXPECT_FLOAT_EQ(hinge->Limits().Bounciness, 0.25f);
    EXPECT_TRUE(hinge->UseSpring());
    EXPECT_FLOAT_EQ(hinge->Spring().Spring, 40.f);
    EXPECT_FLOAT_EQ(hinge->Spring().Damper, 2.f);
    EXPECT_FLOAT_EQ(hinge->Spring().TargetPosition, -20.f);
    EXPECT_FLOAT_EQ(hinge->BreakForce(), 5000.f);
    // The configuration sets no torque limit, so the hinge can break by force but not by torque.
    EXPECT_EQ(hinge->BreakTorque(), Inf);
    // The part remembers where its anchor started in the vehicle's frame; later drift is measured
    // against this point.
    ExpectNear(rig.Part->OnStartJointPos, Vector3(0.2f, 0.65f, 1.0f), 1e-5f);
    EXPECT_EQ(rig.Hood().Parent(), &rig.Root->GetTransform());

    // Swinging with the moving, turning vehicle, the hood stays on its hinge.
    Frames(25, Step);
    EXPECT_TRUE(rig.Part->IsLoose());
    EXPECT_FALSE(rig.Part->IsDetached());
    EXPECT_EQ(rig.Part->Hinge(), hinge);
    EXPECT_EQ(rig.Hood().Parent(), &rig.Root->GetTransform());
    // Both anchors are brought into world space, where they should meet. The 2 cm leave room for
    // the solver while everything moves and turns.
    ExpectNear(rig.Hood().TransformPoint(hinge->Anchor()), rig.Root->GetTransform().TransformPoint(hinge->ConnectedAnchor()),
               0.02f);
}

TEST_F(DetachableObjectTest, ZeroLooseForceStartsLooseAndEveryRestorePicksAJointAgain) {
    // The three joints differ in the x of their anchor alone, so that value tells which one was
    // chosen.
    const Json joints = Json::parse(R"([{"hingeAnchor": [-0.5, 0, -0.5], "hingeAxis": [1, 0, 0]},
                                        {"hingeAnchor": [0, 0, -0.5], "hingeAxis": [1, 0, 0]},
                                        {"hingeAnchor": [0.5, 0, -0.5], "hingeAxis": [1, 0, 0]}])");
    Rig rig = Build(WithJoints(R"({"LooseForce": 0, "BreakForce": "inf"})", joints));
    // No hit was dealt: the frame that Build runs was enough for a LooseForce of 0 to let the part
    // go.
    ASSERT_TRUE(rig.Part->IsLoose());
    ASSERT_NE(rig.Part->Hinge(), nullptr);
    engine::Rigidbody* hoodBody = rig.HoodBody();
    ASSERT_NE(hoodBody, nullptr);
    EXPECT_NEAR(rig.Body->Mass(), 1000.f - 0.1f, 1e-3f);

    std::set<float> anchorsChosen;
    constexpr int Restores = 30;
    for (int i = 0; i < Restores; ++i) {
        SCOPED_TRACE(i);
        engine::HingeJoint* previous = rig.Part->Hinge();
        rig.Part->RestoreObject();
        ASSERT_TRUE(rig.Part->IsLoose());
        engine::HingeJoint* hinge = rig.Part->Hinge();
        ASSERT_NE(hinge, nullptr);
        // Although the part stays loose, the restore must make a new hinge, or a newly chosen
        // joint would have no effect.
        EXPECT_NE(hinge, previous);
        EXPECT_EQ(hinge->Anchor(), rig.Part->chosenJoint.hingeAnchor);
        EXPECT_EQ(rig.HoodBody(), hoodBody); // loose by configuration: the body stays
        anchorsChosen.insert(hinge->Anchor().x);
        Frames(1, Step);
        EXPECT_FALSE(rig.Part->IsDetached());
    }
    EXPECT_EQ(anchorsChosen, (std::set<float>{-0.5f, 0.f, 0.5f}));
    // The vehicle restore gives the mass back, not the part's restore.
    EXPECT_NEAR(rig.Body->Mass(), 1000.f - 0.1f * (Restores + 1), 1e-2f);
}

TEST_F(DetachableObjectTest, WithoutAJointOrABodyAboveThePartComesOffTheNextFrame) {
    struct Case {
        const char* Name;
        Base On;
        Json Joints;
    };
    // Two ways to end up without a hinge: nothing configured to hang on, or no body above to
    // connect to.
    const Case cases[] = {
        {"no joint", Base::Vehicle, Json::array()},
        {"no body", Base::Rack, Json::array({RearHinge()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rig rig = Build(WithJoints(R"({"BreakForce": "inf"})", c.Joints), c.On);
        engine::Transform& start = rig.Root->GetTransform();
        // Going loose still gives the part its own body, but with no hinge to hold it the part is
        // not yet marked as detached; that happens in the frame below.
        rig.Part->SetAsLoose();
        EXPECT_TRUE(rig.Part->IsLoose());
        EXPECT_EQ(rig.Part->Hinge(), nullptr);
        ASSERT_NE(rig.HoodBody(), nullptr);
        if (rig.Body != nullptr) {
            EXPECT_EQ(rig.Hood().Parent(), &start); // kept until the frame gives it up
            EXPECT_FLOAT_EQ(rig.Body->Mass(), 1000.f - 0.1f);
        } else {
            EXPECT_EQ(rig.Hood().Parent(), nullptr); // unparented at once
        }
        EXPECT_FALSE(rig.Part->IsDetached());

        const float height = rig.Hood().Position().y;
        Frames(1, Step);
        EXPECT_TRUE(rig.Part->IsDetached());
        // A detached part switches itself off, so its updates stop until a restore enables it
        // again.
        EXPECT_FALSE(rig.Part->Enabled());
        EXPECT_EQ(rig.Hood().Parent(), nullptr);
        Frames(10, Step);
        // Ten frames of 0.02 s are 0.2 s of free fall, about 0.2 m, so 5 cm is a cautious limit.
        EXPECT_LT(rig.Hood().Position().y, height - 0.05f); // falling freely
    }
}

// Notes, when the engine reports a broken joint, whether the part had already let go.
class BreakProbe : public engine::Component {
public:
    explicit BreakProbe(const game::DetachableObject& part) : _Part(&part) {}
    int Breaks = 0;
    bool DetachedWhenReported = false;
    void OnJointBreak(float) override {
        ++Breaks;
        // Read inside the report, since by the end of the frame the part could also have let go by
        // its own check for a missing hinge.
        DetachedWhenReported = _Part->IsDetached();
    }

private:
    const game::DetachableObject* _Part;
};

TEST_F(DetachableObjectTest, AHingeBrokenByTheEngineDetachesThePart) {
    // A weight of about 9.8 N is far above the break force of 1.
    Rig rig = Build(WithJoints(R"({"Mass": 1, "BreakForce": 1})")); // its weight alone breaks the hinge
    // Added to the same object after the part, so both are told of the same break.
    auto& probe = rig.Part->GetObject().AddComponent<BreakProbe>(*rig.Part);
    rig.Part->SetAsLoose();
    ASSERT_NE(rig.Part->Hinge(), nullptr);
    Frames(1, Step);
    EXPECT_EQ(probe.Breaks, 1);
    EXPECT_TRUE(probe.DetachedWhenReported); // in the break report itself, not a frame later
    EXPECT_TRUE(rig.Part->IsDetached());
    EXPECT_EQ(rig.Part->Hinge(), nullptr);
    EXPECT_FALSE(rig.Part->Enabled());
    EXPECT_EQ(rig.Hood().Parent(), nullptr);
}

TEST_F(DetachableObjectTest, AHingeThatDriftsMoreThanHalfAMetreFromItsHoldDetachesThePart) {
    // One case on each side of the half-metre limit.
    const std::tuple<float, bool> cases[] = {{0.4f, false}, {0.6f, true}};
    for (const auto& [drift, detaches] : cases) {
        SCOPED_TRACE(drift);
        Rig rig = Build(WithJoints(R"({"BreakForce": "inf"})"));
        rig.Part->SetAsLoose();
        Frames(2, Step);
        ASSERT_FALSE(rig.Part->IsDetached());
        // Moving the remembered point instead of the hood creates the drift without any force on
        // the hinge, so no other cause of detaching comes into play.
        rig.Part->OnStartJointPos += Vector3(0, drift, 0);
        Frames(1, Step);
        EXPECT_EQ(rig.Part->IsDetached(), detaches);
        EXPECT_EQ(rig.Part->Hinge() == nullptr, detaches);
        EXPECT_EQ(rig.Hood().Parent() == nullptr, detaches);
    }
}

TEST_F(DetachableObjectTest, DrivingForwardFastEnoughForLongEnoughTearsThePartOff) {
    // Speed moves the spring force from 10 towards 50, and the target is -10 or -40 depending on
    // the direction of travel. The part tears off after 2 s above 20 m/s, with carDirection 1
    // counting forward travel only.
    const Json joint = Json::parse(R"({"hingeAnchor": [0, 0, -0.5], "hingeAxis": [1, 0, 0],
        "springDamper": 3, "springForce": 10, "springForceMaxSpeed": 50,
        "springTargetPosition": -10, "springTargetPositionMaxSpeed": -40,
        "UseDetachSpeed": true, "maxDetachSpeed": 20, "DetachTime": 2, "carDirection": 1})");
    Rig forward = Build(WithJoints(R"({"BreakForce": "inf"})", Json::array({joint})));
    Rig backward = Build(WithJoints(R"({"BreakForce": "inf"})", Json::array({joint})));
    forward.Part->SetAsLoose();
    backward.Part->SetAsLoose();
    auto drive = [&](float forwardSpeed, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The speeds are set again before each frame, so hinge forces cannot slow the vehicles
            // below the detach speed and reset the count.
            forward.Body->SetVelocity(Vector3(0, 0, forwardSpeed));
            backward.Body->SetVelocity(Vector3(0, 0, -25));
            Frames(1, Step);
        }
    };
    auto expectSpring = [](const Rig& rig, float spring, float target) {
        engine::HingeJoint* hinge = rig.Part->Hinge();
        // This assertion leaves only the lambda when it fails, which is enough to keep the lines
        // below from using a null hinge.
        ASSERT_NE(hinge, nullptr);
        EXPECT_TRUE(hinge->UseSpring());
        EXPECT_NEAR(hinge->Spring().Spring, spring, 0.05f);
        EXPECT_FLOAT_EQ(hinge->Spring().Damper, 3.f);
        EXPECT_FLOAT_EQ(hinge->Spring().TargetPosition, target);
    };

    // Standing: the standstill force, the target of the tearing direction.
    Frames(1, Step);
    expectSpring(forward, 10, -40);

    drive(25, 60);
    // 60 frames give 1.2 s, so one frame is 0.02 s; the frame counts below build on that.
    EXPECT_NEAR(forward.Part->DetachTimer, 1.2f, 1e-3f);
    // 25 m/s is beyond maxDetachSpeed, so the force stops at its upper value of 50 instead of
    // growing further.
    expectSpring(forward, 50, -40);
    expectSpring(backward, 50, -10);
    // The backward vehicle is just as fast and gets the same force, but the wrong direction keeps
    // its timer at 0 and its target at -10.
    EXPECT_EQ(backward.Part->DetachTimer, 0.f);

    drive(15, 1); // one frame below the detach speed starts the count again
    EXPECT_EQ(forward.Part->DetachTimer, 0.f);
    // The force follows the share of the detach speed: 10 + (50 - 10) * 15 / 20 = 40.
    expectSpring(forward, 40, -40);

    // 95 frames are 1.9 s, just short of DetachTime; the next 10 bring it to 2.1 s. Had the
    // earlier 1.2 s been kept, the part would already be off.
    drive(25, 95);
    EXPECT_FALSE(forward.Part->IsDetached());
    drive(25, 10);
    EXPECT_TRUE(forward.Part->IsDetached());
    EXPECT_EQ(forward.Part->Hinge(), nullptr);
    EXPECT_EQ(forward.Hood().Parent(), nullptr);

    // More than 3 s backwards above the detach speed: still hanging on.
    EXPECT_TRUE(backward.Part->IsLoose());
    EXPECT_FALSE(backward.Part->IsDetached());
    EXPECT_EQ(backward.Hood().Parent(), &backward.Root->GetTransform());
}

TEST_F(DetachableObjectTest, CarriedPartsAreKilledOnceInEachLoosePhase) {
    // The glass sits below the lamp, so the part has to collect damageable objects at any depth,
    // not just its direct children.
    const Json hood = Json::parse(R"({"children": [
        {"name": "Lamp", "components": [{"type": "DamageableObject", "Health": 10}],
         "children": [{"name": "Glass", "components": [{"type": "DamageableObject", "Health": 5}]}]},
        {"name": "Spare", "active": false, "components": [{"type": "DamageableObject", "Health": 5}]}]})");
    Rig rig = Build(WithJoints(R"({"BreakForce": "inf"})"), Base::Vehicle, hood);
    auto part = [&](const char* path) {
        return rig.Hood().Find(path)->GetObject().GetComponent<game::DamageableObject>();
    };
    game::DamageableObject* lamp = part("Lamp");
    game::DamageableObject* glass = part("Lamp/Glass");
    game::DamageableObject* spare = part("Spare");
    ASSERT_EQ(rig.Part->DestroyableChilds.size(), 2u); // the inactive one is not carried
    int lampDeaths = 0, glassDeaths = 0;
    lamp->OnDeathAction.Subscribe([&] { ++lampDeaths; });
    glass->OnDeathAction.Subscribe([&] { ++glassDeaths; });

    Frames(3, Step); // attached: nothing dies
    EXPECT_EQ(lampDeaths + glassDeaths, 0);

    rig.Part->SetAsLoose();
    Frames(1, Step);
    EXPECT_TRUE(rig.Part->ChildsIsDestroyed);
    EXPECT_TRUE(lamp->IsDead());
    EXPECT_TRUE(glass->IsDead());
    lamp->RestoreObject(); // repaired while still hanging: not killed again in this phase
    Frames(5, Step);
    EXPECT_EQ(lampDeaths, 1);
    EXPECT_EQ(glassDeaths, 1);
    EXPECT_FALSE(lamp->IsDead());

    // The part's restore clears the flag for the next loose phase. The glass is still dead from
    // the first one and is repaired separately, since a dead part cannot die again; the lamp was
    // repaired above.
    rig.Part->RestoreObject();
    glass->RestoreObject();
    EXPECT_FALSE(rig.Part->ChildsIsDestroyed);
    // A frame in the attached state must not kill the repaired parts.
    Frames(1, Step);
    rig.Part->SetAsLoose();
    Frames(3, Step);
    EXPECT_EQ(lampDeaths, 2);
    EXPECT_EQ(glassDeaths, 2);
    EXPECT_FALSE(spare->IsDead());
}

TEST_F(DetachableObjectTest, OnlyALoosePartPassesItsHitsToTheVehicle) {
    enum class State { Attached, Loose, Detached };
    struct Case {
        const char* Name;
        Base On;
        State Part;
        int Heard;   // hits the vehicle base republished
        int Damaged; // damage records of the controller
    };
    // Only the loose state passes a hit on. Without a damage controller the vehicle base still
    // announces it, so the two counts are kept apart.
    const Case cases[] = {
        {"attached", Base::Vehicle, State::Attached, 0, 0},
        {"loose", Base::Vehicle, State::Loose, 1, 1},
        {"detached", Base::Vehicle, State::Detached, 0, 0},
        {"loose, no damage controller", Base::VehicleWithoutController, State::Loose, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rig rig = Build(WithJoints(R"({"BreakForce": "inf"})"), c.On);
        if (c.Part != State::Attached) rig.Part->SetAsLoose();
        if (c.Part == State::Detached) rig.Part->Detach();
        // The subscriptions come after this frame, so nothing but the hit made by hand below can
        // be counted.
        Frames(1, Step);
        ASSERT_EQ(rig.Part->IsDetached(), c.Part == State::Detached);

        int heard = 0, damaged = 0;
        rig.Vehicle->CollisionAction.Subscribe([&](game::VehicleController* vehicle, const engine::Collision&) {
            EXPECT_EQ(vehicle, rig.Vehicle);
            ++heard;
        });
        // With no controller there is nothing to subscribe to, and the count stays at 0 as the
        // case expects.
        if (rig.Damage != nullptr) rig.Damage->OnDamageAction.Subscribe([&](game::DamageData) { ++damaged; });
        rig.Part->OnCollisionEnter(FrontHit(rig));
        EXPECT_EQ(heard, c.Heard);
        EXPECT_EQ(damaged, c.Damaged);
    }
}

TEST_F(DetachableObjectTest, RestoreReturnsTheStartPoseParentAndColliderStates) {
    // The trim's collider is disabled, while the badge's collider is enabled on an inactive
    // object. The part must record the collider's own flag, not whether its object is active.
    const Json hood = Json::parse(R"({"rotation": [4, 0, 8], "scale": [1, 1.5, 1], "children": [
        {"name": "Trim", "position": [0, 0.1, 0],
         "components": [{"type": "BoxCollider", "Size": [1, 0.05, 0.2], "enabled": false}]},
        {"name": "Badge", "active": false, "components": [{"type": "BoxCollider", "Size": [0.1, 0.1, 0.1]}]}]})");
    Rig rig = Build(WithJoints(R"({"LooseForce": 2, "BreakForce": "inf", "DisableCollidersBeetwenLoseAndDetach": true})"),
                    Base::Vehicle, hood);
    engine::Transform& hoodTransform = rig.Hood();
    auto collider = [&](const char* path) {
        // An empty path stands for the hood itself.
        engine::Transform* at = *path ? hoodTransform.Find(path) : &hoodTransform;
        return at->GetObject().GetComponent<engine::BoxCollider>();
    };
    engine::BoxCollider* own = collider("");
    engine::BoxCollider* trim = collider("Trim");
    engine::BoxCollider* badge = collider("Badge");
    const std::vector<std::tuple<engine::Collider*, bool>> recorded = {{own, true}, {trim, false}, {badge, true}};
    ASSERT_EQ(rig.Part->CollidersWithState.size(), recorded.size());
    for (const auto& [which, enabled] : recorded) EXPECT_EQ(rig.Part->CollidersWithState.at(which), enabled);
    const Vector3 startPosition = hoodTransform.LocalPosition();
    const engine::Quaternion startRotation = hoodTransform.LocalRotation();
    const Vector3 startScale = hoodTransform.LocalScale();

    rig.Body->SetVelocity(Vector3(0, 0, 4));
    // 2 - 2.5 = -0.5, so this one hit uses up the LooseHealth.
    rig.Part->SetDamageForce(2.5f);
    ASSERT_TRUE(rig.Part->IsLoose());
    // With this option the colliders are off while the part hangs on its hinge, whatever their
    // recorded state.
    for (const auto& [which, enabled] : recorded) EXPECT_FALSE(which->Enabled());
    Frames(3, Step);
    const Vector3 swinging = rig.HoodBody()->Velocity();
    // The hood must really be moving, or halving its speed below would prove little.
    ASSERT_GT(glm::length(swinging), 3.f);
    rig.Part->Detach(); // torn off its hinge, it loses half its speed
    ExpectNear(rig.HoodBody()->Velocity(), swinging * 0.5f, 1e-5f);
    // Detaching turns on all three, even the trim that started disabled; the recorded states come
    // back with the restore.
    for (const auto& [which, enabled] : recorded) EXPECT_TRUE(which->Enabled());
    Frames(1, Step);
    EXPECT_EQ(rig.Part->Hinge(), nullptr);

    // The vehicle drives away and turns while the hood falls on its own.
    rig.Root->GetTransform().SetPositionAndRotation(Vector3(3, 6, 9), engine::math::Euler(Vector3(0, 70, 0)));
    Frames(20, Step);
    ASSERT_EQ(hoodTransform.Parent(), nullptr);

    rig.Part->RestoreObject();
    EXPECT_EQ(hoodTransform.Parent(), &rig.Root->GetTransform());
    EXPECT_EQ(hoodTransform.LocalPosition(), startPosition);
    ExpectSameRotation(hoodTransform.LocalRotation(), startRotation);
    EXPECT_EQ(hoodTransform.LocalScale(), startScale);
    for (const auto& [which, enabled] : recorded) EXPECT_EQ(which->Enabled(), enabled);
    EXPECT_TRUE(rig.Part->Enabled());
    EXPECT_FALSE(rig.Part->IsLoose());
    EXPECT_FALSE(rig.Part->IsDetached());
    EXPECT_FALSE(rig.Part->ChildsIsDestroyed);
    EXPECT_EQ(rig.Part->DetachTimer, 0.f);
    EXPECT_FLOAT_EQ(rig.Part->LooseHealth, 2.f);
    // The body goes away because this part starts attached, unlike one with a LooseForce of 0,
    // which keeps its body through a restore.
    EXPECT_EQ(rig.HoodBody(), nullptr);

    // Attached again: it rides rigidly with the vehicle and can be knocked loose anew.
    Frames(3, Step);
    // Compared exactly: with no body of its own, physics must not shift the part at all.
    EXPECT_EQ(hoodTransform.LocalPosition(), startPosition);
    ExpectSameRotation(hoodTransform.LocalRotation(), startRotation);
    // The hood's collider belongs to the vehicle's body again, not to the one that was removed.
    EXPECT_EQ(own->AttachedRigidbody(), rig.Body);
    rig.Part->SetDamageForce(1);
    EXPECT_FALSE(rig.Part->IsLoose());
    // The LooseHealth was refilled to 2, so the first hit of 1 leaves 1 and this one reaches 0,
    // which is enough to come loose.
    rig.Part->SetDamageForce(1);
    EXPECT_TRUE(rig.Part->IsLoose());
    EXPECT_NE(rig.Part->Hinge(), nullptr);
}

} // namespace
