#pragma once
#include <QString>

#include "db/TableDef.h"

/// Brings the open database to the current schema, called at every start-up right after the database
/// opens and from the main window's maintenance gesture.
///
/// Version kCurrentDbVersion or more ("dbver"): nothing is shown; the tables, columns and indexes
/// registered since the file was made (db/SchemaSync.h) are added in one write transaction when any is
/// missing, and the result is true. The write lock is taken only when something is missing. A unique index that may
/// wait (IndexDef::skipWhileDuplicated) is left out while the file's rows hold duplicates, without a
/// message and without failing; it is made at the first start after they are gone.
///
/// Below it: shows "데이터베이스가 업그레이드 되었습니다." (two line breaks) "곧 업그레이드 작업이
/// 진행 됩니다." titled "DB업그레이드", adds the columns the version lacks (product.prod_check_print below
/// version 1, product_info.pinfo_repay_check below 2, site.hidden below 3), then what the registry holds
/// and the file lacks, then the rows of the registered version steps above the file's version
/// (SchemaRegistry::VersionStep), writes kCurrentDbVersion and shows "업그레이드가 완료되었습니다.". The
/// steps run in one write transaction.
///
/// Returns false, without writing the version and without the completion message, when a column could
/// not be added (DBAddColumn has shown its message), its probe failed, the version could not be
/// written, or the catalogue, a registered table or column, a version step or the transaction failed
/// (shown with ShowDBExecuteFailure); nothing of the upgrade stays and the next start takes it up again.
///
/// Whatever is made runs in the one write transaction, so an upgrade cut short (the process killed, the
/// power gone) leaves the file as it was before: the next opening of the file rolls the rest back and
/// the next start upgrades again. While it runs it tells `progress` (when given) each step and how far it
/// is, also during one long statement (an index over a large ledger takes minutes). The engine sorts in
/// memory only for an encrypted file (for a plain one in temporary files), and when the upgrade has run,
/// the memory it took is given back to the system.
bool DBPatch(class SchemaUpgradeProgress* progress = nullptr);

/// What the schema upgrade tells while it runs, for a progress window before the login.
class SchemaUpgradeProgress {
public:
    virtual ~SchemaUpgradeProgress() = default;
    /// The upgrade is in step `step` of `steps` (from 1), which does `what`, and is at `done` of `total`
    /// (the rows its steps work through, estimated; `done` grows, `total` stays). Told as each step
    /// begins and as the work of a long statement goes on.
    virtual void report(const QString& what, int step, int steps, qint64 done, qint64 total) = 0;
    /// The upgrade has ended, done or not.
    virtual void finish() = 0;
};

/// The texts of the upgrade's own steps besides those of the schema registry (db/SchemaSync.h).
inline constexpr const char* kUpgradeOldColumnsStep = "이전 버전의 열 추가";
inline constexpr const char* kUpgradeVersionStep = "버전 기록";

/// The leading digits of a version text as a whole number; no digits read as 0.
int DbVersionNumber(const QString& text);
