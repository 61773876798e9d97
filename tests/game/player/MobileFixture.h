#pragma once
// The phone's controls on the content car: the player fixture with the UI services in the
// executable's order (input, pointer bridge, UI) on a 1280 x 720 screen, touches fed through
// the input system's entry points, a private preferences file, and helpers that build a
// canvas and elements placed by their centre in canvas units (1 unit = 1 pixel here).
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Preferences.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerBridge.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSettings.h"
#include "game/player/ButtonCustom.h"
#include "game/player/CarControllerInput.h"
#include "tests/game/player/PlayerFixture.h"

namespace playertest {

class MobileFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        static int files = 0;
        engine::Preferences::SetFile(testing::TempDir() + "mobile-preferences-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(files++) + ".json");
        engine::Preferences::DeleteAll();
        engine::UiSystem::SetScreenSize({1280, 720});
        engine::InputSystem::SetScreenSize(1280, 720);
        CurrentScene().Service<engine::PointerBridge>();
        CurrentScene().Service<engine::UiSystem>();
        game::GameSettings::SetMobileOverride(true);
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        engine::Preferences::SetFile(engine::Preferences::DefaultFile());
    }

    // A finger (any device id) at screen pixels; the touch takes effect at the next frame.
    static void Finger(int finger, engine::TouchAction action, engine::Vector2 at) {
        engine::InputSystem::InjectTouch(finger, action, at);
    }
    void Down(int finger, engine::Vector2 at) { Finger(finger, engine::TouchAction::Down, at); }
    void Move(int finger, engine::Vector2 at) { Finger(finger, engine::TouchAction::Move, at); }
    void Up(int finger, engine::Vector2 at) { Finger(finger, engine::TouchAction::Up, at); }
    // Frames of one fixed step each.
    void Next(int frames = 1) { Frames(frames, Step); }
    // A tap of finger 1: down for a frame, lifted (the click, in that frame), then the frame
    // in which the lifted finger is gone.
    void TapAt(engine::Vector2 at) {
        Down(1, at);
        Next();
        Up(1, at);
        Next(2);
    }

    engine::Canvas& MakeCanvas() {
        auto& canvas = CurrentScene().CreateObject("Canvas").AddComponent<engine::Canvas>();
        canvas.ReferenceResolution = {1280, 720};
        return canvas;
    }
    // An image of `size` centred at `centre` (canvas units from the parent's bottom left).
    engine::Image& MakeImage(const std::string& name, engine::Component& parent, engine::Vector2 centre,
                             engine::Vector2 size) {
        engine::SceneObject& object = CurrentScene().CreateObject(name, &parent.GetTransform());
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetAnchoredPosition(centre);
        rect.SetSizeDelta(size);
        return object.AddComponent<engine::Image>();
    }
    game::ButtonCustom& MakeButton(const std::string& name, engine::Component& parent, engine::Vector2 centre,
                                   engine::Vector2 size = {120, 120}) {
        return MakeImage(name, parent, centre, size).GetObject().AddComponent<game::ButtonCustom>();
    }
    // The content car on a runway with an input bound to it.
    game::CarControllerInput& DrivenInput() {
        Runway();
        return BoundInput(SpawnCar());
    }
    // An input on its own object bound to `car`, as in the template (named bindings).
    game::CarControllerInput& BoundInput(game::CarController& car) {
        auto& input = CurrentScene().CreateObject("Input").AddComponent<game::CarControllerInput>();
        input.UseBindingsFromInputManager = true;
        EXPECT_TRUE(input.Initialize(&car));
        return input;
    }
};

} // namespace playertest
