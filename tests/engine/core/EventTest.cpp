/*
 * Checks whom an event calls and in what order, what happens when handlers change the
 * subscriptions during a raise, and how a subscription ends with its owner. Handlers made by Note
 * append a name and the raised value to one shared list, which each test compares with the exact
 * calls expected. The runtime fixture supplies the scene whose objects and components act as
 * owners.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

class EventTest : public testing_support::RuntimeFixture {
protected:
    std::vector<std::string> Calls;
    // A handler that notes its name and the raised value.
    std::function<void(int)> Note(std::string name) {
        // The name is copied because the parameter ends with this call. The handler also holds a
        // pointer to the test, so it must not be raised after the test object is gone.
        return [this, name](int value) { Calls.push_back(name + " " + std::to_string(value)); };
    }
};

TEST_F(EventTest, SubscribersRunInSubscriptionOrderWithTheArguments) {
    Event<int> changed;
    const SubscriptionId first = changed.Subscribe(Note("a"));
    changed.Subscribe(Note("b"));
    changed.Subscribe(Note("c"));
    changed.Invoke(4);
    changed.Unsubscribe(first);
    changed.Invoke(5);
    // Removing the first subscriber leaves the order of the others unchanged.
    EXPECT_EQ(Calls, (std::vector<std::string>{"a 4", "b 4", "c 4", "b 5", "c 5"}));
    EXPECT_TRUE(changed.HasSubscribers());
}

TEST_F(EventTest, ChangesDuringARaiseApplyAtOnceForRemovalsAndNextTimeForAdditions) {
    Event<int> changed;
    // Declared ahead of the handler that captures them by reference; it reads second only during a
    // raise, when the id has been filled in.
    SubscriptionId second = 0, added = 0;
    changed.Subscribe([&](int value) {
        Calls.push_back("a " + std::to_string(value));
        // Only the first raise changes the list, or each one would add another "late" handler.
        if (value == 1) {
            changed.Unsubscribe(second);
            added = changed.Subscribe(Note("late"));
        }
    });
    second = changed.Subscribe(Note("b"));
    SubscriptionId self = 0;
    // The handler needs its own id, which exists only after Subscribe returns. That is still
    // before any raise.
    self = changed.Subscribe([&](int value) {
        Calls.push_back("once " + std::to_string(value));
        changed.Unsubscribe(self);
    });
    changed.Subscribe(Note("d"));
    changed.Invoke(1);
    // b was removed before its turn and "late" has to wait. The handler that removes itself must
    // not cause d to be passed over.
    EXPECT_EQ(Calls, (std::vector<std::string>{"a 1", "once 1", "d 1"}));
    Calls.clear();
    changed.Invoke(2);
    EXPECT_EQ(Calls, (std::vector<std::string>{"a 2", "d 2", "late 2"}));
    Calls.clear();
    changed.Unsubscribe(added);
    changed.Invoke(3);
    EXPECT_EQ(Calls, (std::vector<std::string>{"a 3", "d 3"}));
}

TEST_F(EventTest, ClearingDuringARaiseSkipsTheRest) {
    Event<int> changed;
    changed.Subscribe([&](int value) {
        Calls.push_back("a " + std::to_string(value));
        changed.Clear();
    });
    changed.Subscribe(Note("b"));
    changed.Invoke(1);
    changed.Invoke(2);
    // The second raise finds no one, so the single line comes from the first.
    EXPECT_EQ(Calls, (std::vector<std::string>{"a 1"}));
    EXPECT_FALSE(changed.HasSubscribers());
}

TEST_F(EventTest, ClearAndUnsubscribeAllRemoveEveryMatchingHandler) {
    Scene& scene = CurrentScene();
    Component& ui = scene.CreateObject("UI").AddComponent<Component>();
    Component& audio = scene.CreateObject("Audio").AddComponent<Component>();
    Event<int> changed;
    changed.Subscribe(Note("ui 1"), &ui);
    changed.Subscribe(Note("ui 2"), &ui);
    changed.Subscribe(Note("audio"), &audio);
    // Separated from the other two by the audio handler, so removal by owner cannot stop after the
    // first run of matches.
    changed.Subscribe(Note("ui 3"), &ui);
    // Has no owner, so UnsubscribeAll(&ui) leaves it in place.
    changed.Subscribe(Note("free"));
    changed.UnsubscribeAll(&ui);
    changed.Invoke(1);
    EXPECT_EQ(Calls, (std::vector<std::string>{"audio 1", "free 1"}));

    Calls.clear();
    changed.Subscribe(Note("x"));
    changed.Clear();
    changed.Invoke(2);
    EXPECT_TRUE(Calls.empty());
    EXPECT_FALSE(changed.HasSubscribers());
}

TEST_F(EventTest, OwnedSubscriptionsStopWhenTheOwnerIsDestroyed) {
    Scene& scene = CurrentScene();
    SceneObject& hud = scene.CreateObject("Hud");
    // An owner can be a component or an object. Destroying hud must silence both its component's
    // handler and its own.
    Component& speedometer = hud.AddComponent<Component>();
    Component& dashboard = scene.CreateObject("Dashboard").AddComponent<Component>();
    Event<int> speed;
    speed.Subscribe(Note("speedometer"), &speedometer);
    speed.Subscribe(Note("hud"), &hud);
    speed.Subscribe(Note("dashboard"), &dashboard);
    scene.Destroy(hud); // takes its components with it, before the frame ends
    speed.Invoke(7);
    EXPECT_EQ(Calls, (std::vector<std::string>{"dashboard 7"}));
    Frames(1); // and after the memory is gone
    speed.Invoke(8);
    // Destroying one component is enough to end its subscription, with no frame needed in between.
    scene.Destroy(dashboard);
    speed.Invoke(9);
    EXPECT_EQ(Calls, (std::vector<std::string>{"dashboard 7", "dashboard 8"}));
    EXPECT_FALSE(speed.HasSubscribers());
}

TEST_F(EventTest, SafeInvokeRaisesOnlyWhenSomeoneListens) {
    Event<int, const std::string&> lap;
    SafeInvoke(lap, 1, std::string("no one"));
    EXPECT_FALSE(lap.HasSubscribers());

    Component& owner = CurrentScene().CreateObject("Timer").AddComponent<Component>();
    lap.Subscribe(
        [&](int number, const std::string& driver) { Calls.push_back(driver + " " + std::to_string(number)); },
        &owner);
    SafeInvoke(lap, 2, std::string("Ana"));
    CurrentScene().Destroy(owner);
    // The owner is gone, so "Ben" must never be noted.
    SafeInvoke(lap, 3, std::string("Ben"));
    EXPECT_EQ(Calls, (std::vector<std::string>{"Ana 2"}));

    // The same rule for an event without arguments: the first raise has no listener, the second
    // has one.
    Event<> finished;
    int count = 0;
    SafeInvoke(finished);
    finished.Subscribe([&] { ++count; });
    SafeInvoke(finished);
    EXPECT_EQ(count, 1);
}

} // namespace
} // namespace engine
