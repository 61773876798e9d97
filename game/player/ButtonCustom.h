#pragma once
// A button that tells its listeners when pointers come onto it, leave it, press and release
// it, for controls that act while held (pedals, hand brake, steering buttons). It keeps the
// Button's tints and click.
//
// Several pointers at once: each touch is its own pointer, so two fingers may rest on one
// button. PointerEnter and Pressed are true while at least one pointer is over it / pressed
// on it; the enter and down events are raised when the first pointer arrives, exit and up
// when the last one leaves, so a second finger neither repeats nor cuts a press.
//
// Sliding off: with ReleaseOnExit (the default) a pointer that is pressed on the button and
// slides off it releases it at that moment (up, then exit), as a finger leaving a pedal
// lifts it; its later lift then changes nothing. Without it the press lasts until the lift,
// wherever the pointer is.
//
// Disabling the button (its control scheme switched off, its object hidden) releases it:
// up when it was pressed, then exit when a pointer was over it. A pointer still held then
// counts for nothing until it lifts and presses again.
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/ui/Button.h"

namespace game {

class ButtonCustom : public engine::Button {
public:
    bool ReleaseOnExit = true;

    bool PointerEnter = false; // a pointer is over the button
    bool Pressed = false;      // a pointer is down on the button
    engine::Event<> OnPointerEnterAction;
    engine::Event<> OnPointerExitAction;
    engine::Event<> OnPointerDownAction;
    engine::Event<> OnPointerUpAction;

    void OnPointerEnter(const engine::PointerEvent& event) override;
    void OnPointerExit(const engine::PointerEvent& event) override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        engine::Button::Reflect(type);
        type.Field("ReleaseOnExit", &ButtonCustom::ReleaseOnExit);
    }

private:
    static std::uint32_t Bit(int pointerId);
    void Release(const engine::PointerEvent& event, std::uint32_t bit);

    std::uint32_t _Inside = 0; // pointers over the button, one bit per pointer
    std::uint32_t _Down = 0;   // pointers pressed on it
};

} // namespace game
