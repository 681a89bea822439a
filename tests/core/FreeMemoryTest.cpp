// Memory that the program's threads let go of goes back to the system: a worker thread's heap keeps no
// more than a few megabytes of what it freed at its end, whatever large blocks came and went in it before,
// and the free pages inside a heap go back when the program asks. Measured as the process's resident
// memory, with glibc's heaps (other C libraries keep their own ways).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/FreeMemory.h"
#include "core/WorkerThreads.h"

namespace {

/// The process's resident memory in MB.
double residentMb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kb);
            break;
        }
    }
    std::fclose(status);
    return double(kb) / 1024.0;
}

/// A block of `bytes`, each written to, so that every page is resident; the compiler may not leave it out.
void* takeBlock(size_t bytes)
{
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

/// `megabytes` in blocks of 64 kB.
std::vector<void*> takeBlocks(int megabytes)
{
    std::vector<void*> blocks(size_t(megabytes) * 16);
    for (void*& block : blocks)
        block = takeBlock(64 << 10);
    return blocks;
}

/// Frees the blocks, the last taken first.
void freeBlocks(std::vector<void*>& blocks)
{
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
        std::free(*b);
    blocks.clear();
}

bool glibcHeaps()
{
#ifdef __GLIBC__
    return true;
#else
    return false;
#endif
}

TEST(FreeMemoryTest, AWorkerThreadKeepsLittleOfWhatItFreed)
{
    if (!glibcHeaps())
        GTEST_SKIP() << "the heaps are not glibc's";
    double before = 0;
    double taken = 0;
    double after = 0;
    WorkerThreads::instance().run(
        1,
        [&](int) {
            // A large block that comes and goes, as a part's list of fees does: the library would raise
            // the free end a heap keeps to twice its size.
            std::free(takeBlock(size_t(24) << 20));
            before = residentMb();
            std::vector<void*> blocks = takeBlocks(40);
            taken = residentMb();
            freeBlocks(blocks);
            after = residentMb();
        },
        [] {});
    ASSERT_GT(taken - before, 36) << "the blocks were not resident";
    EXPECT_LT(after - before, 12) << "resident before " << before << " MB, with the blocks " << taken << " MB, after " << after
                                  << " MB";
}

TEST(FreeMemoryTest, TheFreePagesInsideAHeapGoBackWhenAsked)
{
    if (!glibcHeaps())
        GTEST_SKIP() << "the heaps are not glibc's";
    // Every other block freed: the blocks kept between them leave what the others free inside the heap,
    // none of it at its end, where a free would give it back by itself.
    std::vector<void*> blocks = takeBlocks(80);
    const double taken = residentMb();
    std::vector<void*> kept;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2 == 0)
            std::free(blocks[i]);
        else
            kept.push_back(blocks[i]);
    }
    blocks.clear();
    const double freed = residentMb();
    ReturnFreeMemory();
    const double returned = residentMb();
    freeBlocks(kept);
    ASSERT_GT(freed, taken - 8) << "the free blocks went back without being asked: nothing to see here";
    EXPECT_LT(returned, freed - 30) << "resident with the blocks " << taken << " MB, half of them freed " << freed
                                    << " MB, after " << returned << " MB";
}

}  // namespace
