#include "core/FreeMemory.h"

// Any header of the C library tells whether it is glibc's.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

/// The free end of a heap kept beyond it goes back to the system.
constexpr int kMostKeptFree = 8 << 20;
/// Blocks of this size and more are mapped on their own.
constexpr int kMappedBlock = 4 << 20;

}  // namespace

void ReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void HoldLittleFreeMemory()
{
#ifdef __GLIBC__
    // Either setting fixes both bounds: the library no longer raises them.
    mallopt(M_MMAP_THRESHOLD, kMappedBlock);
    mallopt(M_TRIM_THRESHOLD, kMostKeptFree);
#endif
}
