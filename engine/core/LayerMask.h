#pragma once
// A set of the 32 layers, one bit per layer.
#include <cstdint>

namespace engine {

struct LayerMask {
    std::uint32_t Bits = 0;

    static constexpr LayerMask All() { return LayerMask{0xffffffffu}; }
    // Every layer except 2, the layer reserved for "ignore ray casts".
    static constexpr LayerMask Default() { return LayerMask{0xffffffffu & ~(1u << 2)}; }
    static constexpr LayerMask Of(int layer) { return LayerMask{1u << (static_cast<unsigned>(layer) & 31u)}; }

    constexpr bool Contains(int layer) const { return (Bits >> (static_cast<unsigned>(layer) & 31u)) & 1u; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.Bits == b.Bits; }
};

} // namespace engine
