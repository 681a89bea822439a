#pragma once
#include <QString>

/// The schema version this program works with, kept in the `options` row "dbver".
inline constexpr int kCurrentDbVersion = 3;

/// Brings an older database to schema version 3, called at every start-up right after the database
/// opens and from the main window's maintenance gesture. Version 3 or more: true, nothing shown.
/// Otherwise shows "데이터베이스가 업그레이드 되었습니다." (two line breaks) "곧 업그레이드 작업이 진행
/// 됩니다." titled "DB업그레이드", adds the columns the version lacks (product.prod_check_print below
/// version 1, product_info.pinfo_repay_check below 2, site.hidden always), writes "3" and shows
/// "업그레이드가 완료되었습니다.". The steps run in one write transaction. Returns false, without
/// writing the version and without the completion message, when a column could not be added, its
/// probe failed, or the version could not be written; the next start takes the upgrade up again.
bool DBPatch();

/// The leading digits of a version text as a whole number; no digits read as 0.
int DbVersionNumber(const QString& text);
