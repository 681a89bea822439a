#include "db/modMain_dbPatch.h"

#include <QString>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DecimalDigits.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/OptionValues.h"
#include "db/SchemaRegistry.h"
#include "db/SchemaSync.h"
#include "db/modDBUpdate_ADO.h"
#include "db/modMDB_Func.h"

int DbVersionNumber(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && DecimalDigits::isDigit(text.at(digits)))
        ++digits;
    return digits == 0 ? 0 : text.left(digits).toInt();
}

namespace {

/// The version that the three column steps below bring a file to; later versions add rows only.
constexpr int kColumnStepsVersion = 3;

/// The column steps of the schema versions below kColumnStepsVersion; false when a column could not be
/// added.
bool addVersionColumns(int version)
{
    if (version <= 0
        && !DBAddColumn(QStringLiteral("product"), QStringLiteral("prod_check_print"), kColVarChar, 20, QString(), kDefUpdate))
        return false;
    if (version < 2
        && !DBAddColumn(QStringLiteral("product_info"), QStringLiteral("pinfo_repay_check"), kColVarChar, 20, QString(),
                        kDefUpdate))
        return false;
    return DBAddColumn(QStringLiteral("site"), QStringLiteral("hidden"), kColTinyInt, 0, 0, kDefUpdate);
}

/// The rows the versions above the file's bring (SchemaRegistry::VersionStep); a failing statement
/// throws and the caller's transaction undoes the upgrade.
void runVersionSteps(int version)
{
    for (const SchemaRegistry::VersionStep& step : SchemaRegistry::versionSteps()) {
        if (step.version <= version)
            continue;
        for (const BoundStatement& statement : step.statements)
            DBExecute(statement.sql, statement.values, DBExecOption::Raise | DBExecOption::NoMessage);
    }
}

}  // namespace

bool DBPatch()
{
    const int version = DbVersionNumber(GetOptionValue(QStringLiteral("dbver"), QStringLiteral("0")));
    const bool versionStep = version < kCurrentDbVersion;
    try {
        // Read outside a transaction first: a current file is opened without taking the write lock.
        if (!versionStep && FindSchemaGap().empty())
            return true;
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return false;
    }

    if (versionStep)
        MsgInfo(QStringLiteral("데이터베이스가 업그레이드 되었습니다.\r\n\r\n곧 업그레이드 작업이 진행 됩니다."),
                QStringLiteral("DB업그레이드"));

    try {
        DBTransaction transaction;
        if (version < kColumnStepsVersion && !addVersionColumns(version))
            return false;
        // The tables and columns registered since the file was made (whatever its version).
        CloseSchemaGap(FindSchemaGap());
        if (versionStep)
            runVersionSteps(version);
        if (versionStep && !SetOptionValue(QStringLiteral("dbver"), QString::number(kCurrentDbVersion)))
            return false;
        transaction.commit();
    } catch (const AppError& error) {
        // The transaction could not start or commit (a lock held past the time-out, a read-only file),
        // or a statement of the registered schema failed.
        ShowDBExecuteFailure(error);
        return false;
    }

    if (versionStep)
        MsgInfo(QStringLiteral("업그레이드가 완료되었습니다."), g_sAppTitle);
    return true;
}
