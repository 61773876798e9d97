/*
 * Raises engine::Event objects through ActionExtentions::SafeInvoke with zero, one and two
 * arguments. Events with no subscriber left must be harmless, and live subscribers must run in the
 * order they were added.
 */
#include "game/core/ActionExtentions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Object.h"

namespace game {
namespace {

// Any live object can own a subscription.
class Owner : public engine::Object {};

TEST(ActionExtentionsTest, EventsWithoutLiveSubscribersDoNothing) {
    int calls = 0;
    engine::Event<> none;
    ActionExtentions::SafeInvoke(none);

    engine::Event<float> unsubscribed;
    unsubscribed.Unsubscribe(unsubscribed.Subscribe([&](float) { ++calls; }));
    ActionExtentions::SafeInvoke(unsubscribed, 1.0f);

    engine::Event<int, int> ownerGone;
    {
        Owner owner;
        ownerGone.Subscribe([&](int, int) { ++calls; }, &owner);
    }
    // Checked before the invoke, so the owner's destruction alone must end the subscription.
    EXPECT_FALSE(ownerGone.HasSubscribers());
    ActionExtentions::SafeInvoke(ownerGone, 1, 2);
    EXPECT_EQ(calls, 0);
}

TEST(ActionExtentionsTest, EverySubscriberGetsTheArgumentsInSubscriptionOrder) {
    // One list shared by three events, so the final comparison checks order as well as arguments.
    std::vector<std::string> calls;

    engine::Event<> death;
    death.Subscribe([&] { calls.push_back("first"); });
    death.Subscribe([&] { calls.push_back("second"); });
    ActionExtentions::SafeInvoke(death);

    engine::Event<float> health;
    // The int -30 arrives as a float, which std::to_string prints with six decimals.
    health.Subscribe([&](float change) { calls.push_back("health " + std::to_string(change)); });
    // Arguments convert to the event's parameter type, as in a plain call.
    ActionExtentions::SafeInvoke(health, -30);

    engine::Event<int, std::string> gear;
    gear.Subscribe([&](int index, std::string name) { calls.push_back(name + " " + std::to_string(index)); });
    // The literal arrives as a std::string.
    ActionExtentions::SafeInvoke(gear, 3, "third");

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "health -30.000000", "third 3"}));
}

} // namespace
} // namespace game
