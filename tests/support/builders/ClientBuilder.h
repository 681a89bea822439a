#pragma once
#include <QString>

#include "masters/rows/ClientRow.h"

/// A client row for a test, written through ClientRepo: named "거래처" in business place 1 unless set.
class ClientBuilder {
public:
    ClientBuilder();
    ClientBuilder& name(const QString& name);
    ClientBuilder& alias(const QString& alias);
    /// The business place the row is entered in (the logged-in user's during the insert).
    ClientBuilder& office(qint64 officeCode);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();
    const ClientRow& row() const { return m_row; }

private:
    ClientRow m_row;
    qint64 m_office = 1;
};
