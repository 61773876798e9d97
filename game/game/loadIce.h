#pragma once
// The loader picks up snow: a collider tagged "snow" that touches the loader's trigger is
// hidden and the carried-snow visual is shown. While it is shown the loader is full, and
// further snow stays where it is.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

class loadIce : public engine::Component {
public:
    static constexpr const char* SnowTag = "snow";

    engine::Ref<engine::SceneObject> handSnow; // the carried-snow visual; nothing is picked up without it

    void OnTriggerEnter(engine::Collider& other) override;
    // Reports whether the loader is full in the telemetry record's "loader".
    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("handSnow", &loadIce::handSnow);
    }
};

} // namespace game
