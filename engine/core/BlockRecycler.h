#pragma once
// Memory for small objects that are made and dropped again and again (routine frames and
// their states): a freed block waits on a list of its size class for the next object of that
// size, so after the first few uses nothing more is taken from the heap. Blocks are never
// given back to the heap; one list per thread, so no locking, stocked with four blocks of
// each class up to 512 bytes when the thread first uses it. Larger sizes go to the heap.
#include <cstddef>
#include <new>

namespace engine {

class BlockRecycler {
public:
    // Sizes up to this many bytes are recycled, in classes of Granularity bytes.
    static constexpr std::size_t Granularity = 32;
    static constexpr std::size_t LargestRecycled = 2048;

    static void* Take(std::size_t size);
    // `size` as given to Take.
    static void GiveBack(void* block, std::size_t size) noexcept;
};

// A standard allocator over BlockRecycler, for std::allocate_shared and containers.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(BlockRecycler::Take(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { BlockRecycler::GiveBack(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }
};

} // namespace engine
