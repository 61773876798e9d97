// Numbers beyond what a field can hold are refused with one line naming the file and the
// place, and the field keeps its value, instead of becoming infinity silently.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/FieldCodec.h"
#include "tests/engine/data/DataFixture.h"

namespace {

using datatest::Probe;
using engine::LogLevel;

// One object with a single bad number and what must come of it. Name becomes part of the test's
// name, so it must be unique and use only letters, digits and underscores.
struct FloatCase {
    std::string Name;
    std::string Keys;     // the keys of an object node named "Thing"
    std::string Line;     // its one error line, after "floats: /objects/0"
    // For [1, 1e39] this is {1, 0}: the refused element stays in the list as 0 and does not
    // shorten it. The other cases leave the list empty.
    std::vector<float> Values{}; // the Probe's list after loading: a refused element keeps the element's default
};

// DataFixture already brings in the Test base that TEST_P needs, so only the parameter interface
// is added; TestWithParam would bring in a second one.
class FloatRangeTest : public datatest::DataFixture, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatRangeTest, IsRefusedWithOneLineAndTheFieldKeepsItsValue) {
    const FloatCase& item = GetParam();
    // Keys is pasted in after the name, so it must be complete members without a trailing comma.
    // The second object shows that loading goes on after the refusal, and "floats" is the source
    // name that begins the error line.
    LoadObjects(R"({"name": "Thing", )" + item.Keys + R"(}, {"name": "Kept"})", "floats");
    const std::vector<std::string> errors = Logged.Messages(LogLevel::Error);
    // Comparing the whole list demands this exact text and no second error.
    EXPECT_EQ(errors, std::vector<std::string>{"floats: /objects/0" + item.Line});
    engine::SceneObject* thing = CurrentScene().Find("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_NE(CurrentScene().Find("Kept"), nullptr);
    // Nothing refused reached the object: its pose and fields are the defaults.
    const engine::Transform& transform = thing->GetTransform();
    // The valid numbers in the pose cases equal the defaults, so these checks hold whether one
    // element or the whole list is refused.
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(0));
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1));
    EXPECT_EQ(transform.LocalRotation(), glm::quat(1, 0, 0, 0));
    // The pose cases add no Probe and skip this block.
    if (const Probe* probe = thing->GetComponent<Probe>()) {
        const Probe fresh;
        EXPECT_EQ(probe->Mass, fresh.Mass);
        EXPECT_EQ(probe->Offset, fresh.Offset);
        // Size given as [1e39, 1] must stay (1, 2) and not become (1, 1): one refused number
        // refuses the whole vector.
        EXPECT_EQ(probe->Size, fresh.Size);
        EXPECT_EQ(probe->Tint.r, fresh.Tint.r);
        EXPECT_EQ(probe->Tint.g, fresh.Tint.g);
        // A curve key with a refused number is dropped, unlike an element of a plain list, which
        // keeps its place.
        EXPECT_TRUE(probe->Curve.Keys.empty());
        EXPECT_EQ(probe->Values, item.Values);
        EXPECT_EQ(probe->Config.Speed, fresh.Config.Speed);
    }
}

const std::string Beyond = " is beyond the range of this field (3.402823e+38 either way)";

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatRangeTest,
    ::testing::Values(
        FloatCase{"PositionPastTheFloatRange", R"("position": [1e39, 0, 0])", "/position/0: 1e+39" + Beyond},
        FloatCase{"PositionAt1e308", R"("position": [0, 0, -1e308])", "/position/2: -1e+308" + Beyond},
        FloatCase{"InfinitePosition", R"("position": ["inf", 0, 0])", "/position/0: expected a finite number, got 'inf'"},
        FloatCase{"InfiniteRotation", R"("rotation": [0, "-inf", 0])",
                  "/rotation/1: expected a finite number, got '-inf'"},
        FloatCase{"QuaternionPastTheRange", R"("rotation": [0, 0, 0, 1e39])", "/rotation/3: 1e+39" + Beyond},
        FloatCase{"ScalePastTheRange", R"("scale": [1, 3.5e38, 1])", "/scale/1: 3.5e+38" + Beyond},
        FloatCase{"FloatFieldPastTheRange", R"("components": [{"type": "Probe", "Mass": 1e39}])",
                  "/components/0/Mass: 1e+39" + Beyond},
        FloatCase{"NegativeFloatFieldPastTheRange", R"("components": [{"type": "Probe", "Mass": -1e308}])",
                  "/components/0/Mass: -1e+308" + Beyond},
        FloatCase{"VectorFieldInfinite", R"("components": [{"type": "Probe", "Offset": [0, "Infinity", 0]}])",
                  "/components/0/Offset/1: expected a finite number, got 'Infinity'"},
        FloatCase{"Vector2FieldPastTheRange", R"("components": [{"type": "Probe", "Size": [1e39, 1]}])",
                  "/components/0/Size/0: 1e+39" + Beyond},
        FloatCase{"ColourPastTheRange", R"("components": [{"type": "Probe", "Tint": [1, 1e39, 0]}])",
                  "/components/0/Tint/1: 1e+39" + Beyond},
        FloatCase{"CurveKeyPastTheRange", R"("components": [{"type": "Probe", "Curve": {"keys": [[0, 1e39]]}}])",
                  "/components/0/Curve/keys/0/1: 1e+39" + Beyond},
        FloatCase{"CurveKeyInfinite",
                  R"("components": [{"type": "Probe", "Curve": {"keys": [{"time": 0, "value": "inf"}]}}])",
                  "/components/0/Curve/keys/0/value: expected a finite number, got 'inf'"},
        FloatCase{"ListElementPastTheRange", R"("components": [{"type": "Probe", "Values": [1, 1e39]}])",
                  "/components/0/Values/1: 1e+39" + Beyond, {1, 0}},
        FloatCase{"RecordFieldPastTheRange", R"("components": [{"type": "Probe", "Config": {"Speed": 1e39}}])",
                  "/components/0/Config/Speed: 1e+39" + Beyond},
        FloatCase{"WholeNumberFieldGivenAHugeNumber", R"("components": [{"type": "Probe", "Count": 1e308}])",
                  "/components/0/Count: expected a whole number, got a number"}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return info.param.Name; });

class FloatWordsTest : public datatest::DataFixture {};

// The word "inf" still means infinity where a single number may be infinite (a limit that
// never trips), and the largest float still loads.
TEST_F(FloatWordsTest, InfinityByNameAndTheLargestFloatStillLoad) {
    // 3.4028234e38 lies slightly below the largest float but nearer to it than to the next one
    // down, so it rounds to exactly that value and the checks below can use plain equality. "-inf"
    // goes to Mass, a single number, because a position must be finite.
    LoadObjects(R"({"name": "Thing", "position": [3.4028234e38, 0, 0],
                    "components": [{"type": "Probe", "Mass": "-inf", "Values": [-3.4028234e38]}]})");
    EXPECT_EQ(Logged.Errors(), 0);
    const engine::SceneObject* thing = CurrentScene().Find("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetTransform().LocalPosition().x, std::numeric_limits<float>::max());
    const Probe* probe = thing->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Mass, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(probe->Values, std::vector<float>{-std::numeric_limits<float>::max()});
}

} // namespace
