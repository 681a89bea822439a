/*
 * Prepares one movement row, with a leaving and an arriving side, and stores it through
 * MovementRepo. The constructor fills the arriving side and the setters replace groups of columns.
 * No setter adjusts another's columns, so a test must set up both sides to suit the kind it picks.
 */
#include "support/builders/MovementBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "movements/repo/MovementRepo.h"

MovementBuilder::MovementBuilder(qint64 prodCode)
{
    m_row.prod_code = prodCode;
    m_row.pmove_check = QStringLiteral("입고");
    m_row.pmove_in_site = 2;
    m_row.pmove_in_client = 7;
    m_row.pmove_in_count = 1;
}

// Changes the kind text only. After kind("출고") alone the row still brings one unit to (2, 7), as
// the constructor set it.
MovementBuilder& MovementBuilder::kind(const QString& kind)
{
    m_row.pmove_check = kind;
    return *this;
}

MovementBuilder& MovementBuilder::from(qint64 site, qint64 client)
{
    m_row.pmove_out_site = site;
    m_row.pmove_out_client = client;
    return *this;
}

MovementBuilder& MovementBuilder::to(qint64 site, qint64 client)
{
    m_row.pmove_in_site = site;
    m_row.pmove_in_client = client;
    return *this;
}

// Replaces all four columns at once, including the arriving count of 1 from the constructor:
// counts(3, 1, 0, 0) leaves 3 going out and nothing coming in.
MovementBuilder& MovementBuilder::counts(double outCount, double outQuality, double inCount, double inQuality)
{
    m_row.pmove_out_count = outCount;
    m_row.pmove_out_quality = outQuality;
    m_row.pmove_in_count = inCount;
    m_row.pmove_in_quality = inQuality;
    return *this;
}

MovementBuilder& MovementBuilder::dateIn(const QString& date)
{
    m_row.pmove_date_in = date;
    return *this;
}

MovementBuilder& MovementBuilder::bill(qint64 billKey)
{
    m_row.billm_code = billKey;
    return *this;
}

MovementBuilder& MovementBuilder::fees(double perDay, double perMonth, const QString& basis)
{
    m_row.pmove_price_day = perDay;
    m_row.pmove_price_month = perMonth;
    m_row.pmove_price_md = basis;
    return *this;
}

MovementBuilder& MovementBuilder::dateEnd(const QString& date)
{
    m_row.pmove_date_end = date;
    return *this;
}

qint64 MovementBuilder::insert()
{
    try {
        return MovementRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the movement could not be written: " << e.description().toStdString();
        return 0;
    }
}
