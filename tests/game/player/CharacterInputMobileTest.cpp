// The walker's input on a phone: the on-screen sticks and the enter button.
#include "game/player/CharacterInput.h"

#include <gtest/gtest.h>

#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// Sets up a walker with two sticks and an enter button on one canvas and drives them by finger.
// The references are filled in before the first frame runs in SetUp, and Entered counts the enter
// events.
class CharacterInputMobileTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        engine::Canvas& canvas = MakeCanvas();
        Walker = &CurrentScene().CreateObject("Walker").AddComponent<game::CharacterInput>();
        Walker->PfrentForUI = &canvas.GetObject();
        Walker->MoveStick = &MakeStick("Move", canvas, MoveAt);
        Walker->ViewStick = &MakeStick("Look", canvas, ViewAt);
        Walker->EntrerInCarBtn = &MakeButton("Enter", canvas, EnterAt);
        Walker->OnEntrerInCar.Subscribe([this] { ++Entered; });
        Next();
    }
    game::MobileStickUI& MakeStick(const std::string& name, engine::Canvas& canvas, Vector2 at) {
        return MakeImage(name, canvas, at, {400, 400}).GetObject().AddComponent<game::MobileStickUI>();
    }
    static constexpr Vector2 MoveAt{250, 250}, ViewAt{1030, 250}, EnterAt{640, 600};
    game::CharacterInput* Walker = nullptr;
    int Entered = 0;
};

TEST_F(CharacterInputMobileTest, TheSticksWalkAndLookAndTheButtonEnters) {
    // Both thumbs at once: the left one walks forward, the right one looks right.
    Down(1, MoveAt);
    Down(2, ViewAt);
    // The press gets its own frame before the drag, so that each finger first lands on its stick.
    Next();
    Move(1, MoveAt + Vector2(0, 130));
    Move(2, ViewAt + Vector2(76, 0));
    Next();
    // The expected values take 30 pixels off each push: 130 leaves 100 of 230, about 0.435, and 76
    // leaves 46 of 230, or 0.2, which the look scales by 10 to 2.
    EXPECT_NEAR(Walker->MoveInput.y, 100.f / 230, 1e-4f);
    EXPECT_FLOAT_EQ(Walker->MoveInput.x, 0.f);
    EXPECT_NEAR(Walker->ViewInput.x, 10.f * 46 / 230, 1e-3f);
    // Lifted, the sticks give the keyboard and mouse back.
    Up(1, MoveAt);
    Up(2, ViewAt);
    Next(2);
    Key(engine::KeyCode::W, true);
    Next(10);
    EXPECT_GT(Walker->MoveInput.y, 0.5f) << "the named axis again";
    EXPECT_EQ(Entered, 0);
    Down(3, EnterAt);
    Next();
    Up(3, EnterAt);
    Next();
    EXPECT_EQ(Entered, 1);
}

TEST_F(CharacterInputMobileTest, TheOnScreenControlsShowOnPhonesOnly) {
    EXPECT_TRUE(Walker->PfrentForUI->ActiveSelf());
    game::GameSettings::SetMobileOverride(false);
    auto& desktop = CurrentScene().CreateObject("Desktop walker").AddComponent<game::CharacterInput>();
    // The second walker is created after the switch to desktop and shares the first one's
    // controls, so its start has to hide them.
    desktop.PfrentForUI = Walker->PfrentForUI;
    Next();
    EXPECT_FALSE(Walker->PfrentForUI->ActiveSelf());
}

} // namespace
