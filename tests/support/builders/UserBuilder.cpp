/*
 * Prepares a user row and stores it through UserRepo on insert().
 */
#include "support/builders/UserBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "masters/repo/UserRepo.h"

UserBuilder::UserBuilder()
{
    // Each new builder starts with this same ID, so a test with several users has to call
    // loginId() to tell them apart.
    m_row.loginid = QStringLiteral("USER");
    m_row.local_name = QStringLiteral("사용자");
}

UserBuilder& UserBuilder::loginId(const QString& id)
{
    m_row.loginid = id;
    return *this;
}

UserBuilder& UserBuilder::storedPassword(const QString& stored)
{
    // Goes into the row unchanged; no hashing happens here.
    m_row.loginpwd = stored;
    return *this;
}

UserBuilder& UserBuilder::name(const QString& name)
{
    m_row.local_name = name;
    return *this;
}

UserBuilder& UserBuilder::office(qint64 officeCode)
{
    m_row.office_code = officeCode;
    return *this;
}

qint64 UserBuilder::insert()
{
    try {
        return UserRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the user could not be written: " << e.description().toStdString();
        return 0;
    }
}
