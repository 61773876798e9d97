/*
 * Checks the phone controls as a whole: which steering scheme is active, how the choice is stored,
 * and that command buttons reach the car's input. SetUp makes the car and its input and counts
 * view changes; Build then adds the UI wired to that input. Build is left to the tests because the
 * stored scheme and the phone setting have to be in place before the UI wakes. Taps go through the
 * real touch path, so a button must be hit at its position on the screen.
 */
#include "game/player/MobileUI.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Preferences.h"
#include "engine/ui/Text.h"
#include "game/player/AccelerometerControls.h"
#include "game/player/ButtonControls.h"
#include "game/player/SteerWheelControls.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// A hand-made MobileUI: three schemes, a scheme button, a label and two command buttons.
class MobileUITest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Input = &DrivenInput();
        Car = Input->Car();
        Input->OnChangeViewAction.Subscribe([this] { ++Views; });
    }
    void Build() {
        engine::Canvas& canvas = MakeCanvas();
        Root = &canvas.GetObject();
        engine::SceneObject& root = CurrentScene().CreateObject("Mobile Controls", &canvas.GetTransform());
        root.SetActive(false); // built whole before it wakes, as a loaded template is
        Ui = &root.AddComponent<game::MobileUI>();
        Ui->UserInput = Input;
        // The position in this list is the index kept in the preferences: 0 Buttons, 1 Wheel, 2
        // Tilt.
        Ui->AllControls = {&CurrentScene().CreateObject("Buttons", &root.GetTransform()).AddComponent<game::ButtonControls>(),
                           &CurrentScene().CreateObject("Wheel", &root.GetTransform()).AddComponent<game::SteerWheelControls>(),
                           &CurrentScene().CreateObject("Tilt", &root.GetTransform()).AddComponent<game::AccelerometerControls>()};
        Ui->SelectNextControl = &MakeButton("Next scheme", *Ui, NextAt, {100, 60});
        Ui->CurrentControlText = &MakeImage("Label", *Ui, {640, 600}, {300, 40}).GetObject().AddComponent<engine::Text>();
        Ui->ChangeViewBtn = &MakeButton("View", *Ui, ViewAt, {100, 60});
        Ui->NextGearBtn = &MakeButton("Gear up", *Ui, GearAt, {100, 60});
        root.SetActive(true);
        Next();
    }
    // Joins the names of the active schemes: two at once would read as "ButtonsWheel" and none as
    // an empty string. A match with a single name therefore also proves that the others are off.
    std::string Active() const {
        std::string names;
        for (const auto& control : Ui->AllControls) {
            if (control->GetObject().ActiveSelf()) names += control->GetObject().Name;
        }
        return names;
    }
    static constexpr Vector2 NextAt{640, 680}, ViewAt{100, 680}, GearAt{240, 680};
    game::CarController* Car = nullptr;
    game::CarControllerInput* Input = nullptr;
    engine::SceneObject* Root = nullptr;
    game::MobileUI* Ui = nullptr;
    int Views = 0;
};

TEST_F(MobileUITest, TheSchemeButtonCyclesThroughTheSchemesAndRemembersTheChoice) {
    struct Case {
        int Stored; // -1: nothing stored
        const char* Starts;
        const char* AfterTap;
        int StoredAfter;
    };
    // From 2 the tap wraps round to 0. The stored 7 is no index of the three schemes, so the UI
    // starts at 0 and the tap stores 1.
    const Case cases[] = {
        {-1, "Buttons", "Wheel", 1}, {1, "Wheel", "Tilt", 2}, {2, "Tilt", "Buttons", 0}, {7, "Buttons", "Wheel", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        engine::Preferences::DeleteAll();
        if (c.Stored >= 0) engine::Preferences::SetInt("MobileControlsIndex", c.Stored);
        Build();
        EXPECT_EQ(Active(), c.Starts);
        EXPECT_EQ(Ui->CurrentControlText->GetText(), c.Starts);
        TapAt(NextAt);
        EXPECT_EQ(Active(), c.AfterTap);
        EXPECT_EQ(Ui->CurrentControlText->GetText(), c.AfterTap);
        EXPECT_EQ(engine::Preferences::GetInt("MobileControlsIndex", -1), c.StoredAfter);
        // Only the canvas and what hangs on it go; the car and the input come from SetUp and serve
        // the next case too.
        CurrentScene().Destroy(*Root);
        Next();
    }
}

TEST_F(MobileUITest, CommandButtonsCallTheInput) {
    Build();
    TapAt(ViewAt);
    EXPECT_EQ(Views, 1);
    // Read just before the tap, so the check depends on the change and not on the gear the car
    // starts in.
    const int gear = Car->CurrentGear();
    TapAt(GearAt);
    EXPECT_EQ(Car->CurrentGear(), gear + 1);
}

TEST_F(MobileUITest, OffAPhoneTheControlsSwitchThemselvesOff) {
    // The fixture switched phone mode on, so this has to come before Build wakes the controls.
    game::GameSettings::SetMobileOverride(false);
    Build();
    // Build switched this object on, so finding it off shows that the controls did it.
    EXPECT_FALSE(Ui->GetObject().ActiveSelf());
    TapAt(ViewAt);
    EXPECT_EQ(Views, 0);
}

} // namespace
