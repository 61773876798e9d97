#pragma once
// The content cars with the player's input: the driving fixture plus the input module fed
// through its injection points, one frame per fixed step.
#include "engine/input/InputMap.h"
#include "engine/input/InputService.h"
#include "engine/input/InputSystem.h"
#include "tests/game/core/DrivingFixture.h"

namespace playertest {

class PlayerFixture : public gametest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        engine::InputSystem::Reset();
        engine::InputSystem::SetMap(engine::InputMap::Load());
        CurrentScene().Service<engine::InputService>();
    }
    void TearDown() override {
        engine::InputSystem::Reset();
        game::GameSettings::SetMobileOverride(false);
        DrivingFixture::TearDown();
    }
    static void Key(engine::KeyCode key, bool down) { engine::InputSystem::InjectKey(key, down); }
    // Presses a key for one frame.
    void Tap(engine::KeyCode key) {
        Key(key, true);
        Frames(1, Step);
        Key(key, false);
        Frames(1, Step);
    }
};

} // namespace playertest
