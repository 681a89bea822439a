#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <exception>
#include <optional>

#include "calc/rules/EquipmentFees.h"
#include "core/AppError.h"

/// One read of the movement ledger shared by the equipment-fee runs of one report run. Each run
/// subscribes before the read with what BuildFeeSpans would take (classes, the date spans are kept
/// from, the end date of the moves) and the periods it charges; the first run() reads once for all of
/// them, builds the spans of every end date in that one pass, and hands each subscriber, goods item by
/// goods item and in BuildFeeSpans' order, the fee in each of its periods (SpanFee, 0 for a basis the
/// rules do not know) of exactly the spans BuildFeeSpans would give it.
///
/// The pass starts at the first day of the year of the earliest keep date: the goods' spans open there
/// come from the fee states kept in the database (calc/rules/FeeState.h, calc/repo/FeeStateRepo.h), and
/// only the movements from that day to the latest end date are read. A goods item without a kept state
/// there is taken from its kept state of an earlier year, or from its first movement, and the state the
/// pass reaches for it is kept for the next run, once the report has read everything (DBAfterReads)
/// and unless the ledger changed meanwhile. The goods are worked on in parts of a few dozen by the
/// program's worker threads (core/WorkerThreads.h), each reading its parts' movements through the goods
/// index on a read connection of its own, and the fees are handed on in the goods' order on the calling
/// thread, so every sum is added in the same order as by one thread. Memory follows a few parts'
/// movements and spans and the states to be kept, not the ledger or the period.
///
/// Dates that are not "yyyy-mm-dd" texts, or a database without the table of the states, make it read
/// the whole ledger up to the latest end date on the calling thread instead, with the same result.
class SharedFeeSpans {
public:
    /// A period a run charges its spans over, both days included.
    struct Period {
        QString from;
        QString to;
    };
    /// Takes, for each span handed to a run, its goods, its goods' class and its fee in each of the
    /// run's periods, in the order of the periods.
    using FeeSink = std::function<void(qint64 prodCode, const QString& className, const double* fees)>;

    /// classNames: the read's classes (exact texts); empty for every class.
    explicit SharedFeeSpans(QStringList classNames = {}) : m_classNames(std::move(classNames)) {}

    /// Subscribes a run. Returns its number, or -1 when the read is done already or the run asks for
    /// classes outside the read (empty classNames: every class), so that the caller reads on its own.
    int subscribe(const QStringList& classNames, const QString& keepFrom, const QString& endDate, std::vector<Period> periods,
                  FeeSink sink);
    /// Drops a subscription (a run whose calculator goes away before the read).
    void unsubscribe(int id);

    /// Reads once for every subscriber; later calls do nothing (but hand on what read() left). Throws what
    /// failed the read (its AppError, or what a thread of it threw: std::bad_alloc when memory ran out),
    /// again on every later call; the program goes on.
    void run();
    /// The read of run() for a report that reads the ledger first and the rest after, in a run of
    /// DBReadOneState: where it takes the parts kept by the run before (a settling run), it reads the goods
    /// that changed and leaves the handing on of the fees to run(), so that the report reads everything
    /// else, says its reads are done (DBReadRuns::readsDone) and only then works: the file is let go
    /// before the fees are handed on. Else it is run(). Throws as run() does.
    void read();

    /// How many times the ledger was read (0 or 1).
    int reads() const { return m_reads; }

    /// Takes how far the read has come, on the calling thread: (0, its steps) as it begins, then the
    /// steps done after each (reading the states of some goods or a piece of the ledger). Nothing for a
    /// read without subscribers or of dates the states do not serve.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    void setProgress(Progress progress);

    /// How many threads work on the goods (1: the calling thread alone): the machine's processors, or the
    /// number set, and never more than kMostThreads, however many processors the machine has. Each thread
    /// holds the movements, spans and fees of the parts it works on, and of the goods with the most moves
    /// of a ledger they are many: a run's memory follows its threads, and must not grow with the machine.
    static constexpr int kMostThreads = 4;
    static void setThreads(int threads);
    static int threads();
    /// The processors of the machine as the runs take them (0: as the system tells).
    static void setProcessors(int processors);

    /// The bytes of new states to be kept that wait in memory during a read; more wait in a temporary
    /// file, encrypted (core/RecordSpill.h). 4 MB unless set (0: back to that).
    static void setStatesInMemory(qsizetype bytes);
    static qsizetype statesInMemory();

    struct Subscriber {
        QStringList classNames;
        QString keepFrom;
        QString endDate;
        std::vector<Period> periods;
        FeeSink sink;
    };

private:
    bool covers(const QStringList& classNames) const;
    void readOnce(bool handOnLater);
    QStringList m_classNames;
    std::map<int, Subscriber> m_subscribers;
    int m_next = 0;
    Progress m_progress;
    std::exception_ptr m_failure;
    bool m_done = false;
    /// What read() left to be handed on.
    std::function<void()> m_handOn;
    int m_reads = 0;
};

/// A calculator's hold on its subscription: ends it when the calculator goes away. A copied calculator
/// holds none (its copy of the figures stays; the shared read fills only the original).
class FeeSubscription {
public:
    FeeSubscription() = default;
    FeeSubscription(const FeeSubscription&) {}
    FeeSubscription& operator=(const FeeSubscription& other)
    {
        if (this != &other)
            reset();
        return *this;
    }
    ~FeeSubscription() { reset(); }

    /// Holds a subscription (ending the one held before); id -1 holds none.
    void hold(std::shared_ptr<SharedFeeSpans> shared, int id)
    {
        reset();
        if (id >= 0) {
            m_shared = std::move(shared);
            m_id = id;
        }
    }
    /// Ends the subscription held, if any.
    void reset()
    {
        if (m_shared)
            m_shared->unsubscribe(m_id);
        m_shared.reset();
        m_id = -1;
    }
    /// Runs the shared read for the subscription held and lets it go (the read is spent). Throws the
    /// read's AppError. False when none was held.
    bool runOnce()
    {
        if (!m_shared)
            return false;
        const std::shared_ptr<SharedFeeSpans> shared = std::move(m_shared);
        m_id = -1;
        shared->run();
        return true;
    }

private:
    std::shared_ptr<SharedFeeSpans> m_shared;
    int m_id = -1;
};
