#pragma once
#include <QString>

#include "masters/rows/UserRow.h"

/// A user row for a test, written through UserRepo: login ID "USER" and no password unless set.
class UserBuilder {
public:
    UserBuilder();
    UserBuilder& loginId(const QString& id);
    /// The password in its stored form (hash it with HashPassword for a real one).
    UserBuilder& storedPassword(const QString& stored);
    UserBuilder& name(const QString& name);
    UserBuilder& office(qint64 officeCode);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();
    const UserRow& row() const { return m_row; }

private:
    UserRow m_row;
};
