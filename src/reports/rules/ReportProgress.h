#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

/// How a report computation reports the progress of its long steps: start(title, total) before a step's
/// loop, step() once per item, finish() when the step ends. The report window shows it in the progress
/// window; a computation run without a window (tests, benchmarks) reports to NoReportProgress.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    virtual void start(const QString& title, qint64 total) = 0;
    virtual void step() = 0;
    /// `count` items at once, as so many step() calls.
    virtual void steps(qint64 count)
    {
        for (qint64 n = 0; n < count; ++n)
            step();
    }
    virtual void finish() = 0;
};

/// Progress told as pairs (done, total), as a long read of the calculations tells it (SharedFeeSpans),
/// shown as a step of its own: (0, total) starts it under the title, each later pair is one item.
inline std::function<void(qint64 done, qint64 total)> StepsOf(ReportProgress& progress, const QString& title)
{
    return [&progress, title](qint64 done, qint64 total) {
        if (done == 0)
            progress.start(title, total);
        else
            progress.step();
    };
}

/// Progress that goes nowhere.
class NoReportProgress final : public ReportProgress {
public:
    void start(const QString&, qint64) override {}
    void step() override {}
    void finish() override {}
};
