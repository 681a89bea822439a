/*
 * Gathers the subscribed runs and turns them into the arguments of one ledger pass, grouped by end
 * date. The first run() or read() spends the object: the subscriptions are used up, new ones are
 * refused, and a failure is stored to be thrown again. A pass begun by read() may leave a function
 * that hands the fees on, which the next run() calls once. The thread and memory settings are
 * shared by all instances.
 */
#include "calc/rules/SharedFeeSpans.h"

#include <algorithm>
#include <thread>

#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeePass.h"

bool SharedFeeSpans::covers(const QStringList& classNames) const
{
    if (m_classNames.isEmpty())
        return true;
    // An empty request means every class, which a read limited to some classes cannot serve.
    if (classNames.isEmpty())
        return false;
    return std::all_of(classNames.begin(), classNames.end(), [this](const QString& c) { return m_classNames.contains(c); });
}

int SharedFeeSpans::subscribe(const QStringList& classNames, const QString& keepFrom, const QString& endDate,
                              std::vector<Period> periods, FeeSink sink)
{
    if (m_done || !covers(classNames))
        return -1;
    m_subscribers.emplace(m_next, Subscriber{classNames, keepFrom, endDate, std::move(periods), std::move(sink)});
    return m_next++;
}

void SharedFeeSpans::unsubscribe(int id)
{
    m_subscribers.erase(id);
}

namespace {

int g_threads = 0;
int g_processors = 0;
qsizetype g_statesInMemory = 0;
/// The bytes of new states that wait in memory unless set.
constexpr qsizetype kStatesInMemory = qsizetype(4) << 20;

/// True for a text "yyyy-mm-dd" of digits: the dates the kept states and the date index serve.
bool isPlainDate(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7 ? c != u'-' : (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

}  // namespace

void SharedFeeSpans::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void SharedFeeSpans::setThreads(int threads)
{
    g_threads = threads;
}

void SharedFeeSpans::setProcessors(int processors)
{
    g_processors = processors;
}

int SharedFeeSpans::threads()
{
    const int processors = g_processors > 0 ? g_processors : int(std::thread::hardware_concurrency());
    // With nothing set and 16 processors this gives 4; a system that reports 0 processors gives 1.
    return std::clamp(g_threads > 0 ? g_threads : processors, 1, kMostThreads);
}

void SharedFeeSpans::setStatesInMemory(qsizetype bytes)
{
    g_statesInMemory = bytes;
}

qsizetype SharedFeeSpans::statesInMemory()
{
    return g_statesInMemory > 0 ? g_statesInMemory : kStatesInMemory;
}

void SharedFeeSpans::run()
{
    if (!m_done)
        readOnce(false);
    else if (m_failure)
        std::rethrow_exception(m_failure);
    if (!m_handOn)
        return;
    // Taken out and cleared before the call, so the fees are handed on at most once even if it
    // throws.
    const std::function<void()> handOn = std::move(m_handOn);
    m_handOn = nullptr;
    try {
        handOn();
    } catch (...) {
        m_failure = std::current_exception();
        throw;
    }
}

void SharedFeeSpans::read()
{
    if (!m_done)
        readOnce(true);
    else if (m_failure)
        std::rethrow_exception(m_failure);
}

void SharedFeeSpans::readOnce(bool handOnLater)
{
    m_done = true;
    if (m_subscribers.empty())
        return;

    std::vector<FeeRuns::EndGroup> groups;
    std::vector<FeeRuns::Run> runs;
    std::vector<FeeSink> sinks;
    QString keepFrom;
    bool plainDates = true;
    for (auto& [id, s] : m_subscribers) {
        // Runs and sinks share their positions, and a group lists the positions of its runs: end
        // dates A, B, A give A the runs 0 and 2 and B the run 1.
        auto g = std::find_if(groups.begin(), groups.end(), [&](const FeeRuns::EndGroup& e) { return e.endDate == s.endDate; });
        if (g == groups.end()) {
            groups.push_back({s.endDate, s.endDate.toUtf8(), {}});
            // The push may have moved the groups, so the iterator is taken anew.
            g = groups.end() - 1;
        }
        g->runs.push_back(quint32(runs.size()));
        runs.push_back({s.classNames, s.keepFrom, s.periods});
        sinks.push_back(std::move(s.sink));
        // The first run sets the date outright; an empty starting text would win each comparison.
        keepFrom = runs.size() == 1 ? s.keepFrom : std::min(keepFrom, s.keepFrom);
        plainDates = plainDates && isPlainDate(s.keepFrom) && isPlainDate(s.endDate);
    }
    m_subscribers.clear();
    // The engine compares texts by their UTF-8 bytes: so do the end dates here.
    const auto last = std::max_element(groups.begin(), groups.end(), [](const FeeRuns::EndGroup& a, const FeeRuns::EndGroup& b) {
        return a.endUtf8 < b.endUtf8;
    });
    // Copied while it is still there: the groups are moved into the pass below.
    const QString endDate = last->endDate;
    ++m_reads;
    try {
        m_handOn = FeeRuns::RunPass(std::move(groups), std::move(runs), std::move(sinks), keepFrom, m_progress, m_classNames,
                                    endDate, plainDates && FeeStateRepo::available(), handOnLater);
    } catch (...) {
        m_failure = std::current_exception();
        throw;
    }
}
