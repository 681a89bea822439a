/*
 * Prepares a bill header in memory and has BillRepo write it. The setters fill the sending side,
 * the receiving side, the office and the serial; insert() then works on a copy and takes that copy
 * back once it is written.
 */
#include "support/builders/BillBuilder.h"

#include <gtest/gtest.h>

#include "bills/repo/BillRepo.h"
#include "core/AppError.h"

BillBuilder& BillBuilder::serial(const QString& serial)
{
    m_row.billm_serial = serial;
    return *this;
}

BillBuilder& BillBuilder::from(qint64 site, qint64 client)
{
    m_row.billm_out_site_code = site;
    m_row.billm_out_client_code = client;
    return *this;
}

BillBuilder& BillBuilder::to(qint64 site, qint64 client)
{
    m_row.billm_in_site_code = site;
    m_row.billm_in_client_code = client;
    return *this;
}

BillBuilder& BillBuilder::office(qint64 officeCode)
{
    m_row.office_code = officeCode;
    return *this;
}

qint64 BillBuilder::insert()
{
    try {
        // After a failed write m_row, and so row(), still shows the values as they were set.
        BillRow row = m_row;
        // The last argument is true only while no serial is set.
        const BillRepo::HeaderWrite written = BillRepo::writeHeader(row, true, row.billm_serial.isEmpty());
        if (written != BillRepo::HeaderWrite::Written) {
            ADD_FAILURE() << "the bill was not written";
            return 0;
        }
        m_row = row;
        return row.billm_code;
    } catch (const AppError& e) {
        ADD_FAILURE() << "the bill could not be written: " << e.description().toStdString();
        return 0;
    }
}
