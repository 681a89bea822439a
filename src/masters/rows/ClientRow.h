#pragma once
#include <QString>

#include "db/RowTable.h"

/// One row of the client table `client` (partner firms), its members named as its columns. Rows 1
/// ("없음", no client) and 2 (the company's own depot, "중기사업소") are built in.
struct ClientRow {
    /// The key, the client code that movements, vouchers and assignments hold.
    qint64 client_code = 0;
    /// The business place of the user who entered the row; written by the insert only.
    qint64 office_code = 1;
    QString client_empname;
    /// The firm name: the name every other window shows.
    QString client_name;
    QString client_alias;
    /// Business registration number ("000-00-00000" when it passed the number check).
    QString client_serial;
    QString client_ceo;
    QString client_uptae;
    QString client_jongmok;
    QString client_tel1;
    QString client_tel2;
    QString client_tel3;
    QString client_fax;
    QString client_postzip;
    QString client_addr1;
    QString client_addr2;
    QString client_bigo;
    AuditStamps audit;
};
