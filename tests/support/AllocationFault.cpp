/*
 * Replaces the global operator new and delete so that tests can make chosen allocations fail and
 * count the bytes given back. Each new form goes through allocate(), which asks fails() first, and
 * each delete form ends in release(). The guard objects hold no state of their own: they switch
 * file-wide variables on when created and off when destroyed, so a second guard of the same kind
 * would overwrite the first one's settings.
 */
#include "support/AllocationFault.h"

#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::size_t> s_largest{0};
std::atomic<bool> s_onThread{false};
char s_threadPrefix[16] = {};
std::atomic<bool> s_failed{false};
std::atomic<bool> s_counting{false};
std::atomic<std::size_t> s_released{0};

bool onNamedThread()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strncmp(name, s_threadPrefix, std::strlen(s_threadPrefix)) == 0;
}

// The size limit is tested first, so an oversized request does not use up the single failure armed
// for a named thread. The thread's name is looked up only while that failure is armed. When two
// matching threads arrive together, exchange() hands true to just one of them.
bool fails(std::size_t size)
{
    const std::size_t largest = s_largest.load(std::memory_order_relaxed);
    bool fail = largest > 0 && size > largest;
    if (!fail && s_onThread.load(std::memory_order_relaxed) && onNamedThread())
        fail = s_onThread.exchange(false);
    if (fail)
        s_failed = true;
    return fail;
}

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (fails(size))
        return nullptr;
    // malloc(0) may return null, which allocateOrThrow() would take for a failure.
    if (size == 0)
        size = 1;
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 100 bytes at
    // alignment 64 become 163 / 64 * 64 = 128. Smaller alignments are met by malloc itself.
    if (alignment > alignof(std::max_align_t))
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    return std::malloc(size);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    void* block = allocate(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

/// Gives a block back to the system, counting its bytes while a ReleasedBytes lives.
void release(void* block) noexcept
{
    // The size has to be read before free(), after which the block may not be touched.
    if (block && s_counting.load(std::memory_order_relaxed))
        s_released += malloc_usable_size(block);
    std::free(block);
}

}  // namespace

AllocationFault AllocationFault::largerThan(std::size_t bytes)
{
    s_failed = false;
    s_largest = bytes;
    return AllocationFault();
}

AllocationFault AllocationFault::onThreadNamed(const char* prefix)
{
    s_failed = false;
    // Copies at most 15 characters, so the last byte stays zero and the prefix stays terminated.
    std::strncpy(s_threadPrefix, prefix, sizeof s_threadPrefix - 1);
    s_onThread = true;
    return AllocationFault();
}

AllocationFault::~AllocationFault()
{
    s_largest = 0;
    s_onThread = false;
}

bool AllocationFault::failed() const
{
    return s_failed;
}

ReleasedBytes::ReleasedBytes()
{
    s_released = 0;
    s_counting = true;
}

ReleasedBytes::~ReleasedBytes()
{
    s_counting = false;
}

std::size_t ReleasedBytes::count() const
{
    return s_released;
}

// The replacements of the global allocation functions; every release goes back to free(), counted while a
// ReleasedBytes lives.
void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
// The nothrow forms call allocate() directly, since an exception leaving a noexcept function would
// end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(alignment));
}
// Blocks from malloc and aligned_alloc are both freed by free(), so the size and alignment passed
// to the other forms can be ignored.
void operator delete(void* block) noexcept
{
    release(block);
}
void operator delete[](void* block) noexcept
{
    release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
