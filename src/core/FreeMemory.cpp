#include "core/FreeMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
