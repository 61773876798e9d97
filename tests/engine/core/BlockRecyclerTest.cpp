#include "engine/core/BlockRecycler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace engine {
namespace {

// A freed block is the next one handed out for any size of its class, last freed first;
// sizes of other classes never get it.
TEST(BlockRecyclerTest, AFreedBlockServesTheNextRequestOfItsSizeClass) {
    struct Case {
        const char* Name;
        std::size_t Freed, Asked;
        bool Reused;
    };
    const Case cases[] = {
        {"the same size", 200, 200, true},
        {"a smaller size of the class", 200, 193, true},
        {"the class's full size", 200, 224, true},
        {"the next class", 200, 225, false},
        {"the class below", 200, 192, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        void* freed = BlockRecycler::Take(item.Freed);
        std::memset(freed, 0xAB, item.Freed); // the whole size is usable
        BlockRecycler::GiveBack(freed, item.Freed);
        void* taken = BlockRecycler::Take(item.Asked);
        std::memset(taken, 0xCD, item.Asked);
        EXPECT_EQ(taken == freed, item.Reused);
        BlockRecycler::GiveBack(taken, item.Asked);
        if (!item.Reused) {
            // Leave nothing behind on a list another case reads.
            void* again = BlockRecycler::Take(item.Freed);
            if (again != freed) BlockRecycler::GiveBack(again, item.Freed);
        }
    }
    // Several freed blocks come back last freed first.
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(BlockRecycler::Take(100));
    for (void* block : blocks) BlockRecycler::GiveBack(block, 100);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) EXPECT_EQ(BlockRecycler::Take(100), *it);
    for (void* block : blocks) BlockRecycler::GiveBack(block, 100);
}

TEST(BlockRecyclerTest, SharedObjectsFromTheAllocatorReuseTheirMemory) {
    struct Payload {
        int Values[20] = {};
    };
    const void* first = nullptr;
    {
        auto made = std::allocate_shared<Payload>(RecyclingAllocator<Payload>());
        made->Values[19] = 7;
        first = made.get();
    }
    auto again = std::allocate_shared<Payload>(RecyclingAllocator<Payload>());
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->Values[19], 0); // a fresh object in the old memory
}

} // namespace
} // namespace engine
