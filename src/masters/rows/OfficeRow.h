#pragma once
#include <QString>

#include "db/RowTable.h"

/// One row of the business place table `office`, its members named as its columns. The rows come with
/// the database (row 1 with every new one); the program only edits them.
struct OfficeRow {
    qint64 office_code = 0;
    QString office_name;
    /// Business registration number ("000-00-00000" when it passed the number check).
    QString office_serial;
    QString office_ceo;
    QString office_uptae;
    QString office_jongmok;
    QString office_tel1;
    QString office_tel2;
    QString office_tel3;
    QString office_fax;
    QString office_postzip;
    QString office_addr1;
    QString office_addr2;
    QString office_bigo;
    AuditStamps audit;
};
