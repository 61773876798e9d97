#pragma once
// Hands the mouse and the touches of this frame to the scene's UiSystem, between the input's
// and the UI's begin-frame phases (services run in the order they were created, so request
// it after InputService and before UiSystem).
//
// Each touch is its own pointer (its slot number); the mouse is one more
// (UiSystem::MousePointerId), except while the desktop plays a phone
// (InputSystem::SetMobileEmulation): the mouse is then touch 0 and only that pointer is fed,
// so one click is not two presses.
#include "engine/core/SceneService.h"

namespace engine {

class PointerBridge : public SceneService {
public:
    static constexpr int MaxTouchSlots = 30; // touches in higher slots are not fed

    explicit PointerBridge(Scene&) {}
    void BeginFrame(Scene& scene) override;

private:
    int _TouchesDown = 0;      // touch slots held in the previous frame, as a bit set
    bool _MouseFed = false;    // the mouse pointer is known to the UI
};

} // namespace engine
