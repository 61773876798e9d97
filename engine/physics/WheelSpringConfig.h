#pragma once
// The suspension of a wheel collider: a spring towards a rest point of the travel and a
// damper on the compression speed. The force never pulls the wheel towards the ground.
namespace engine {

struct WheelSpringConfig {
    float Spring = 35000;         // N/m, >= 0, per metre of compression beyond TargetPosition
    float Damper = 4500;          // N s/m, >= 0, per m/s of compression speed
    float TargetPosition = 0.5f;  // 0..1 of the travel where the spring is relaxed: 0 fully extended, 1 fully compressed

    bool operator==(const WheelSpringConfig&) const = default;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Spring", &WheelSpringConfig::Spring);
        type.Field("Damper", &WheelSpringConfig::Damper);
        type.Field("TargetPosition", &WheelSpringConfig::TargetPosition);
    }
};

} // namespace engine
