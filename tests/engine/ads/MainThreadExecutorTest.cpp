/*
 * Checks that actions posted to a MainThreadExecutor run inside RunDue, on the thread that calls
 * it, and once the time passed in has reached their due time. Times are passed by hand, not read
 * from a clock, so the due limits are exact. RunDue returns how many actions it ran.
 */
#include "engine/ads/MainThreadExecutor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(MainThreadExecutorTest, ActionsFromOtherThreadsRunOnTheCallingThreadWhenDueInDueOrder) {
    MainThreadExecutor executor;
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    const auto record = [&](std::string name) {
        return [&ran, &threads, name] {
            ran.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    std::thread a([&] { executor.Post(record("late"), 2.0); });
    // Joining here fixes the posting order as late, then early, so the opposite run order must
    // come from the due times.
    a.join();
    std::thread b([&] { executor.Post(record("early"), 1.0); });
    b.join();
    executor.Post(record("now"));
    executor.Post(record("also now"));

    EXPECT_EQ(executor.RunDue(0.5), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "also now"}));
    EXPECT_EQ(executor.RunDue(0.99), 0);
    EXPECT_EQ(executor.RunDue(5.0), 2); // both due: the earlier due time first
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "also now", "early", "late"}));
    for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(executor.Pending(), 0u);
}

TEST(MainThreadExecutorTest, AnActionPostedWhileRunningWaitsForTheNextCall) {
    MainThreadExecutor executor;
    int second = 0;
    // Post is called from inside RunDue here and must not deadlock.
    executor.Post([&] { executor.Post([&] { ++second; }); });
    EXPECT_EQ(executor.RunDue(0), 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(executor.RunDue(0), 1);
    EXPECT_EQ(second, 1);
}

TEST(MainThreadExecutorTest, ManyThreadsPostingLoseNothing) {
    MainThreadExecutor executor;
    // A plain int will do: the increments run inside RunDue, on this thread.
    int count = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i) executor.Post([&count] { ++count; });
        });
    }
    // 4 threads x 250 posts = 1000; a lost action would hang this loop.
    int ran = 0;
    while (ran < 1000) ran += executor.RunDue(0); // runs while the others still post
    for (std::thread& poster : posters) poster.join();
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(executor.Pending(), 0u);
}

} // namespace
} // namespace engine
