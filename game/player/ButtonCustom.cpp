/*
 * Reduces several pointers to one hover state and one press state. Two bit masks record which
 * pointers are over the button and which are pressed on it, and an event fires when a mask gains
 * its first bit or loses its last. Each flag changes before its event, so listeners read the new
 * state.
 */
#include "game/player/ButtonCustom.h"

namespace game {

std::uint32_t ButtonCustom::Bit(int pointerId) {
    // Touch slots 0..30; the mouse (and anything else) shares the top bit.
    return pointerId >= 0 && pointerId < 31 ? 1u << pointerId : 1u << 31;
}

void ButtonCustom::OnPointerEnter(const engine::PointerEvent& event) {
    const std::uint32_t bit = Bit(event.PointerId);
    if ((_Inside & bit) != 0) return;
    engine::Button::OnPointerEnter(event);
    _Inside |= bit;
    if (PointerEnter) return;
    PointerEnter = true;
    engine::SafeInvoke(OnPointerEnterAction);
}

void ButtonCustom::OnPointerExit(const engine::PointerEvent& event) {
    const std::uint32_t bit = Bit(event.PointerId);
    if ((_Inside & bit) == 0) return;
    if (ReleaseOnExit && (_Down & bit) != 0) Release(event, bit);
    engine::Button::OnPointerExit(event);
    _Inside &= ~bit;
    if (_Inside != 0 || !PointerEnter) return;
    PointerEnter = false;
    engine::SafeInvoke(OnPointerExitAction);
}

void ButtonCustom::OnPointerDown(const engine::PointerEvent& event) {
    const std::uint32_t bit = Bit(event.PointerId);
    if ((_Down & bit) != 0) return;
    engine::Button::OnPointerDown(event);
    _Down |= bit;
    if (Pressed) return;
    Pressed = true;
    engine::SafeInvoke(OnPointerDownAction);
}

void ButtonCustom::OnPointerUp(const engine::PointerEvent& event) {
    const std::uint32_t bit = Bit(event.PointerId);
    // A lift whose press was already released by sliding off or disabling does not reach the base
    // button.
    if ((_Down & bit) != 0) Release(event, bit);
}

void ButtonCustom::Release(const engine::PointerEvent& event, std::uint32_t bit) {
    engine::Button::OnPointerUp(event);
    _Down &= ~bit;
    // With touches 0 and 1 down the mask is 3; lifting touch 0 leaves 2, so the button stays
    // pressed.
    if (_Down != 0 || !Pressed) return;
    Pressed = false;
    engine::SafeInvoke(OnPointerUpAction);
}

void ButtonCustom::OnDisable() {
    engine::Button::OnDisable();
    // Both masks are cleared before either event, so a late up or exit from a held pointer finds
    // no bit and is ignored.
    _Down = 0;
    _Inside = 0;
    if (Pressed) {
        Pressed = false;
        engine::SafeInvoke(OnPointerUpAction);
    }
    if (PointerEnter) {
        PointerEnter = false;
        engine::SafeInvoke(OnPointerExitAction);
    }
}

} // namespace game
