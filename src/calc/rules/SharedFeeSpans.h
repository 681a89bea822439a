#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "calc/rules/EquipmentFees.h"
#include "core/AppError.h"

/// One read of the movement ledger shared by the equipment-fee runs of one report run. Each run
/// subscribes before the read with what BuildFeeSpans would take (classes, the date spans are kept
/// from, the end date of the moves); the first run() reads the ledger once, up to the latest end date,
/// orders the moves as the spans are built, builds the spans of every end date in that one pass and
/// hands each subscriber, goods item by goods item and in BuildFeeSpans' order, exactly the spans
/// BuildFeeSpans would give it. Nothing of the ledger is kept beyond the packed moves and one goods
/// item's spans.
class SharedFeeSpans {
public:
    using Visitor = std::function<void(const FeeSpan& span)>;

    /// classNames: the read's classes (exact texts); empty for every class.
    explicit SharedFeeSpans(QStringList classNames = {}) : m_classNames(std::move(classNames)) {}

    /// Subscribes a run. Returns its number, or -1 when the read is done already or the run asks for
    /// classes outside the read (empty classNames: every class), so that the caller reads on its own.
    int subscribe(const QStringList& classNames, const QString& keepFrom, const QString& endDate, Visitor visit);
    /// Drops a subscription (a run whose calculator goes away before the read).
    void unsubscribe(int id);

    /// Reads once for every subscriber; later calls do nothing. Throws the read's AppError, again on
    /// every later call.
    void run();

    /// How many times the ledger was read (0 or 1).
    int reads() const { return m_reads; }

private:
    struct Subscriber {
        QStringList classNames;
        QString keepFrom;
        QString endDate;
        Visitor visit;
    };
    bool covers(const QStringList& classNames) const;
    QStringList m_classNames;
    std::map<int, Subscriber> m_subscribers;
    int m_next = 0;
    /// Goods without any class: never of a class asked for by name.
    QSet<qint64> m_classless;
    std::optional<AppError> m_failure;
    bool m_done = false;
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
