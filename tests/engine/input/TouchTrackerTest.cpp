/*
 * Feeds queued finger events to a TouchTracker and checks the touch list that each Flip publishes.
 * Queue only records what a device finger did; Flip turns the waiting events into one frame of
 * touches with a small slot number, a phase, a position and a delta. A finger shows at most one of
 * its beginning and its end per frame, so events that do not fit wait for a later Flip. Touches()
 * is therefore read after a Flip, while IsDown already answers for queued events.
 */
#include "engine/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// "slot:phase" per listed touch, in list order; B began, M moved, S stationary, E ended, C canceled.
std::string Describe(const TouchTracker& tracker) {
    std::string out;
    for (const Touch& touch : tracker.Touches()) {
        // Indexed by the enum's numeric value, so the letters must stand in the order of the
        // TouchPhase enumerators; reordering the enum would mislabel phases.
        const std::string phases = "BMSEC";
        if (!out.empty()) out += ' ';
        out += std::to_string(touch.FingerId) + ":" + phases[static_cast<std::size_t>(touch.Phase)];
    }
    return out;
}

// Device finger ids are large and arbitrary, as SDL's are.
constexpr std::int64_t First = 9000001;
constexpr std::int64_t Second = -77;
constexpr std::int64_t Third = 123456789012;

TEST(TouchTrackerTest, SlotsAreSmallAndReusedTheFrameAfterRelease) {
    TouchTracker tracker;
    struct Step {
        std::vector<std::pair<std::int64_t, TouchAction>> Events;
        std::string Frame;
    };
    // One tracker runs through all steps, so each row depends on those before it. In the last row
    // finger Third returns and gets slot 1, the lowest free one, although it held slot 2 before.
    const Step steps[] = {
        {{{First, TouchAction::Down}}, "0:B"},
        {{{Second, TouchAction::Down}}, "0:S 1:B"},
        // The lifted touch keeps its slot for the frame it ends in ...
        {{{First, TouchAction::Up}, {Third, TouchAction::Down}}, "0:E 1:S 2:B"},
        // ... and is gone in the next, its slot free again.
        {{}, "1:S 2:S"},
        {{{First, TouchAction::Down}}, "0:B 1:S 2:S"},
        {{{Second, TouchAction::Up}, {Third, TouchAction::Up}}, "0:S 1:E 2:E"},
        {{}, "0:S"},
        {{{Third, TouchAction::Down}}, "0:S 1:B"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (const auto& [finger, action] : steps[i].Events) tracker.Queue(finger, action, {10, 10});
        tracker.Flip();
        EXPECT_EQ(Describe(tracker), steps[i].Frame);
    }
}

TEST(TouchTrackerTest, PhasesAndMovementFollowTheFinger) {
    TouchTracker tracker;
    struct Step {
        TouchAction Action;
        bool Queue;          // false: no event before this frame
        Vector2 At;
        TouchPhase Phase;
        Vector2 Position;
        Vector2 Delta;
    };
    // A queued move to the same spot still counts as Stationary. The final Up carries its own
    // movement: from (130, 40) to (125, 45) gives a delta of (-5, 5).
    const Step steps[] = {
        {TouchAction::Down, true, {100, 50}, TouchPhase::Began, {100, 50}, {0, 0}},
        {TouchAction::Move, true, {130, 40}, TouchPhase::Moved, {130, 40}, {30, -10}},
        {TouchAction::Move, false, {}, TouchPhase::Stationary, {130, 40}, {0, 0}},
        {TouchAction::Move, true, {130, 40}, TouchPhase::Stationary, {130, 40}, {0, 0}},
        {TouchAction::Up, true, {125, 45}, TouchPhase::Ended, {125, 45}, {-5, 5}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        if (steps[i].Queue) tracker.Queue(First, steps[i].Action, steps[i].At);
        tracker.Flip();
        ASSERT_EQ(tracker.Touches().size(), 1u);
        const Touch& touch = tracker.Touches()[0];
        EXPECT_EQ(touch.FingerId, 0);
        EXPECT_EQ(touch.Phase, steps[i].Phase);
        EXPECT_EQ(touch.Position, steps[i].Position);
        EXPECT_EQ(touch.DeltaPosition, steps[i].Delta);
    }
    tracker.Flip();
    EXPECT_TRUE(tracker.Touches().empty());
}

TEST(TouchTrackerTest, MovesWithinOneFrameAddUp) {
    TouchTracker tracker;
    tracker.Queue(First, TouchAction::Down, {0, 0});
    tracker.Flip();
    // The delta runs from the position of the previous frame to the last one queued: (0, 0) to (9,
    // 4), not just the final hop of (4, 4).
    tracker.Queue(First, TouchAction::Move, {5, 0});
    tracker.Queue(First, TouchAction::Move, {9, 4});
    tracker.Flip();
    EXPECT_EQ(tracker.Touches()[0].DeltaPosition, Vector2(9, 4));
}

TEST(TouchTrackerTest, ATapBetweenFramesBeginsOneFrameAndEndsTheNext) {
    TouchTracker tracker;
    // Four events wait for one Flip. The first frame takes Down and Move, so the touch is Began
    // yet already at (5, 6); Up waits for the second frame, and the new Down for the third, when
    // slot 0 is free again.
    tracker.Queue(First, TouchAction::Down, {3, 4});
    tracker.Queue(First, TouchAction::Move, {5, 6});
    tracker.Queue(First, TouchAction::Up, {7, 8});
    tracker.Queue(First, TouchAction::Down, {20, 20}); // the same device id touching again
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "0:B");
    EXPECT_EQ(tracker.Touches()[0].Position, Vector2(5, 6));
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "0:E");
    EXPECT_EQ(tracker.Touches()[0].Position, Vector2(7, 8));
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "0:B");
    EXPECT_EQ(tracker.Touches()[0].Position, Vector2(20, 20));
}

TEST(TouchTrackerTest, CancelAllEndsEveryFingerWhereItWas) {
    TouchTracker tracker;
    tracker.Queue(First, TouchAction::Down, {1, 1});
    tracker.Flip();
    tracker.Queue(First, TouchAction::Move, {2, 2});
    // CancelAll must not lose this Down: the finger first appears as Began and is canceled one
    // frame later, so a reader sees a complete touch.
    tracker.Queue(Second, TouchAction::Down, {8, 8}); // not seen yet
    tracker.CancelAll();
    // Both fingers count as up at once, before any Flip has published the cancel.
    EXPECT_FALSE(tracker.IsDown(First));
    EXPECT_FALSE(tracker.IsDown(Second));
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "0:C 1:B");
    EXPECT_EQ(tracker.Touches()[0].Position, Vector2(2, 2));
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "1:C");
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "");
}

TEST(TouchTrackerTest, StrayEventsChangeNothing) {
    TouchTracker tracker;
    // Move, Up and Cancel for a finger that is not down are dropped, so no touch appears.
    tracker.Queue(First, TouchAction::Move, {1, 1});
    tracker.Queue(First, TouchAction::Up, {1, 1});
    tracker.Queue(Second, TouchAction::Cancel, {1, 1});
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "");
    tracker.Queue(First, TouchAction::Down, {1, 1});
    tracker.Queue(First, TouchAction::Down, {4, 1}); // already down: a move
    tracker.Flip();
    // The second Flip shows that the repeated Down left nothing behind: the touch is Stationary at
    // (4, 1), in one slot.
    tracker.Flip();
    EXPECT_EQ(Describe(tracker), "0:S");
    EXPECT_EQ(tracker.Touches()[0].Position, Vector2(4, 1));
}

} // namespace
} // namespace engine
