/*
 * Shifts a bike wheel's visual with damage and, in the late update, writes an absolute spin about
 * local X, so no steering or suspension turn is added here.
 */
#include "game/core/BikeWheel.h"

#include "game/core/VehicleController.h"

namespace game {

void BikeWheel::MoveObject(const engine::Vector3& damageVelocity) {
    Wheel::MoveObject(damageVelocity);
    if (WheelView) WheelView->SetLocalPosition(WheelView->LocalPosition() + damageVelocity);
}

void BikeWheel::OnLateUpdate() {
    if (WheelCollider == nullptr || Vehicle == nullptr || !WheelView || !Vehicle->VehicleIsVisible()) return;
    ReadPose();
    AdvanceSpin();
    WheelView->SetLocalRotation(engine::math::AngleAxis(CurrentRotateAngle, engine::Vector3(1, 0, 0)));
}

} // namespace game
