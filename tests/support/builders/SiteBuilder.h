#pragma once
#include <QString>

#include "masters/rows/SiteRow.h"

/// A site row for a test, written through SiteRepo: named "현장" in business place 1, managed, with the
/// next automatic code unless a code is set.
class SiteBuilder {
public:
    SiteBuilder();
    SiteBuilder& name(const QString& name);
    /// The site code as typed (no automatic code).
    SiteBuilder& serial(const QString& serial);
    SiteBuilder& hidden(bool hidden = true);
    /// The business place the row is entered in (the logged-in user's during the insert).
    SiteBuilder& office(qint64 officeCode);
    /// Inserts the row and returns its key; a save that is refused or fails fails the test and gives 0.
    qint64 insert();
    const SiteRow& row() const { return m_row; }

private:
    SiteRow m_row;
    qint64 m_office = 1;
    bool m_autoSerial = true;
};
