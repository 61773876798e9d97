// The wheel collider in content: its designer fields load (nested records included),
// clone, and are validated when the wheel comes alive.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/Instantiate.h"
#include "engine/data/LoadContext.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelTypes.h"
#include "tests/engine/physics/WheelTestCar.h"

namespace engine::test {
namespace {

// Each test starts with the physics and wheel types registered on top of the fixture's scene,
// because the JSON below names its components by type string and the last part of the first test
// looks the wheel up in the same registry.
class WheelTypesTest : public WheelCarFixture {
protected:
    void SetUp() override {
        WheelCarFixture::SetUp();
        RegisterPhysicsTypes();
        RegisterWheelTypes();
        RegisterWheelTypes(); // twice is harmless
    }

    // Fills the current scene from the text itself and then finds the car by name. The path given
    // to the context serves as the prefix of error lines, which one test compares word for word. A
    // failed load is only a non-fatal expectation here, so callers assert the returned pointer
    // before they use it.
    SceneObject* Load(const char* text) {
        LoadContext context("scenes/WheelTest.json");
        EXPECT_TRUE(SceneSerializer::LoadSceneJson(CurrentScene(), Json::parse(text), context));
        return CurrentScene().Find("Car");
    }
};

constexpr const char* CarScene = R"({"type": "Scene", "objects": [
    {"name": "Car", "position": [0, 1, 0], "components": [
        {"type": "BoxCollider", "Size": [1.8, 0.6, 4.2]}, {"type": "Rigidbody", "Mass": 1200}],
     "children": [{"name": "Wheel", "position": [0.8, -0.2, 1.4], "components": [
        {"type": "WheelCollider", "Radius": 0.33, "Mass": 18, "SuspensionDistance": 0.25,
         "Center": [0, 0.05, 0], "ForceAppPointDistance": 0.1, "WheelDampingRate": 0.5,
         "SuspensionSpring": {"Spring": 40000, "Damper": 5000, "TargetPosition": 0.3},
         "ForwardFriction": {"ExtremumSlip": 0.3, "ExtremumValue": 1.1, "AsymptoteSlip": 0.7,
                             "AsymptoteValue": 0.6, "Stiffness": 0.9},
         "SidewaysFriction": {"ExtremumSlip": 0.25, "ExtremumValue": 1.2, "AsymptoteSlip": 0.6,
                              "AsymptoteValue": 0.8, "Stiffness": 1.1}}]}]}]})";

// Shared by the loading and the cloning test, so its numbers have to change together with
// CarScene. Non-fatal expectations let one run report every field that is wrong.
void ExpectLoadedFields(const WheelCollider& wheel) {
    EXPECT_FLOAT_EQ(wheel.Radius(), 0.33f);
    EXPECT_FLOAT_EQ(wheel.Mass(), 18.f);
    EXPECT_FLOAT_EQ(wheel.SuspensionDistance(), 0.25f);
    EXPECT_EQ(wheel.Center(), Vector3(0.f, 0.05f, 0.f));
    EXPECT_FLOAT_EQ(wheel.ForceAppPointDistance(), 0.1f);
    EXPECT_FLOAT_EQ(wheel.WheelDampingRate(), 0.5f);
    // The records are compared whole with ==, and their values follow member order: spring,
    // damper, target position. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(wheel.SuspensionSpring(), (WheelSpringConfig{40000, 5000, 0.3f}));
    EXPECT_EQ(wheel.ForwardFriction(), (WheelFrictionCurve{0.3f, 1.1f, 0.7f, 0.6f, 0.9f}));
    EXPECT_EQ(wheel.SidewaysFriction(), (WheelFrictionCurve{0.25f, 1.2f, 0.6f, 0.8f, 1.1f}));
}

TEST_F(WheelTypesTest, DesignerFieldsLoadWithTheirNestedRecords) {
    SceneObject* car = Load(CarScene);
    ASSERT_NE(car, nullptr);
    auto* wheel = car->GetTransform().Find("Wheel")->GetObject().GetComponent<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    ExpectLoadedFields(*wheel);
    // The wheel must have found the body on its parent, as its own object has none.
    EXPECT_EQ(wheel->AttachedRigidbody(), car->GetComponent<Rigidbody>());
    EXPECT_EQ(Logged.Errors(), 0);
    const TypeInfo* info = TypeRegistry::Find("WheelCollider");
    ASSERT_NE(info, nullptr);
    // The same names the JSON uses must be known to the type's field table; the streamed name
    // tells which one is missing.
    for (const char* field : {"Radius", "Mass", "SuspensionDistance", "Center", "SuspensionSpring",
                              "ForceAppPointDistance", "WheelDampingRate", "ForwardFriction", "SidewaysFriction"}) {
        EXPECT_NE(info->FindField(field), nullptr) << field;
    }
}

TEST_F(WheelTypesTest, ClonesCarryEveryDesignerField) {
    SceneObject* car = Load(CarScene);
    ASSERT_NE(car, nullptr);
    SceneObject* clone = Instantiate(car);
    ASSERT_NE(clone, nullptr);
    auto* wheel = clone->GetTransform().Find("Wheel")->GetObject().GetComponent<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    ExpectLoadedFields(*wheel);
    // The cloned wheel has to attach to the clone's body. A pointer merely copied from the
    // original would still lead to the first car and fail here.
    EXPECT_EQ(wheel->AttachedRigidbody(), clone->GetComponent<Rigidbody>());
}

TEST_F(WheelTypesTest, UnusableLoadedValuesGiveOneErrorLineEachAndSafeValues) {
    // Three values are unusable: a zero radius, a negative mass and a zero slip inside a nested
    // record. The other wheel fields are left out, so exactly three errors are expected.
    SceneObject* car = Load(R"({"type": "Scene", "objects": [
        {"name": "Car", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "Mass": 1200}],
         "children": [{"name": "Wheel", "components": [
            {"type": "WheelCollider", "Radius": 0, "Mass": -3,
             "ForwardFriction": {"ExtremumSlip": 0}}]}]}]})");
    ASSERT_NE(car, nullptr);
    auto* wheel = car->GetTransform().Find("Wheel")->GetObject().GetComponent<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    // The total is checked besides the separate lines, so that an additional, unexpected error
    // also fails the test.
    EXPECT_EQ(Logged.Errors(), 3);
    // Shape values are checked as they load, so their lines name the file and the field.
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "scenes/WheelTest.json: /objects/0/children/0/components/0/Radius: 0 must be above 0; using 0.35"),
              1);
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "scenes/WheelTest.json: /objects/0/children/0/components/0/Mass: -3 must be above 0; using 20"),
              1);
    // This line names the component and its object instead of the file, and reaches the nested
    // value with a dot.
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "WheelCollider 'Wheel': ForwardFriction.ExtremumSlip 0 must be above 0; using 0.4"),
              1);
    EXPECT_FLOAT_EQ(wheel->Radius(), 0.35f);
    EXPECT_FLOAT_EQ(wheel->Mass(), 20.f);
    EXPECT_FLOAT_EQ(wheel->ForwardFriction().ExtremumSlip, 0.4f);
    // The replaced values then have to carry 50 steps of simulation, and the count staying at 3
    // shows that nothing is reported again while stepping.
    Steps(50);
    EXPECT_EQ(Logged.Errors(), 3);
}

} // namespace
} // namespace engine::test
