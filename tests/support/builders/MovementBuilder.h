#pragma once
#include <QString>

#include "movements/rows/MovementRow.h"

/// A movement row for a test, written through MovementRepo: a stock-in ("입고") of one unit of the
/// product from no place (1, 1) to the depot (2, 7) unless set.
class MovementBuilder {
public:
    explicit MovementBuilder(qint64 prodCode);
    /// The movement kind ("입고", "출고", "매입", "매출", "전표").
    MovementBuilder& kind(const QString& kind);
    MovementBuilder& from(qint64 site, qint64 client);
    MovementBuilder& to(qint64 site, qint64 client);
    /// Leaving count and grade, then arriving count and grade.
    MovementBuilder& counts(double outCount, double outQuality, double inCount, double inQuality);
    MovementBuilder& dateIn(const QString& date);
    /// The bill (`billm_code`) of a voucher item.
    MovementBuilder& bill(qint64 billKey);
    /// The fee terms: daily and monthly price and the basis ("일당", "월당", "미적용" or any text).
    MovementBuilder& fees(double perDay, double perMonth, const QString& basis);
    /// The fee end date (`pmove_date_end`).
    MovementBuilder& dateEnd(const QString& date);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();
    const MovementRow& row() const { return m_row; }

private:
    MovementRow m_row;
};
