// A loaded field goes through the rule its setter applies: a value the setter refuses is
// refused when read from a file too, with one line naming the file and the place, and the
// field keeps its default.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ValueRule.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// One row of the parametrised test below. The text in Component is pasted into a scene and loaded,
// Line is matched against what the load logged, and Read compares the field with that of an
// untouched twin. SetBad then hands the same value to the setter on the same object, and
// SetterLine is matched against what that adds to the log. The bad value is thus written twice, as
// JSON and as C++, and the two must agree.
struct RuleCase {
    std::string Name;
    // Has to be a complete JSON object with a string "type", because the test parses it again to
    // build the twin with that type.
    std::string Component;                          // the component node, with its bad field
    std::string Line;                               // the load's line, after "rules: /objects/0/components/0"
    // Returning text lets floats, vectors and limit pairs share one string comparison.
    std::function<std::string(SceneObject&)> Read;  // the field, as DescribeValue shows it
    std::function<void(SceneObject&)> SetBad;       // the setter given the same bad value
    std::string SetterLine;                         // the setter's line
    // An empty string means the setter leaves the field at its default. The three mass rows fill
    // it in: loading -1300 keeps 1, while SetMass(-1300) stores 1e-07. The initialiser lets the
    // other rows leave it out.
    std::string AfterSetter{};                      // the field after it, when not its value before
};

// WithParamInterface is added beside the fixture, so the same class serves both TEST_P and TEST_F.
// GetParam() may be called in the TEST_P body alone, since a TEST_F has no parameter set.
class LoadedFieldRulesTest : public test::PhysicsFixture, public ::testing::WithParamInterface<RuleCase> {
protected:
    void SetUp() override {
        // An override replaces the base set-up, so it has to be called by hand, and first; without
        // this call the fixture would not be prepared.
        PhysicsFixture::SetUp();
        RegisterPhysicsTypes();
    }
};

// Picks the error messages out of the captured log, in the order they were logged. It reads the
// whole log on each call and clears nothing, so a second call in one test returns the earlier
// errors again, followed by the new ones.
std::vector<std::string> ErrorLines(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.Level == LogLevel::Error) lines.push_back(line.Message);
    }
    return lines;
}

TEST_P(LoadedFieldRulesTest, RefusesWhatTheSetterRefusesAndKeepsTheDefault) {
    const RuleCase& item = GetParam();
    // The twin's type comes from the row's own JSON, so a row cannot compare its field with that
    // of a different component.
    const std::string type = Json::parse(item.Component)["type"].get<std::string>();
    // "Bad" must stay the first object, with the component as its first, because the expected line
    // carries the path /objects/0/components/0. "Fresh" has the same component with no fields
    // given, and the last argument is the name that starts the logged line.
    LoadObjects(R"({"name": "Bad", "components": [)" + item.Component + R"(]},
                   {"name": "Fresh", "components": [{"type": ")" + type + R"("}]})",
                "rules");
    // Comparing the whole list also fails on a second error, for instance one raised by "Fresh",
    // and on no error.
    EXPECT_EQ(ErrorLines(Logged), std::vector<std::string>{"rules: /objects/0/components/0" + item.Line});
    SceneObject& bad = *CurrentScene().Find("Bad");
    SceneObject& fresh = *CurrentScene().Find("Fresh");
    // The default is read from the twin rather than written in the row, so a changed default needs
    // an edit in the row's message texts but not here.
    const std::string defaultValue = item.Read(fresh);
    EXPECT_EQ(item.Read(bad), defaultValue);

    item.SetBad(bad);
    const std::vector<std::string> lines = ErrorLines(Logged);
    // An ASSERT, because lines[1] below would read past the end if the setter had logged nothing.
    // The count is two because the load's error is still in the log at index 0.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], item.SetterLine);
    // For NegativeDrag, AfterSetter is empty, so the field must still read "0"; for ZeroBodyMass
    // it must now read "1e-07" in place of "1".
    EXPECT_EQ(item.Read(bad), item.AfterSetter.empty() ? defaultValue : item.AfterSetter);
}

// JSON has no literal for infinity, so the rows write it as the string "inf" or "-inf" and give
// the setter this constant or its negative.
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Dereferences the result without a check, so the object must already have a T.
template <class T>
T& Get(SceneObject& object) {
    return *object.GetComponent<T>();
}

// The lambda at the end makes each Name part of the test's name, so a new row needs a unique one
// made of letters, digits or underscores. The infinite sizes are here because they are not finite;
// a finite negative size is accepted and belongs in the test after this one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedFieldRulesTest,
    ::testing::Values(
        RuleCase{"NegativeBodyMass", R"({"type": "Rigidbody", "Mass": -1300})",
                 "/Mass: -1300 must be finite and at least 1e-07; keeping 1",
                 [](SceneObject& o) { return DescribeValue(Get<Rigidbody>(o).Mass()); },
                 [](SceneObject& o) { Get<Rigidbody>(o).SetMass(-1300); },
                 // The setter's answer to a refused mass is the smallest one, as before.
                 "Rigidbody 'Bad': mass -1300 must be finite and at least 1e-07; using 1e-07", "1e-07"},
        RuleCase{"ZeroBodyMass", R"({"type": "Rigidbody", "Mass": 0})",
                 "/Mass: 0 must be finite and at least 1e-07; keeping 1",
                 [](SceneObject& o) { return DescribeValue(Get<Rigidbody>(o).Mass()); },
                 [](SceneObject& o) { Get<Rigidbody>(o).SetMass(0); },
                 "Rigidbody 'Bad': mass 0 must be finite and at least 1e-07; using 1e-07", "1e-07"},
        RuleCase{"InfiniteBodyMass", R"({"type": "Rigidbody", "Mass": "inf"})",
                 "/Mass: inf must be finite and at least 1e-07; keeping 1",
                 [](SceneObject& o) { return DescribeValue(Get<Rigidbody>(o).Mass()); },
                 [](SceneObject& o) { Get<Rigidbody>(o).SetMass(std::numeric_limits<float>::infinity()); },
                 "Rigidbody 'Bad': mass inf must be finite and at least 1e-07; using 1e-07", "1e-07"},
        RuleCase{"NegativeDrag", R"({"type": "Rigidbody", "Drag": -2})", "/Drag: -2 must be finite and 0 or more; keeping 0",
                 [](SceneObject& o) { return DescribeValue(Get<Rigidbody>(o).Drag()); },
                 [](SceneObject& o) { Get<Rigidbody>(o).SetDrag(-2); },
                 "Rigidbody 'Bad': drag -2 must be finite and 0 or more; unchanged"},
        RuleCase{"NegativeAngularDrag", R"({"type": "Rigidbody", "AngularDrag": -0.5})",
                 "/AngularDrag: -0.5 must be finite and 0 or more; keeping 0.05",
                 [](SceneObject& o) { return DescribeValue(Get<Rigidbody>(o).AngularDrag()); },
                 [](SceneObject& o) { Get<Rigidbody>(o).SetAngularDrag(-0.5f); },
                 "Rigidbody 'Bad': angular drag -0.5 must be finite and 0 or more; unchanged"},
        RuleCase{"InfiniteSphereRadius", R"({"type": "SphereCollider", "Radius": "inf"})",
                 "/Radius: inf must be finite; keeping 0.5",
                 [](SceneObject& o) { return DescribeValue(Get<SphereCollider>(o).Radius()); },
                 [](SceneObject& o) { Get<SphereCollider>(o).SetRadius(Infinity); },
                 "SphereCollider on 'Bad': radius inf must be finite; unchanged"},
        RuleCase{"InfiniteCapsuleHeight", R"({"type": "CapsuleCollider", "Height": "-inf"})",
                 "/Height: -inf must be finite; keeping 2",
                 [](SceneObject& o) { return DescribeValue(Get<CapsuleCollider>(o).Height()); },
                 [](SceneObject& o) { Get<CapsuleCollider>(o).SetHeight(-Infinity); },
                 "CapsuleCollider on 'Bad': height -inf must be finite; unchanged"},
        RuleCase{"InfiniteCapsuleRadius", R"({"type": "CapsuleCollider", "Radius": "inf"})",
                 "/Radius: inf must be finite; keeping 0.5",
                 [](SceneObject& o) { return DescribeValue(Get<CapsuleCollider>(o).Radius()); },
                 [](SceneObject& o) { Get<CapsuleCollider>(o).SetRadius(Infinity); },
                 "CapsuleCollider on 'Bad': radius inf must be finite; unchanged"},
        RuleCase{"InfiniteControllerRadius", R"({"type": "CharacterController", "Radius": "inf"})",
                 "/Radius: inf must be finite; keeping 0.5",
                 [](SceneObject& o) { return DescribeValue(Get<CharacterController>(o).Radius()); },
                 [](SceneObject& o) { Get<CharacterController>(o).SetRadius(Infinity); },
                 "CharacterController on 'Bad': radius inf must be finite; unchanged"},
        RuleCase{"InfiniteControllerHeight", R"({"type": "CharacterController", "Height": "inf"})",
                 "/Height: inf must be finite; keeping 2",
                 [](SceneObject& o) { return DescribeValue(Get<CharacterController>(o).Height()); },
                 [](SceneObject& o) { Get<CharacterController>(o).SetHeight(Infinity); },
                 "CharacterController on 'Bad': height inf must be finite; unchanged"},
        RuleCase{"NegativeLinearLimit", R"({"type": "ConfigurableJoint", "LinearLimit": -1})",
                 "/LinearLimit: -1 must be finite and 0 or more; keeping 0",
                 [](SceneObject& o) { return DescribeValue(Get<ConfigurableJoint>(o).LinearLimit()); },
                 [](SceneObject& o) { Get<ConfigurableJoint>(o).SetLinearLimit(-1); },
                 "ConfigurableJoint on 'Bad': linear limit -1 must be finite and 0 or more; unchanged"},
        RuleCase{"NegativeLinearLimitSpring", R"({"type": "ConfigurableJoint", "LinearLimitSpring": -100})",
                 "/LinearLimitSpring: -100 must be finite and 0 or more; keeping 0",
                 [](SceneObject& o) { return DescribeValue(Get<ConfigurableJoint>(o).LinearLimitSpring()); },
                 [](SceneObject& o) { Get<ConfigurableJoint>(o).SetLinearLimitSpring(-100); },
                 "ConfigurableJoint on 'Bad': linear limit spring -100 must be finite and 0 or more; unchanged"},
        RuleCase{"NegativeLinearLimitDamper", R"({"type": "ConfigurableJoint", "LinearLimitDamper": -3})",
                 "/LinearLimitDamper: -3 must be finite and 0 or more; keeping 0",
                 [](SceneObject& o) { return DescribeValue(Get<ConfigurableJoint>(o).LinearLimitDamper()); },
                 [](SceneObject& o) { Get<ConfigurableJoint>(o).SetLinearLimitDamper(-3); },
                 "ConfigurableJoint on 'Bad': linear limit damper -3 must be finite and 0 or more; unchanged"},
        RuleCase{"ZeroJointAxis", R"({"type": "HingeJoint", "Axis": [0, 0, 0]})",
                 "/Axis: [0, 0, 0] must be a finite direction, not zero; keeping [1, 0, 0]",
                 [](SceneObject& o) { return DescribeValue(Get<HingeJoint>(o).Axis()); },
                 [](SceneObject& o) { Get<HingeJoint>(o).SetAxis({0, 0, 0}); },
                 "Joint on 'Bad': axis [0, 0, 0] must be a finite direction, not zero; unchanged"},
        RuleCase{"HingeLimitsMinAboveMax", R"({"type": "HingeJoint", "Limits": {"Min": 30, "Max": 10}})",
                 "/Limits: {\"Bounciness\":0.0,\"Max\":10.0,\"Min\":30.0} must have finite Min and Max, Min not above "
                 "Max; keeping {\"Bounciness\":0.0,\"Max\":0.0,\"Min\":0.0}",
                 [](SceneObject& o) {
                     // Both ends go into one string, so limits taken by half would show: the
                     // default reads "0..0", while a Max applied alone would give "0..10".
                     // Bounciness is not part of the comparison.
                     const JointLimitsConfig& limits = Get<HingeJoint>(o).Limits();
                     return DescribeValue(limits.Min) + ".." + DescribeValue(limits.Max);
                 },
                 [](SceneObject& o) { Get<HingeJoint>(o).SetLimits({30, 10, 0}); },
                 "HingeJoint on 'Bad': limits Min 30 Max 10 must have finite Min and Max, Min not above Max; unchanged"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.Name; });

// Sizes count by their magnitude whichever way they come in: a negative radius, height or box
// size loads as the setter takes it, without a line.
TEST_F(LoadedFieldRulesTest, NegativeSizesLoadAsTheSettersTakeThem) {
    // "Loaded" gets its negative sizes from the text, while "Set" starts with default colliders
    // and gets the same numbers through the setters.
    LoadObjects(R"({"name": "Loaded", "components": [{"type": "BoxCollider", "Size": [-2, 1, -3]},
                   {"type": "SphereCollider", "Radius": -0.25}, {"type": "CapsuleCollider", "Radius": -0.1, "Height": -3}]},
                   {"name": "Set", "components": [{"type": "BoxCollider"}, {"type": "SphereCollider"},
                   {"type": "CapsuleCollider"}]})");
    SceneObject& set = *CurrentScene().Find("Set");
    Get<BoxCollider>(set).SetSize({-2, 1, -3});
    Get<SphereCollider>(set).SetRadius(-0.25f);
    Get<CapsuleCollider>(set).SetRadius(-0.1f);
    Get<CapsuleCollider>(set).SetHeight(-3);
    // Checked after both routes, so it covers the load and the four setter calls, and before the
    // infinite size below, which does log an error.
    EXPECT_EQ(Logged.Errors(), 0);
    SceneObject& loaded = *CurrentScene().Find("Loaded");
    for (SceneObject* object : {&loaded, &set}) {
        // The sign is dropped on each axis separately: (-2, 1, -3) becomes (2, 1, 3). Taking a
        // magnitude does not round, so exact comparison is fine here and for the floats below.
        EXPECT_EQ(Get<BoxCollider>(*object).Size(), Vector3(2, 1, 3));
        EXPECT_EQ(Get<SphereCollider>(*object).Radius(), 0.25f);
        EXPECT_EQ(Get<CapsuleCollider>(*object).Radius(), 0.1f);
        EXPECT_EQ(Get<CapsuleCollider>(*object).Height(), 3.f);
    }
    // One infinite axis refuses the whole vector, so the valid 1 on x and z must not be stored
    // either.
    Get<BoxCollider>(set).SetSize({1, Infinity, 1});
    EXPECT_EQ(ErrorLines(Logged), std::vector<std::string>{"BoxCollider on 'Set': size [1, inf, 1] must be finite in every "
                                                           "axis; unchanged"});
    // The size kept is the last one accepted, not the collider's default.
    EXPECT_EQ(Get<BoxCollider>(set).Size(), Vector3(2, 1, 3));
}

} // namespace
} // namespace engine
