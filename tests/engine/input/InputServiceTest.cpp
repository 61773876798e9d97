#include "engine/input/InputService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

// Writes what it sees of the F key in every hook of a frame: "fixed", "update", "late".
class KeyWatcher : public Component {
public:
    explicit KeyWatcher(std::vector<std::string>& seen) : _Seen(&seen) {}
    void OnFixedUpdate() override { Note("fixed"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }

private:
    void Note(const char* hook) {
        if (Input::GetKeyDown(KeyCode::F)) _Seen->push_back(std::string(hook) + "@" + std::to_string(Time::FrameCount()));
    }
    std::vector<std::string>* _Seen;
};

class InputServiceTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        InputSystem::Reset();
        CurrentScene().Service<InputService>();
        CurrentScene().CreateObject("First").AddComponent<KeyWatcher>(Seen);
        CurrentScene().CreateObject("Second").AddComponent<KeyWatcher>(Seen);
    }
    void TearDown() override {
        InputSystem::Reset();
        RuntimeFixture::TearDown();
    }
    std::vector<std::string> Seen;
};

TEST_F(InputServiceTest, APressHoldsForEveryUpdateOfItsFrameAndNoOther) {
    Frames(1);
    InputSystem::InjectKey(KeyCode::F, true);
    Frames(3); // frames 2..4, one fixed step each
    // Fixed steps run before the frame's input is taken, so they see the press one frame later.
    EXPECT_EQ(Seen, (std::vector<std::string>{"update@2", "update@2", "late@2", "late@2", "fixed@3", "fixed@3"}));
}

TEST_F(InputServiceTest, ScriptsFollowTheGameClock) {
    InputSystem::SetScript(InputScript::Parse("0.06 key F down\n0.1 quit\n", "clock.script"));
    Time::SetTimeScale(0.5f); // game time runs at half speed: 0.01 s per 0.02 s frame
    for (int frame = 1; frame <= 10 && !InputSystem::ScriptWantsQuit(); ++frame) Frames(1);
    EXPECT_EQ(Time::FrameCount(), 10);
    EXPECT_EQ(Seen, (std::vector<std::string>{"update@6", "update@6", "late@6", "late@6"}));
}

} // namespace
} // namespace engine
