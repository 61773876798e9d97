/*
 * Passes the mouse and the touches with ids from 0 to 29 to the scene's UiSystem, if it has one,
 * and releases touches that are no longer held. The bit set of held ids carries over between
 * calls, so a touch that simply stops being listed is still let go.
 */
#include "apps/wheelhouse/PointerBridge.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace wheelhouse {

void PointerBridge::BeginFrame(engine::Scene& scene) {
    engine::UiSystem* ui = scene.FindService<engine::UiSystem>();
    if (ui == nullptr) return;
    ui->SetPointer(engine::UiSystem::MousePointerId, engine::Input::MousePosition(),
                   engine::Input::GetMouseButton(engine::MouseButton::Left));
    int down = 0;
    for (int i = 0; i < engine::Input::TouchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        // Ids stay below 30 so that 1 << id fits a signed int.
        if (touch.FingerId < 0 || touch.FingerId >= 30) continue;
        const bool pressed = touch.Phase != engine::TouchPhase::Ended && touch.Phase != engine::TouchPhase::Canceled;
        ui->SetPointer(touch.FingerId, touch.Position, pressed);
        if (pressed) down |= 1 << touch.FingerId;
    }
    // Slots that were held and are gone now.
    for (int id = 0; id < 30; ++id) {
        // With 0b101 held before and 0b001 now, id 2 is released.
        if ((_TouchesDown & (1 << id)) != 0 && (down & (1 << id)) == 0) ui->ReleasePointer(id);
    }
    _TouchesDown = down;
}

} // namespace wheelhouse
