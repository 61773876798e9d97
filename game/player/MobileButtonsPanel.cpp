/*
 * Opening or closing only sets TargetY, swaps the two buttons and stores the choice; OnUpdate then
 * does the sliding, frame by frame. OnStart restores the stored state by placing the panel
 * directly at its target.
 */
#include "game/player/MobileButtonsPanel.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace game {

bool MobileButtonsPanel::ButtonsPanelIsOpen() { return engine::Preferences::GetInt(PreferenceKey, 0) == 1; }

void MobileButtonsPanel::SetButtonsPanelIsOpen(bool open) { engine::Preferences::SetInt(PreferenceKey, open ? 1 : 0); }

float MobileButtonsPanel::PanelY() const {
    const auto* rect = GetComponent<engine::RectTransform>();
    return rect != nullptr ? rect->AnchoredPosition().y : 0.f;
}

void MobileButtonsPanel::SetPanelY(float y) {
    // Only y changes; x is written back as read. Without a RectTransform nothing moves and PanelY
    // reports 0.
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
}

void MobileButtonsPanel::ShowButtons(bool open) {
    _Open = open;
    if (OpenButton) OpenButton->GetObject().SetActive(!open);
    if (CloseButton) CloseButton->GetObject().SetActive(open);
}

void MobileButtonsPanel::Open() {
    TargetY = OpenY;
    ShowButtons(true);
    SetButtonsPanelIsOpen(true);
}

void MobileButtonsPanel::Close() {
    TargetY = CloseY;
    ShowButtons(false);
    SetButtonsPanelIsOpen(false);
}

void MobileButtonsPanel::OnStart() {
    // Close() is not used here because it would store 0 and wipe the saved open state before it is
    // read below.
    ShowButtons(false);
    SetPanelY(CloseY);
    TargetY = CloseY;
    if (OpenButton) OpenButton->OnClick.Subscribe([this] { Open(); }, this);
    if (CloseButton) CloseButton->OnClick.Subscribe([this] { Close(); }, this);
    if (ButtonsPanelIsOpen()) {
        TargetY = OpenY;
        ShowButtons(true);
        SetPanelY(OpenY);
    }
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
            // An inactive panel adds no entry to the record.
            if (!GetObject().ActiveInHierarchy()) return;
            record["buttons_panel"] = {{"open", _Open}, {"y", PanelY()}};
        },
        this);
}

void MobileButtonsPanel::OnUpdate() {
    const float y = PanelY();
    // The step scales with frame time: at 1000 units per second, a 0.02 s frame moves 20 units.
    // MoveTowards does not pass the target, so y ends equal to TargetY and the exact comparison
    // stops the writes.
    if (y != TargetY) SetPanelY(engine::math::MoveTowards(y, TargetY, OpenCloseSpeed * engine::Time::DeltaTime()));
}

} // namespace game
