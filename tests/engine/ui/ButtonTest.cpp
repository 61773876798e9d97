/*
 * Drives a button through simulated pointers and checks its state, its image's tint, and the calls
 * and events a click causes. The fixture puts one button on a canvas with a counting listener,
 * plus a component whose methods record that they ran. Tests move a pointer and process it in one
 * step, so a click takes two steps: a press and a release over the button. Designer calls reach
 * their component by method name, which is why the methods are registered before a test runs.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/SelectionState.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

constexpr int Mouse = UiSystem::MousePointerId;

// Stands in for a game component that designer calls can target. Both methods write to one list,
// so a test can compare which ran, in what order and with what argument.
class Menu : public Component {
public:
    std::vector<int> Calls;
    // -1 marks a call without an argument, which keeps it distinct from the level 2 the click test
    // passes.
    void Play() { Calls.push_back(-1); }
    void LoadLevel(int level) { Calls.push_back(level); }
};

class ButtonTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // SetUp runs before each test, but the static initialiser runs once per process, so the
        // methods are registered a single time.
        static const bool registered = [] {
            MethodTable::Register<Menu>("Play", &Menu::Play);
            MethodTable::Register<Menu>("LoadLevel", &Menu::LoadLevel);
            return true;
        }();
        (void)registered;
        Canvas& canvas = MakeCanvas();
        // The image has to exist before the button is added, because the button looks for its
        // target graphic when it is created. It covers 0..100 by 0..40, so {50, 20} is its middle.
        Background = &MakeImage("Play", canvas, {0, 0}, {100, 40}, {0.5f, 0.5f, 1, 1});
        Target = &Background->GetObject().AddComponent<Button>();
        Target->OnClick.Subscribe([this] { ++Clicks; });
        Host = &CurrentScene().CreateObject("Menu").AddComponent<Menu>();
    }
    // Setting the pointer only records where it is and whether it is down; processing then turns
    // the change into hover, press and click.
    void Pointer(Vector2 at, bool pressed, int id = Mouse) {
        Ui().SetPointer(id, at, pressed);
        Ui().ProcessPointers();
    }

    Image* Background = nullptr;
    Button* Target = nullptr;
    Menu* Host = nullptr;
    int Clicks = 0;
};

TEST_F(ButtonTest, TintsItsImageByState) {
    EXPECT_EQ(Target->TargetGraphic.Get(), Background) << "found at creation";
    const Vector2 on{50, 20}, off{300, 300};
    struct Step {
        const char* Name;
        Vector2 At;
        bool Pressed;
        SelectionState State;
    };
    // The steps run in order on one button, and later rows rely on earlier ones: coming back on
    // gives Pressed only because the press began on the button and was never released.
    const Step steps[] = {
        {"away", off, false, SelectionState::Normal},
        {"hovered", on, false, SelectionState::Highlighted},
        {"pressed", on, true, SelectionState::Pressed},
        {"pressed but slid off", off, true, SelectionState::Normal},
        {"back on while pressed", on, true, SelectionState::Pressed},
        {"released", on, false, SelectionState::Highlighted},
        {"left", off, false, SelectionState::Normal},
    };
    for (const Step& step : steps) {
        Pointer(step.At, step.Pressed);
        EXPECT_EQ(Target->State(), step.State) << step.Name;
        const Color expected = step.State == SelectionState::Pressed       ? Target->PressedColor
                               : step.State == SelectionState::Highlighted ? Target->HighlightedColor
                                                                           : Target->NormalColor;
        EXPECT_EQ(Background->Tint(), expected) << step.Name;
    }
    Background->Color.a = 0.25f; // the game's colour writes survive state changes
    Target->SetInteractable(false);
    EXPECT_EQ(Target->State(), SelectionState::Disabled);
    EXPECT_EQ(Background->Tint(), Target->DisabledColor);
    EXPECT_FLOAT_EQ(Background->Color.a, 0.25f);
    // The drawn alpha is the image's own alpha times the tint's, so neither overwrites the other.
    EXPECT_FLOAT_EQ(Background->DrawColor().a, 0.25f * Target->DisabledColor.a);
}

TEST_F(ButtonTest, ClickRunsDesignerCallsThenListeners) {
    std::vector<std::string> order;
    // A call holds its target, the method name, an integer argument and whether that argument is
    // passed. The third has no target and must neither run nor log.
    Target->Calls = {{Host, "Play", 0, false}, {Host, "LoadLevel", 2, true}, {nullptr, "Play", 0, false}};
    // The listener notes how many calls had been recorded when it ran; 2 proves that both designer
    // calls came first.
    Target->OnClick.Subscribe([&] { order.push_back("listener saw " + std::to_string(Host->Calls.size())); });
    Pointer({50, 20}, true);
    Pointer({50, 20}, false);
    EXPECT_EQ(Host->Calls, (std::vector<int>{-1, 2}));
    EXPECT_EQ(order, (std::vector<std::string>{"listener saw 2"}));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Logged.Errors(), 0) << "a call without a target is skipped quietly";
}

TEST_F(ButtonTest, BadDesignerCallsLogOneLineEachAndCallNothing) {
    struct Case {
        ButtonCall Call;
        std::string Error;
    };
    // The rows are an unknown method, a missing argument and an unwanted one. Their targets stay
    // null here and are set to the menu in the loop.
    const Case cases[] = {
        {{nullptr, "Fly", 0, false}, "Button 'Play': no method 'Fly' on "},
        {{nullptr, "LoadLevel", 0, false}, "Button 'Play': 'LoadLevel' on "},
        {{nullptr, "Play", 3, true}, "Button 'Play': 'Play' on "},
    };
    for (const Case& c : cases) {
        Logged.Clear();
        Target->Calls = {c.Call};
        Target->Calls[0].Target = Host;
        Target->Click();
        EXPECT_EQ(Logged.Errors(), 1) << c.Call.Method;
        EXPECT_EQ(Logged.CountContaining(LogLevel::Error, c.Error), 1) << c.Call.Method;
    }
    EXPECT_TRUE(Host->Calls.empty());
    // The log is cleared before each case, so this sees only the line of the last one.
    EXPECT_EQ(
        Logged.Count(LogLevel::Error, "Button 'Play': 'Play' on " + TypeRegistry::NameOf(*Host) + " takes no argument"),
        1);
}

TEST_F(ButtonTest, OnlyAnInteractableActiveButtonClicks) {
    struct Case {
        const char* Name;
        void (*Prepare)(Button&);
        int Clicks;
    };
    const Case cases[] = {
        {"interactable", [](Button&) {}, 1},
        {"not interactable", [](Button& b) { b.SetInteractable(false); }, 0},
        {"disabled", [](Button& b) { b.SetEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        // The cases share one button, so the count and both switches are reset before each case
        // changes what it needs.
        Clicks = 0;
        Target->SetInteractable(true);
        Target->SetEnabled(true);
        c.Prepare(*Target);
        Pointer({50, 20}, true);
        Pointer({50, 20}, false);
        Target->Click();
        EXPECT_EQ(Clicks, c.Clicks * 2) << c.Name; // once by pointer, once by code
    }
}

TEST_F(ButtonTest, DisablingForgetsThePointersWithoutEvents) {
    Pointer({50, 20}, true);
    EXPECT_EQ(Target->State(), SelectionState::Pressed);
    Target->GetObject().SetActive(false);
    // The release arrives while the object is inactive. Had the press been remembered, the button
    // would come back as Pressed or count a click.
    Pointer({50, 20}, false);
    Target->GetObject().SetActive(true);
    EXPECT_EQ(Target->State(), SelectionState::Normal);
    EXPECT_EQ(Background->Tint(), Target->NormalColor);
    EXPECT_EQ(Clicks, 0);
}

TEST_F(ButtonTest, EachTouchCountsOnItsOwn) {
    Pointer({20, 20}, true, 0);
    Pointer({80, 20}, true, 1);
    Pointer({300, 300}, true, 0); // finger 0 slides off; finger 1 still holds it
    EXPECT_EQ(Target->State(), SelectionState::Pressed);
    // Finger 1 lifts where it last was, over the button, so it clicks although finger 0 has slid
    // off.
    Ui().ReleasePointer(1);
    Ui().ProcessPointers();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Target->State(), SelectionState::Normal);
}

} // namespace
} // namespace engine
