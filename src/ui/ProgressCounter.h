#pragma once
#include <QtGlobal>

/// The two-bar arithmetic of the progress window. The inner bar counts the steps of the current block,
/// the outer bar counts blocks; a bar holds at most 32767.
class ProgressCounter {
public:
    /// Prepares the bars for maxval steps: inner value 0, outer value 1.
    void setMaxVal(qint64 maxval);
    /// Advances by one step.
    void inc();

    int innerMax = 100;
    int innerValue = 0;
    int outerMax = 100;
    int outerValue = 0;
    /// Steps in the last block; 0 when the last block is full.
    int remainder = 0;
};
