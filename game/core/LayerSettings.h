#pragma once
// Named layer masks kept for designers (content/settings/LayerSettings.json). Not referenced
// from Settings; no component reads it.
#include "engine/core/LayerMask.h"
#include "engine/data/Asset.h"
#include "engine/data/FieldCodec.h"

namespace game {

class LayerSettings : public engine::Asset {
public:
    engine::LayerMask ResetCarTrigger;
    engine::LayerMask RoadMask;
    engine::LayerMask VehicleMask;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ResetCarTrigger", &LayerSettings::ResetCarTrigger);
        type.Field("RoadMask", &LayerSettings::RoadMask);
        type.Field("VehicleMask", &LayerSettings::VehicleMask);
    }
};

} // namespace game
