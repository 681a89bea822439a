/*
 * Spreads a long count of steps over an inner and an outer bar. setMaxVal picks the block size,
 * and must come before the inc() calls it is meant for.
 */
#include "ui/ProgressCounter.h"

namespace {
constexpr qint64 kBarLimit = 32767;
}

void ProgressCounter::setMaxVal(qint64 maxval)
{
    if (maxval <= 0) {
        outerMax = 1;
        remainder = 0;
    } else if (maxval <= 100) {
        innerMax = int(maxval);
        outerMax = 1;
        remainder = 0;
    } else if (maxval <= kBarLimit * 100) {
        innerMax = 100;
        // 250 steps give an inner bar of 100, 3 blocks and a remainder of 50: inc() shortens the
        // inner bar to 50 at step 201.
        outerMax = int(maxval / 100 + 1);
        remainder = int(maxval % 100);
    } else if (maxval <= kBarLimit * kBarLimit) {
        innerMax = int(kBarLimit);
        outerMax = int(maxval / kBarLimit + 1);
        remainder = int(maxval % kBarLimit);
    } else {
        innerMax = int(kBarLimit);
        outerMax = int(kBarLimit);
        remainder = 0;
    }
    innerValue = 0;
    outerValue = 1;
}

void ProgressCounter::inc()
{
    if (innerMax > innerValue) {
        ++innerValue;
        return;
    }
    innerValue = 1;
    if (outerMax > outerValue) {
        ++outerValue;
        if (outerValue == outerMax && remainder > 0)
            innerMax = remainder;
    } else {
        outerValue = 1;
    }
}
