#pragma once
#include <cstddef>

/// Memory for a large list: on Linux, blocks of 4 MB and more are mapped on their own and offered to the
/// kernel for huge pages, so that filling a list of a million items faults once per 2 MB instead of once
/// per 4 KB, and all of a block goes back to the system when it is freed; smaller blocks, and other
/// systems, use the ordinary heap. Throws std::bad_alloc when no memory is left.
void* allocateBlock(std::size_t bytes);
void freeBlock(void* block, std::size_t bytes) noexcept;

/// An allocator of a standard container whose storage comes from allocateBlock.
template <class T>
struct LargeListAllocator {
    using value_type = T;
    LargeListAllocator() = default;
    template <class U>
    LargeListAllocator(const LargeListAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeListAllocator<U>&) const noexcept
    {
        return true;
    }
};
