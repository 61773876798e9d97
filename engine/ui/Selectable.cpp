/*
 * Counts the pointers over and pressed on a widget, derives its state from those counts and the
 * interactable flag, and tints the target graphic after each change. The state itself is not
 * stored, so every change to its inputs has to be followed by UpdateVisual.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    if (_Interactable == interactable) return;
    _Interactable = interactable;
    UpdateVisual();
}

SelectionState Selectable::State() const {
    // The order sets the priority. A press dragged off the widget shows Normal, and Pressed again
    // when it returns.
    if (!_Interactable) return SelectionState::Disabled;
    if (IsPointerDown() && IsPointerInside()) return SelectionState::Pressed;
    if (IsPointerInside()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisual() {
    Graphic* target = TargetGraphic.Get();
    if (target == nullptr) return;
    switch (State()) {
    case SelectionState::Normal: target->SetTint(NormalColor); break;
    case SelectionState::Highlighted: target->SetTint(HighlightedColor); break;
    case SelectionState::Pressed: target->SetTint(PressedColor); break;
    case SelectionState::Disabled: target->SetTint(DisabledColor); break;
    }
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    // A count rather than a flag: when one of two touches leaves, the widget stays Highlighted.
    ++_PointersInside;
    UpdateVisual();
}

void Selectable::OnPointerExit(const PointerEvent&) {
    // OnDisable may have zeroed the count already, so a late exit must not take it below zero.
    _PointersInside = std::max(0, _PointersInside - 1);
    UpdateVisual();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    ++_PointersDown;
    UpdateVisual();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    _PointersDown = std::max(0, _PointersDown - 1);
    UpdateVisual();
}

void Selectable::OnCreate() {
    if (!TargetGraphic) TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateVisual(); }

void Selectable::OnDisable() {
    // Cleared before UpdateVisual, so the tint left behind is Normal, or Disabled if not
    // interactable.
    _PointersInside = 0;
    _PointersDown = 0;
    UpdateVisual();
}

} // namespace engine
