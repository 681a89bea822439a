#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "calc/rules/SharedFeeSpans.h"

/// The one read of the ledger of a shared fee read (calc/rules/SharedFeeSpans.h): the spans of every
/// end date built goods after goods, from kept states or from the first moves, and handed to the runs
/// as fees per period.
namespace FeeRuns {

/// The spans of one end date: the runs they are handed to.
struct EndGroup {
    QString endDate;
    QByteArray endUtf8;
    std::vector<quint32> runs;
};

/// A subscriber as the work on the goods sees it; its sink stays with the calling thread.
struct Run {
    QStringList classNames;
    QString keepFrom;
    std::vector<SharedFeeSpans::Period> periods;
};

/// Reads the ledger once for the runs, each run's fees handed to its sink on the calling thread: from
/// the states kept at the first day of the year of the earliest keep date (fromStates; the states it
/// reaches kept after the report's last read), or every movement up to the latest end date from the
/// first. With handOnLater, where the pass hands on the parts kept by the run before (a settling run of
/// DBReadOneState), it reads the goods that changed and returns the handing on of every part, for after
/// the report's other reads; empty when it handed everything on. Throws what failed the read.
std::function<void()> RunPass(std::vector<EndGroup> groups, std::vector<Run> runs, std::vector<SharedFeeSpans::FeeSink> sinks,
                              const QString& keepFrom, SharedFeeSpans::Progress progress, const QStringList& classNames,
                              const QString& endDate, bool fromStates, bool handOnLater);

}  // namespace FeeRuns
