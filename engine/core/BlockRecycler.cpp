#include "engine/core/BlockRecycler.h"

namespace engine {
namespace {

constexpr std::size_t ClassCount = BlockRecycler::LargestRecycled / BlockRecycler::Granularity;

// A free block holds the link to the next one of its class.
struct FreeBlock {
    FreeBlock* Next;
};

// Each thread's lists start stocked with a few blocks of the small classes, so the first
// routines of a run (a frame size first met) take nothing from the heap either.
constexpr std::size_t StockedClasses = 512 / BlockRecycler::Granularity;
constexpr int StockPerClass = 4;

struct FreeLists {
    FreeBlock* Heads[ClassCount] = {};
    FreeLists() {
        for (std::size_t c = 0; c < StockedClasses; ++c) {
            for (int i = 0; i < StockPerClass; ++i) {
                Heads[c] = new (::operator new((c + 1) * BlockRecycler::Granularity)) FreeBlock{Heads[c]};
            }
        }
    }
};

FreeLists& Lists() {
    thread_local FreeLists lists;
    return lists;
}

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / BlockRecycler::Granularity; }

static_assert(sizeof(FreeBlock) <= BlockRecycler::Granularity);

} // namespace

void* BlockRecycler::Take(std::size_t size) {
    if (size > LargestRecycled) return ::operator new(size);
    FreeBlock*& head = Lists().Heads[ClassOf(size)];
    if (FreeBlock* block = head) {
        head = block->Next;
        return block;
    }
    // Every block of a class has the class's full size, whichever size asked for it.
    return ::operator new((ClassOf(size) + 1) * Granularity);
}

void BlockRecycler::GiveBack(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size > LargestRecycled) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = Lists().Heads[ClassOf(size)];
    head = new (block) FreeBlock{head};
}

} // namespace engine
