#pragma once
// A virtual joystick (the walker's move and look sticks): dragging on the element moves the
// knob (StickIcon) from its rest point, at most MaxRadius canvas units away. Each axis of
// InputValue is 0 within DeadZone, else (offset moved towards 0 by DeadZone) /
// (DeadZone + MaxRadius), so full travel gives 170 / 230 (about 0.74) with the defaults.
// Ending the drag, or disabling the stick, puts the knob back and zeroes the output.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

class MobileStickUI : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    engine::Ref<engine::Image> StickIcon; // the knob
    float MaxRadius = 200;                // canvas units of knob travel
    float DeadZone = 30;                  // canvas units that give no input

    engine::Vector2 StickPos{0.f};   // knob offset from its rest point (canvas units)
    engine::Vector2 InputValue{0.f}; // the output, each axis about -0.74..0.74 with the defaults
    bool IsPressed = false;

    void OnStart() override;
    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("StickIcon", &MobileStickUI::StickIcon);
        type.Field("MaxRadius", &MobileStickUI::MaxRadius);
        type.Field("DeadZone", &MobileStickUI::DeadZone);
    }

private:
    float AxisValue(float offset) const;
    void Place();
    void Centre();

    engine::Ref<engine::RectTransform> _Knob;
};

} // namespace game
