/*
 * Checks that ArrayExtentions::Add returns a new vector with the element at the end, for an empty
 * and a filled source, and leaves the source as it was.
 */
#include "game/core/ArrayExtentions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(ArrayExtentionsTest, AppendsToACopy) {
    const std::vector<int> empty;
    EXPECT_EQ(ArrayExtentions::Add(empty, 4), (std::vector<int>{4}));

    const std::vector<std::string> names{"Hood", "Door"};
    const std::vector<std::string> longer = ArrayExtentions::Add(names, std::string("Trunk"));
    EXPECT_EQ(longer, (std::vector<std::string>{"Hood", "Door", "Trunk"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Hood", "Door"}));
}

} // namespace
} // namespace game
