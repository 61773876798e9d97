/*
 * Turns pointer drags into a two-axis input value: each drag step moves the stored offset, and
 * both the output and the knob's position are then derived from it.
 */
#include "game/player/MobileStickUI.h"

#include <cmath>

namespace game {

void MobileStickUI::OnStart() {
    if (StickIcon) _Knob = StickIcon->GetRectTransform();
}

float MobileStickUI::AxisValue(float offset) const {
    if (std::abs(offset) <= DeadZone) return 0.f;
    // Subtracting DeadZone makes the output start from 0 at the edge instead of jumping: with 30
    // and 200, an offset of 100 gives 70 / 230, about 0.30.
    return (offset - std::copysign(DeadZone, offset)) / (DeadZone + MaxRadius);
}

void MobileStickUI::Place() {
    if (engine::RectTransform* knob = _Knob.Get()) knob->SetAnchoredPosition(StickPos);
}

void MobileStickUI::Centre() {
    IsPressed = false;
    StickPos = engine::Vector2(0.f);
    InputValue = engine::Vector2(0.f);
    Place();
}

void MobileStickUI::OnBeginDrag(const engine::PointerEvent&) { IsPressed = true; }

void MobileStickUI::OnDrag(const engine::PointerEvent& event) {
    StickPos += event.Delta;
    const float length = glm::length(StickPos);
    // Scaling both axes alike keeps the direction of the drag.
    if (length > MaxRadius) StickPos *= MaxRadius / length;
    InputValue = {AxisValue(StickPos.x), AxisValue(StickPos.y)};
    Place();
}

void MobileStickUI::OnEndDrag(const engine::PointerEvent&) { Centre(); }

// A stick hidden mid-drag must not resume off centre when it comes back.
void MobileStickUI::OnDisable() { Centre(); }

} // namespace game
