#pragma once
// The designer's gearbox of a car: ratios, shift times and whether it shifts by itself.
#include <vector>

#include "engine/data/LoadCheck.h"

namespace game {

struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;   // s without drive after an upshift
    float ChangeDownGearTime = 0.2f; // s without drive after a downshift
    bool AutomaticGearBox = true;
    std::vector<float> GearsRatio;   // forward gears, first gear first
    float MainRatio = 0;             // final drive
    bool HasRGear = true;
    float ReversGearRatio = 0;       // positive number

    // Gears that cannot drive (no forward gears, a gear, final drive or reverse of 0 or less,
    // the defaults among them) are refused with an error line and a working value.
    void CheckLoaded(engine::LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime);
        type.Field("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime);
        type.Field("AutomaticGearBox", &GearboxConfig::AutomaticGearBox);
        type.Field("GearsRatio", &GearboxConfig::GearsRatio);
        type.Field("MainRatio", &GearboxConfig::MainRatio);
        type.Field("HasRGear", &GearboxConfig::HasRGear);
        type.Field("ReversGearRatio", &GearboxConfig::ReversGearRatio);
    }
};

} // namespace game
