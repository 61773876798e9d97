#pragma once
// A panel that slides up and down to show or hide a group of buttons (the commands that are
// not needed every second). OpenButton and CloseButton open and close it; exactly one of them
// is shown. The panel's anchored y slides to OpenY or CloseY at OpenCloseSpeed canvas units
// per second. Open or closed is kept in the preference "ButtonsPanelIsOpen" (1 open, 0
// closed, default closed); a panel stored open starts open, without sliding.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace game {

class MobileButtonsPanel : public engine::Component {
public:
    static constexpr const char* PreferenceKey = "ButtonsPanelIsOpen";

    float CloseY = 0;            // canvas units: the panel's anchored y when closed
    float OpenY = 0;             // canvas units: when open
    float OpenCloseSpeed = 1000; // canvas units per second
    engine::Ref<engine::Button> OpenButton;
    engine::Ref<engine::Button> CloseButton;

    float TargetY = 0; // where the panel slides to
    bool IsOpen() const { return _Open; }

    static bool ButtonsPanelIsOpen();
    static void SetButtonsPanelIsOpen(bool open);
    // The panel's anchored y now.
    float PanelY() const;

    void Open();
    void Close();

    void OnStart() override;
    void OnUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("CloseY", &MobileButtonsPanel::CloseY);
        type.Field("OpenY", &MobileButtonsPanel::OpenY);
        type.Field("OpenCloseSpeed", &MobileButtonsPanel::OpenCloseSpeed);
        type.Field("OpenButton", &MobileButtonsPanel::OpenButton);
        type.Field("CloseButton", &MobileButtonsPanel::CloseButton);
        type.Method("Open", &MobileButtonsPanel::Open);
        type.Method("Close", &MobileButtonsPanel::Close);
    }

private:
    void ShowButtons(bool open);
    void SetPanelY(float y);

    bool _Open = false;
};

} // namespace game
