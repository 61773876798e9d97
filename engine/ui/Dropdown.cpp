/*
 * Keeps a chosen index into Options, shows that option in a caption and, when clicked, builds a
 * temporary list of buttons to pick from. Show creates the list under a root object with its own
 * canvas and remembers it in _List; picking an item sets the value and hides the list, while
 * clicking the blocker just hides it. Hide destroys the root, and disabling the dropdown does so
 * too.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
constexpr float LabelInset = 10; // canvas units between an item's edge and its label

RectTransform& AddRect(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                       Vector2 sizeDelta) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(sizeDelta);
    return rect;
}
} // namespace

int Dropdown::Clamped(int index) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (Options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(Options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int previous = _Value;
    SetValueWithoutNotify(index);
    // Compares after clamping: with three options and value 2, SetValue(7) ends at 2 again and
    // notifies nobody.
    if (_Value != previous) SafeInvoke(OnValueChanged, _Value);
}

void Dropdown::SetValueWithoutNotify(int index) {
    _Value = Clamped(index);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = CaptionText.Get();
    if (caption == nullptr) return;
    // Options may have changed since _Value was set, so the index is clamped again before it is
    // used.
    const int index = Clamped(_Value);
    caption->SetText(Options.empty() ? std::string_view() : std::string_view(Options[static_cast<std::size_t>(index)]));
}

void Dropdown::OnPointerClick(const PointerEvent&) { Show(); }

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    _Value = Clamped(_Value);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::Hide() {
    if (SceneObject* list = _List.Get()) list->GetScene().Destroy(*list);
    _List.Reset();
}

void Dropdown::Show() {
    const RectTransform* own = GetComponent<RectTransform>();
    if (IsExpanded() || !Interactable() || !IsActiveAndEnabled() || own == nullptr) return;
    Scene& scene = GetObject().GetScene();

    SceneObject& root = scene.CreateObject(GetObject().Name + " List");
    root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<Canvas>();
    // Taking over the home canvas's scaling makes one unit equally large in both canvases, so
    // sizes carry over unchanged.
    if (const Canvas* home = own->RootCanvas()) {
        canvas.ReferenceResolution = home->ReferenceResolution;
        canvas.MatchWidthOrHeight = home->MatchWidthOrHeight;
    }
    canvas.SortOrder = ListSortOrder;
    _List = &root;

    // Anything not on an item closes the list.
    SceneObject& blocker = scene.CreateObject("Blocker", &root.GetTransform());
    AddRect(blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Fully transparent, but it stretches over the whole canvas to take the clicks.
    blocker.AddComponent<Image>().Color = {0, 0, 0, 0};
    blocker.AddComponent<Button>().OnClick.Subscribe([this] { Hide(); }, this);

    // Placed in the list canvas's units, which match the dropdown's canvas.
    const float scale = canvas.Scale();
    const UiRect screen = own->ScreenRect();
    const float itemHeight = ItemHeight > 0 ? ItemHeight : own->Size().y;
    const float height = itemHeight * static_cast<float>(Options.size());
    const UiRect area{screen.Min / scale, screen.Max / scale};
    // The list opens downwards unless it would cross the bottom edge and there is room above. With
    // the dropdown from y 50 to 80 and three items of 30, 50 - 90 is below 0, so the list spans 80
    // to 170. If neither side fits, it stays below.
    const bool above = area.Min.y - height < 0 && area.Max.y + height <= canvas.Size().y;
    SceneObject& panel = scene.CreateObject("Panel", &root.GetTransform());
    // Anchored to the canvas's bottom left corner, so the position is a plain canvas coordinate.
    // The pivot makes it the panel's bottom edge when above and its top edge when below.
    AddRect(panel, {0, 0}, {0, 0}, {0, above ? 0.f : 1.f}, {area.Min.x, above ? area.Max.y : area.Min.y},
            {area.Width(), height});
    panel.AddComponent<Image>().Color = ListColor;

    const Text* caption = CaptionText.Get();
    for (std::size_t i = 0; i < Options.size(); ++i) {
        SceneObject& item = scene.CreateObject("Item " + std::to_string(i), &panel.GetTransform());
        // Hangs from the panel's top at full width; with a height of 30, item 2 starts 60 units
        // down.
        AddRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -itemHeight * static_cast<float>(i)}, {0, itemHeight});
        item.AddComponent<Image>().Color = ListColor;
        auto& button = item.AddComponent<Button>();
        button.NormalColor = NormalColor;
        button.HighlightedColor = HighlightedColor;
        button.PressedColor = PressedColor;
        button.DisabledColor = DisabledColor;
        // The colours were assigned after the button was added, so its look is brought up to date.
        button.UpdateVisual();
        const int index = static_cast<int>(i);
        button.OnClick.Subscribe(
            [this, index] {
                // Listeners of OnValueChanged run before the list is destroyed.
                SetValue(index);
                Hide();
            },
            this);

        SceneObject& label = scene.CreateObject("Label", &item.GetTransform());
        // The anchors stretch with the item, so a size of -20 leaves 10 units free on each side.
        AddRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * LabelInset, 0});
        auto& text = label.AddComponent<Text>();
        if (caption != nullptr) {
            text.Font = caption->Font;
            text.FontSize = caption->FontSize;
            text.Color = caption->Color;
        }
        text.Vertical = VerticalAlignment::Middle;
        text.WrapLines = false;
        // The label covers most of the item and must not take the pointer from its button.
        text.RaycastTarget = false;
        text.SetText(Options[i]);
    }
}

} // namespace engine
