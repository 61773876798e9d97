/*
 * Checks that a Layer reads as its index and that its codec loads whole numbers from 0 to 31 and
 * refuses the other JSON values tried. Each case feeds JSON text through Load, then compares the
 * layer, the log and the context's error count.
 */
#include "game/core/Layer.h"

#include <ostream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"

namespace game {
namespace {

TEST(LayerTest, ReadsAsItsIndex) {
    const Layer layer{7};
    const int index = layer;
    EXPECT_EQ(index, 7);
    // The conversion also serves as a shift count: 1 << 7 = 128, the mask bit of layer 7.
    EXPECT_EQ(1u << layer, 128u);
}

struct LayerJson {
    const char* Json;
    int Expected;  // the layer after loading into a layer holding 5
    bool Accepted;
};

std::ostream& operator<<(std::ostream& out, const LayerJson& c) { return out << c.Json; }

class LayerCodecTest : public ::testing::TestWithParam<LayerJson> {};

TEST_P(LayerCodecTest, TakesWholeNumbersOfTheThirtyTwoLayersOnly) {
    const LayerJson& c = GetParam();
    engine::LogCapture logged;
    engine::LoadContext context("settings/Test");
    // No accepted case expects 5, so a load that did nothing fails those cases, and one that
    // overwrote the layer on a refusal fails the others.
    Layer layer{5};
    engine::FieldCodec<Layer>::Load(engine::Json::parse(c.Json), layer, context);
    EXPECT_EQ(layer.value, c.Expected);
    EXPECT_EQ(logged.Errors(), c.Accepted ? 0 : 1);
    EXPECT_EQ(context.ErrorCount(), c.Accepted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerCodecTest,
                         ::testing::Values(LayerJson{"0", 0, true}, LayerJson{"31", 31, true}, LayerJson{"8", 8, true},
                                           LayerJson{"32", 5, false}, LayerJson{"-1", 5, false},
                                           LayerJson{"2.5", 5, false}, LayerJson{"\"8\"", 5, false},
                                           LayerJson{"null", 5, false}));

TEST(LayerTest, SavesWhatItLoads) {
    engine::SaveContext save;
    engine::LoadContext load("settings/Test");
    Layer loaded{0};
    engine::FieldCodec<Layer>::Load(engine::FieldCodec<Layer>::Save(Layer{23}, save), loaded, load);
    EXPECT_EQ(loaded.value, 23);
    EXPECT_EQ(load.ErrorCount(), 0);
}

} // namespace
} // namespace game
