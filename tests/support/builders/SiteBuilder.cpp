/*
 * Prepares a site row and stores it through SiteRepo, with g_nOfficeCode switched to the chosen
 * place during the insert. Unlike a plain write, the save can also be refused by its result value,
 * which insert() reports as a test failure.
 */
#include "support/builders/SiteBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "masters/repo/SiteRepo.h"

SiteBuilder::SiteBuilder()
{
    m_row.site_name = QStringLiteral("현장");
}

SiteBuilder& SiteBuilder::name(const QString& name)
{
    m_row.site_name = name;
    return *this;
}

SiteBuilder& SiteBuilder::serial(const QString& serial)
{
    m_row.site_serial = serial;
    // Even an empty serial turns the automatic code off, and no setter turns it on again.
    m_autoSerial = false;
    return *this;
}

SiteBuilder& SiteBuilder::hidden(bool hidden)
{
    m_row.hidden = hidden ? 1 : 0;
    return *this;
}

SiteBuilder& SiteBuilder::office(qint64 officeCode)
{
    m_office = officeCode;
    return *this;
}

qint64 SiteBuilder::insert()
{
    const qint16 loggedIn = g_nOfficeCode;
    g_nOfficeCode = qint16(m_office);
    qint64 key = 0;
    try {
        // The key is read from m_row after the save, so a refused site leaves key at 0.
        const SiteRepo::SaveResult result = SiteRepo::insert(m_row, m_autoSerial);
        if (result == SiteRepo::SaveResult::Saved)
            key = m_row.site_code;
        else
            ADD_FAILURE() << "the site was refused: " << int(result);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the site could not be written: " << e.description().toStdString();
    }
    g_nOfficeCode = loggedIn;
    return key;
}
