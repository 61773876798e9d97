/*
 * Each frame it passes the mouse and touch states to the UiSystem as pointers, and remembers what
 * it fed so that pointers which vanish are released.
 */
#include "engine/ui/PointerBridge.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void PointerBridge::BeginFrame(Scene& scene) {
    UiSystem* ui = scene.FindService<UiSystem>();
    if (ui == nullptr) return;
    if (!InputSystem::MobileEmulation()) {
        ui->SetPointer(UiSystem::MousePointerId, Input::MousePosition(), Input::GetMouseButton(MouseButton::Left));
        _MouseFed = true;
    } else if (_MouseFed) {
        // Released once, on the first emulated frame, so the mouse pointer does not linger beside
        // touch 0.
        ui->ReleasePointer(UiSystem::MousePointerId);
        _MouseFed = false;
    }
    int down = 0;
    for (const Touch& touch : Input::Touches()) {
        // The bound also keeps the shifts below within an int.
        if (touch.FingerId < 0 || touch.FingerId >= MaxTouchSlots) continue;
        const bool pressed = touch.Phase != TouchPhase::Ended && touch.Phase != TouchPhase::Canceled;
        ui->SetPointer(touch.FingerId, touch.Position, pressed);
        if (pressed) down |= 1 << touch.FingerId;
    }
    // Slots that were held and are gone now.
    for (int id = 0; id < MaxTouchSlots; ++id) {
        // With slots 0 and 2 held before (5) and only slot 0 now (1), slot 2 is released.
        if ((_TouchesDown & (1 << id)) != 0 && (down & (1 << id)) == 0) ui->ReleasePointer(id);
    }
    _TouchesDown = down;
}

} // namespace engine
