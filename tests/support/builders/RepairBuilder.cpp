/*
 * Prepares a repair record for one goods item and one firm and stores it through RepairRepo. The
 * business place stays outside the row: insert() puts it into the global g_nOfficeCode for the
 * write and puts the former value back.
 */
#include "support/builders/RepairBuilder.h"

#include <gtest/gtest.h>

#include "bills/repo/RepairRepo.h"
#include "core/AppError.h"
#include "core/AppState.h"

RepairBuilder::RepairBuilder(qint64 prodCode, qint64 clientCode)
{
    // The goods key goes into preal_code, not into a column named prod_code.
    m_row.preal_code = prodCode;
    m_row.client_code = clientCode;
    m_row.repair_start_date = QStringLiteral("2024-03-01");
}

RepairBuilder& RepairBuilder::office(qint64 officeCode)
{
    m_office = officeCode;
    return *this;
}

// Sets both columns, so a test that only wants an end date must repeat the start date.
RepairBuilder& RepairBuilder::dates(const QString& start, const QString& end)
{
    m_row.repair_start_date = start;
    m_row.repair_end_date = end;
    return *this;
}

RepairBuilder& RepairBuilder::price(double price)
{
    m_row.repair_price = price;
    return *this;
}

RepairBuilder& RepairBuilder::check(const QString& check)
{
    m_row.repair_check = check;
    return *this;
}

RepairBuilder& RepairBuilder::person(const QString& name)
{
    m_row.repair_empname = name;
    return *this;
}

qint64 RepairBuilder::insert()
{
    const qint16 loggedIn = g_nOfficeCode;
    g_nOfficeCode = qint16(m_office);
    qint64 key = 0;
    try {
        key = RepairRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the repair could not be written: " << e.description().toStdString();
    }
    // Runs after a caught AppError too, so the changed office does not leak into later steps of
    // the test.
    g_nOfficeCode = loggedIn;
    return key;
}
