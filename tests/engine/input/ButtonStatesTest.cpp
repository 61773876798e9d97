#include "engine/input/ButtonStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Plays `script` on control 0: 'p' press, 'r' release, '|' frame start. Each frame reads as
// "held,down,up" flags: "H" held, "D" pressed this frame, "U" released this frame, "-" idle.
std::vector<std::string> Play(const std::string& script) {
    ButtonStates states(2);
    std::vector<std::string> frames;
    for (char step : script) {
        if (step == 'p') states.Set(0, true);
        if (step == 'r') states.Set(0, false);
        if (step != '|') continue;
        states.Flip();
        std::string frame;
        if (states.Held(0)) frame += 'H';
        if (states.Down(0)) frame += 'D';
        if (states.Up(0)) frame += 'U';
        frames.push_back(frame.empty() ? "-" : frame);
        EXPECT_FALSE(states.Held(1) || states.Down(1) || states.Up(1)) << "the other control moved";
    }
    return frames;
}

TEST(ButtonStatesTest, EachControlChangesOncePerFrame) {
    struct Case {
        const char* Script;
        std::vector<std::string> Frames;
    };
    const Case cases[] = {
        {"p|||r||", {"HD", "H", "H", "U", "-"}},
        // A tap between two frames is held for one frame and released in the next.
        {"pr|||", {"HD", "U", "-"}},
        {"prp|||", {"HD", "U", "HD"}},
        {"prpr|||||", {"HD", "U", "HD", "U", "-"}},
        // Repeats (key repeat, a second down) change nothing.
        {"ppp|r|", {"HD", "U"}},
        {"r|r|", {"-", "-"}},
        // A release and a new press between frames: released one frame, pressed the next.
        {"p|rp|||", {"HD", "U", "HD", "H"}},
        {"|||", {"-", "-", "-"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Script);
        EXPECT_EQ(Play(item.Script), item.Frames);
    }
}

TEST(ButtonStatesTest, ReleaseAllLetsGoOfHeldAndPendingPresses) {
    ButtonStates states(3);
    states.Set(0, true);
    states.Flip();
    states.Set(1, true); // pending, not yet seen
    states.ReleaseAll();
    EXPECT_FALSE(states.Latest(0));
    EXPECT_FALSE(states.Latest(1));
    states.Flip();
    EXPECT_TRUE(states.Up(0));
    EXPECT_TRUE(states.Down(1)); // the press still shows for one frame
    states.Flip();
    EXPECT_TRUE(states.Up(1));
    EXPECT_FALSE(states.Held(0) || states.Held(1) || states.Held(2));
}

TEST(ButtonStatesTest, OutOfRangeControlsAreIgnored) {
    ButtonStates states(1);
    states.Set(5, true);
    states.Flip();
    EXPECT_FALSE(states.Held(5));
    EXPECT_FALSE(states.Down(5));
    EXPECT_FALSE(states.Held(0));
    states.Resize(8);
    EXPECT_EQ(states.Count(), 8u);
    states.Flip();
    EXPECT_FALSE(states.Held(5));
}

} // namespace
} // namespace engine
