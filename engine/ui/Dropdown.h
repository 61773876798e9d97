#pragma once
// A Selectable that picks one of its Options. Its caption (CaptionText) shows the chosen
// option. A click opens the list: a new root canvas drawn over every other (ListSortOrder)
// holding a transparent blocker over the whole screen and one button per option, placed
// below the dropdown (above it when there is no room below). Picking an option sets Value
// and closes the list; a click anywhere else closes it without a change. Disabling or
// destroying the dropdown closes its list.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class SceneObject;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    static constexpr int ListSortOrder = 30000;

    std::vector<std::string> Options; // after a change, RefreshShownValue() updates the caption
    Ref<Text> CaptionText;
    float ItemHeight = 0; // canvas units; 0: the dropdown's own height
    Color ListColor{1.f, 1.f, 1.f, 1.f};
    // Raised with the new index whenever SetValue changes Value (picks included).
    Event<int> OnValueChanged;

    // The chosen index: 0..Options.size()-1, or 0 without options.
    int Value() const { return _Value; }
    // Sets the index clamped to the options and updates the caption; raises OnValueChanged
    // when the index changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Shows Options[Value] in CaptionText (empty without options).
    void RefreshShownValue();

    // Opens the list (nothing when open already, not interactable, or inactive).
    void Show();
    void Hide();
    bool IsExpanded() const { return _List.Get() != nullptr; }
    // The open list's root object, or null.
    SceneObject* List() const { return _List.Get(); }

    void OnPointerClick(const PointerEvent& event) override;
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("Options", &Dropdown::Options);
        type.Field("Value", &Dropdown::_Value);
        type.Field("CaptionText", &Dropdown::CaptionText);
        type.Field("ItemHeight", &Dropdown::ItemHeight);
        type.Field("ListColor", &Dropdown::ListColor);
        type.Method("Show", &Dropdown::Show);
        type.Method("Hide", &Dropdown::Hide);
        type.Method("SetValue", &Dropdown::SetValue);
    }

private:
    int Clamped(int index) const;

    int _Value = 0;
    Ref<SceneObject> _List;
};

} // namespace engine
