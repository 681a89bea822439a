/*
 * Prepares a client row and stores it under a chosen business place. The place is kept outside the
 * row: insert() lends it to the global g_nOfficeCode while ClientRepo writes.
 */
#include "support/builders/ClientBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "masters/repo/ClientRepo.h"

ClientBuilder::ClientBuilder()
{
    m_row.client_name = QStringLiteral("거래처");
}

ClientBuilder& ClientBuilder::name(const QString& name)
{
    m_row.client_name = name;
    return *this;
}

ClientBuilder& ClientBuilder::alias(const QString& alias)
{
    m_row.client_alias = alias;
    return *this;
}

ClientBuilder& ClientBuilder::office(qint64 officeCode)
{
    m_office = officeCode;
    return *this;
}

qint64 ClientBuilder::insert()
{
    const qint16 loggedIn = g_nOfficeCode;
    g_nOfficeCode = qint16(m_office);
    qint64 key = 0;
    try {
        key = ClientRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the client could not be written: " << e.description().toStdString();
    }
    // Reached after success and after a caught AppError alike, so later test code sees the earlier
    // office again.
    g_nOfficeCode = loggedIn;
    return key;
}
