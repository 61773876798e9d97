#include "game/core/GearboxConfig.h"

#include <cmath>
#include <string>


namespace game {

namespace {
// A five-speed box that drives any car, for a record that names no usable gears.
const std::vector<float> SafeGears{3.5f, 2.1f, 1.4f, 1.f, 0.8f};
constexpr float SafeMainRatio = 4.f;
constexpr float SafeReverseRatio = 3.5f;
} // namespace

void GearboxConfig::CheckLoaded(engine::LoadCheck& check) {
    if (check.Refuse(GearsRatio.empty(), "GearsRatio", "no forward gears; using 3.5, 2.1, 1.4, 1, 0.8")) {
        GearsRatio = SafeGears;
    }
    for (std::size_t i = 0; i < GearsRatio.size(); ++i) {
        // A bad gear takes three quarters of the gear below's ratio (or first gear's), so the
        // order of the box stays sensible.
        float& ratio = GearsRatio[i];
        check.Positive("GearsRatio/" + std::to_string(i), ratio, i == 0 ? SafeGears[0] : GearsRatio[i - 1] * 0.75f);
    }
    check.Positive("MainRatio", MainRatio, SafeMainRatio);
    if (HasRGear) check.Positive("ReversGearRatio", ReversGearRatio, SafeReverseRatio);
}

} // namespace game
