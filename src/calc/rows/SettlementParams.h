#pragma once
#include <QStringList>

#include "calc/rules/CalcBasics.h"
#include "movements/rows/StockLocation.h"

/// What one run of the usage-fee settlement works on: a location, a month, a class filter and the
/// options by which the statement calculator and the settlement summary differ. Set before a run and
/// unchanged during it.
struct SettlementParams {
    /// Which deliveries into the location the fill takes, by their `pmove_date_in`.
    enum class DeliveryWindow {
        /// Within the month (the statement of a month).
        Month,
        /// From January 1 of the year to the month's last day (the cumulative statement).
        YearToMonth,
        /// Every delivery up to the month's last day, with no lower bound (the settlement summary).
        UpToMonthEnd,
    };
    /// The return date a move out with an empty date gives the batch it closes.
    enum class EmptyReturnDate {
        /// The empty date itself: only a batch with an empty start date is reached, and it stays open.
        Empty,
        /// The batch's own start date: the move closes any open batch of its goods, which closes on the
        /// day it started.
        BatchStart,
    };
    /// Which closed batches the return walk drops from the list.
    enum class DropTest {
        /// A batch with a start date outside the month whose return date lies outside the month.
        StartAndReturnOutside,
        /// Any batch whose return date lies outside the month.
        ReturnOutside,
    };

    StockLocation location{SiteCode(0), ClientCode(0)};
    Calc::MonthWindow month = Calc::MonthWindow::of(2000, 1);
    /// Exact class names (`product.prod_classname`); empty for no class filter.
    QStringList classNames;
    DeliveryWindow window = DeliveryWindow::Month;
    /// Only goods marked "표시" (`prod_check_print`) take part, in the deliveries and the moves out.
    bool printedOnly = false;
    EmptyReturnDate emptyReturnDate = EmptyReturnDate::Empty;
    DropTest dropTest = DropTest::StartAndReturnOutside;

    /// The statement calculator's run: the month (bSum off) or January to the month (bSum on), the
    /// class filter text as the callers pass it ("모두보기", one name, or names joined by "', '").
    static SettlementParams statement(StockLocation location, int year, int month, const QString& classFilter, bool bSum)
    {
        SettlementParams p;
        p.location = location;
        p.month = Calc::MonthWindow::of(year, month);
        p.classNames = Calc::ClassFilterNames(classFilter);
        p.window = bSum ? DeliveryWindow::YearToMonth : DeliveryWindow::Month;
        return p;
    }

    /// The settlement summary's run: every delivery up to the month's end, marked goods only, the
    /// classes of its class choice (empty: all), a move out without a date closing at the batch's start,
    /// and every batch returned outside the month dropped.
    static SettlementParams summary(StockLocation location, int year, int month, const QStringList& classNames)
    {
        SettlementParams p;
        p.location = location;
        p.month = Calc::MonthWindow::of(year, month);
        p.classNames = classNames;
        p.window = DeliveryWindow::UpToMonthEnd;
        p.printedOnly = true;
        p.emptyReturnDate = EmptyReturnDate::BatchStart;
        p.dropTest = DropTest::ReturnOutside;
        return p;
    }
};
