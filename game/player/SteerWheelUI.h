#pragma once
// The on-screen steering wheel: a UI element (with a raycast graphic) that a finger grabs
// and turns about the element's pivot; its angle gives the steering.
//
// While a pointer holds it, the angle follows that pointer around the pivot: each frame the
// signed angle (degrees, counter-clockwise positive) between the previous and the current
// pointer-to-pivot vectors is added to CurrentSteerAngle, clamped to +-MaxSteerWheelAngle.
// The holding pointer is followed by its own id, so another finger on a pedal never pulls
// the wheel. Released, the wheel turns back at SteerWheelToDefaultSpeed towards the car's
// slide: the assist, VelocityAngle / 90 of the bound car while it rolls forwards faster than
// 1 m/s (0 otherwise), times MaxSteerWheelAngle.
// HorizontalControl = -CurrentSteerAngle / MaxSteerWheelAngle (+ the assist when it
// applies), clamped to -1..1: turning the wheel clockwise steers right. The element's
// rotation shows CurrentSteerAngle.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "game/player/CarControllerInput.h"

namespace game {

class SteerWheelUI : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    float MaxSteerWheelAngle = 180;       // degrees of wheel turn for full lock
    float SteerWheelToDefaultSpeed = 360; // degrees per second back to rest when released

    float HorizontalControl = 0;    // steering output, -1..1
    float CurrentSteerAngle = 0;    // degrees, counter-clockwise positive on screen
    bool WheelIsPressed = false;
    engine::Vector2 PrevTouchPos{0.f}; // previous vector from the pointer to the pivot (pixels)

    void Init(CarControllerInput* userInput) { _UserInput = userInput; }
    CarControllerInput* UserInput() const { return _UserInput.Get(); }
    CarController* Car() const;
    // The pivot in screen pixels.
    engine::Vector2 ScreenCentre() const;

    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnUpdate() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("MaxSteerWheelAngle", &SteerWheelUI::MaxSteerWheelAngle);
        type.Field("SteerWheelToDefaultSpeed", &SteerWheelUI::SteerWheelToDefaultSpeed);
    }

private:
    // The assist (see above); `applies` tells whether it acts (else 0).
    float Assist(bool& applies) const;
    // Where the holding pointer is now (pixels).
    engine::Vector2 PointerPosition() const;

    engine::Ref<CarControllerInput> _UserInput;
    int _PointerId = 0; // the pointer holding the wheel
};

} // namespace game
