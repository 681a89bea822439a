#pragma once
#include <QString>

#include "db/RowTable.h"

/// One row of the site table `site` (construction sites), its members named as its columns. Rows 1
/// ("없음", no site) and 2 ("중기사업소", the company's own depot) are built in.
struct SiteRow {
    /// The key, the site code that movements, vouchers and assignments hold.
    qint64 site_code = 0;
    /// The business place of the user who entered the row; written by the insert only.
    qint64 office_code = 1;
    QString site_empname;
    QString site_name;
    /// The visible site code, unique over all business places when not empty; automatic codes are ten
    /// digits with leading zeros.
    QString site_serial;
    QString site_headoffice;
    QString site_captain;
    QString site_tel1;
    QString site_tel2;
    QString site_tel3;
    QString site_tel4;
    QString site_tel5;
    QString site_fax;
    QString site_postzip;
    QString site_addr1;
    QString site_addr2;
    /// Opening and closing dates, "YYYY-MM-DD" or "".
    QString site_opendate;
    QString site_closedate;
    QString site_bigo;
    /// 1: hidden (no longer managed), 0: managed.
    qint64 hidden = 0;
    AuditStamps audit;
};
