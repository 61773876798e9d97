/*
 * Turns a pointer's movement around the wheel's pivot into a steering value. A press records the
 * pointer's id and its vector to the pivot; each update then adds the turned angle while held, or
 * moves the angle towards its rest position. The rotation and the steering output are both derived
 * from that one stored angle.
 */
#include "game/player/SteerWheelUI.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/player/InputHelper.h"

namespace game {
namespace {

// Degrees from `from` to `to`, counter-clockwise positive; 0 when either has no length.
float SignedAngle(engine::Vector2 from, engine::Vector2 to) {
    if (glm::dot(from, from) <= 0.f || glm::dot(to, to) <= 0.f) return 0.f;
    // From (1, 0) to (0, 1) the cross product is 1 and the dot product 0, which gives +90.
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, glm::dot(from, to)) * engine::math::Rad2Deg;
}

} // namespace

CarController* SteerWheelUI::Car() const {
    const CarControllerInput* input = _UserInput.Get();
    return input != nullptr ? input->Car() : nullptr;
}

engine::Vector2 SteerWheelUI::ScreenCentre() const {
    const engine::Vector3 pivot = GetTransform().Position();
    return {pivot.x, pivot.y};
}

float SteerWheelUI::Assist(bool& applies) const {
    const CarController* car = Car();
    applies = car != nullptr && car->VehicleDirection() >= 0 && car->CurrentSpeed > 1;
    return applies ? car->VelocityAngle / 90.f : 0.f;
}

engine::Vector2 SteerWheelUI::PointerPosition() const {
    if (_PointerId == engine::UiSystem::MousePointerId) return engine::Input::MousePosition();
    for (const engine::Touch& touch : engine::Input::Touches()) {
        if (touch.FingerId == _PointerId) return touch.Position;
    }
    return InputHelper::GetNearestTouchPosition(ScreenCentre());
}

void SteerWheelUI::OnPointerDown(const engine::PointerEvent& event) {
    WheelIsPressed = true;
    _PointerId = event.PointerId;
    // Seeding the vector here makes the first update add only the movement since the press, so the
    // wheel does not jump to the finger.
    PrevTouchPos = ScreenCentre() - event.Position;
}

void SteerWheelUI::OnPointerUp(const engine::PointerEvent& event) {
    if (event.PointerId == _PointerId) WheelIsPressed = false;
}

void SteerWheelUI::OnDisable() { WheelIsPressed = false; }

void SteerWheelUI::OnUpdate() {
    bool assisted = false;
    const float assist = Assist(assisted);
    const float limit = std::max(MaxSteerWheelAngle, 1e-3f);
    if (WheelIsPressed) {
        const engine::Vector2 toCentre = ScreenCentre() - PointerPosition();
        CurrentSteerAngle = engine::math::Clamp(CurrentSteerAngle + SignedAngle(PrevTouchPos, toCentre), -limit, limit);
        // Stored even when the angle was clamped, so a finger that overshoots the lock steers back
        // as soon as it reverses.
        PrevTouchPos = toCentre;
    } else {
        const float rest = (assisted ? assist : 0.f) * limit;
        CurrentSteerAngle = engine::math::MoveTowards(CurrentSteerAngle, rest,
                                                      engine::Time::DeltaTime() * SteerWheelToDefaultSpeed);
    }
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetLocalRotation(CurrentSteerAngle);
    // At rest the two terms cancel: an assist of 0.2 with a limit of 180 rests the wheel at 36
    // degrees and outputs -0.2 + 0.2 = 0.
    HorizontalControl = engine::math::Clamp(-CurrentSteerAngle / limit + (assisted ? assist : 0.f), -1.f, 1.f);
}

} // namespace game
