#pragma once
// Base of the interactive widgets (Button, Dropdown): follows the pointers over it and tints
// its TargetGraphic with the colour of its state (see SelectionState.h). Tints are instant.
//
// Disabling or deactivating it sends nothing: it only forgets its pointers, so it comes back
// Normal. A subclass that needs up or exit at that moment sends them from its own OnDisable.
// Overrides of the pointer handlers call the base first to keep the state right.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/SelectionState.h"

namespace engine {

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    // Tinted by state; when empty at creation, the Graphic on this object.
    Ref<Graphic> TargetGraphic;
    // State tints; a change shows at the next state change or UpdateVisual().
    Color NormalColor{1.f, 1.f, 1.f, 1.f};
    Color HighlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool Interactable() const { return _Interactable; }
    // A widget that is not interactable shows DisabledColor and ignores clicks.
    void SetInteractable(bool interactable);

    SelectionState State() const;
    bool IsPointerInside() const { return _PointersInside > 0; }
    bool IsPointerDown() const { return _PointersDown > 0; }
    // Applies the current state's tint to TargetGraphic.
    void UpdateVisual();

    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Interactable", &Selectable::_Interactable);
        type.Field("TargetGraphic", &Selectable::TargetGraphic);
        type.Field("NormalColor", &Selectable::NormalColor);
        type.Field("HighlightedColor", &Selectable::HighlightedColor);
        type.Field("PressedColor", &Selectable::PressedColor);
        type.Field("DisabledColor", &Selectable::DisabledColor);
    }

private:
    bool _Interactable = true;
    int _PointersInside = 0;
    int _PointersDown = 0;
};

} // namespace engine
