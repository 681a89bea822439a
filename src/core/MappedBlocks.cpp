/*
 * Serves storage from an anonymous mapping or the ordinary heap, chosen by size alone, so
 * freeBlock must get the same byte count as allocateBlock to release it the matching way.
 */
#include "core/MappedBlocks.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kLargeBlock = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t mappedSize(std::size_t bytes)
{
    // Rounds up to whole 2 MB units: 5 MB becomes 6 MB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocateBlock(std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= kLargeBlock) {
        void* block = mmap(nullptr, mappedSize(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        // Only a hint: if refused, the mapping still works with ordinary pages.
        madvise(block, mappedSize(bytes), MADV_HUGEPAGE);
        return block;
    }
#endif
    return ::operator new(bytes);
}

void freeBlock(void* block, std::size_t bytes) noexcept
{
#ifdef __linux__
    if (bytes >= kLargeBlock) {
        munmap(block, mappedSize(bytes));
        return;
    }
#endif
    ::operator delete(block);
}
