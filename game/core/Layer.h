#pragma once
// One layer index (0..31) in a designer field; reads as a plain int wherever a layer is
// expected. Content files write it as a number: "LayerForAiDetection": 8.
#include "engine/data/FieldCodec.h"

namespace game {

struct Layer {
    int value = 0; // 0..31

    constexpr operator int() const { return value; }
};

} // namespace game

namespace engine {

// Loaded like an integer field limited to the 32 layers; anything else is an error line
// and leaves the layer as it was.
template <>
struct FieldCodec<game::Layer> {
    static void Load(const Json& json, game::Layer& out, LoadContext& context) {
        long long number = 0;
        if (detail::ReadInteger(json, number, 0, 31, context)) out.value = static_cast<int>(number);
    }
    static Json Save(const game::Layer& layer, SaveContext&) { return static_cast<long long>(layer.value); }
};

} // namespace engine
