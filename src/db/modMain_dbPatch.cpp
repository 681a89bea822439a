#include "db/modMain_dbPatch.h"

#include <sqlite3.h>

#include <QString>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DecimalDigits.h"
#include "core/FreeMemory.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/OptionValues.h"
#include "db/SchemaRegistry.h"
#include "db/SchemaSync.h"
#include "db/SqliteSupport.h"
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

/// The upgrade's steps as the progress window follows them: each step's share of the work is its rows
/// (at least one), and within a step the engine's instructions run so far stand for the rows done.
class UpgradeRun {
public:
    /// The steps to come and the number of quick steps besides them.
    UpgradeRun(SchemaUpgradeProgress* progress, const std::vector<SchemaStep>& steps, int quickSteps) : m_progress(progress)
    {
        plan(steps, quickSteps);
        if (m_progress)
            sqlite3_progress_handler(DBNativeHandle(), kInstructions, &UpgradeRun::onInstructions, this);
    }
    ~UpgradeRun()
    {
        if (!m_progress)
            return;
        SqliteSupport::watchTime(DBNativeHandle());
        m_progress->finish();
    }
    UpgradeRun(const UpgradeRun&) = delete;
    UpgradeRun& operator=(const UpgradeRun&) = delete;

    /// The steps that come after the present one, when they are known anew.
    void plan(const std::vector<SchemaStep>& steps, int quickSteps)
    {
        m_steps = m_step + int(steps.size()) + quickSteps;
        m_total = m_done + m_weight + quickSteps;
        for (const SchemaStep& step : steps)
            m_total += weight(step);
    }

    void begin(const SchemaStep& step)
    {
        m_done += m_weight;
        m_weight = weight(step);
        m_what = step.what;
        m_instructionsPerRow = qMax(1, step.instructionsPerRow);
        m_instructions = 0;
        ++m_step;
        m_told = -1;
        tell(m_done);
    }

private:
    /// The engine calls back after this many instructions.
    static constexpr int kInstructions = 1000;

    static qint64 weight(const SchemaStep& step) { return qMax<qint64>(1, step.rows); }

    static int onInstructions(void* self)
    {
        auto* run = static_cast<UpgradeRun*>(self);
        run->m_instructions += kInstructions;
        // Never past the step's end before it ends.
        const qint64 rows = qMin(run->m_weight - 1, run->m_instructions / run->m_instructionsPerRow);
        run->tell(run->m_done + rows);
        return 0;
    }
    /// Tells the progress when it moved by a thousandth of the whole at least.
    void tell(qint64 done)
    {
        const qint64 permille = m_total > 0 ? done * 1000 / m_total : 0;
        if (permille == m_told || !m_progress)
            return;
        m_told = permille;
        m_progress->report(m_what, m_step, m_steps, done, m_total);
    }

    SchemaUpgradeProgress* m_progress;
    int m_steps = 0;
    int m_step = 0;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_weight = 0;
    QString m_what;
    int m_instructionsPerRow = 1;
    qint64 m_instructions = 0;
    qint64 m_told = -1;
};

/// Where the engine sorts while the upgrade runs, and the memory it gives back after. The engine keeps
/// its temporary files (the sorts of the indexes it makes) in memory, so that no row of an encrypted file
/// is ever written unencrypted: an index over ten million movements takes a gigabyte that way. A plain
/// file's sorts go to temporary files instead, which hold nothing the file does not hold in the clear,
/// take a few megabytes of memory and are faster. Afterwards the engine's caches of the connection and
/// what the heap keeps free after the sorts are given back to the system.
class UpgradeMemory {
public:
    UpgradeMemory() : m_filesForSorts(!DBIsKeyed())
    {
        if (m_filesForSorts)
            DBExecute(QStringLiteral("PRAGMA temp_store = FILE"), {}, DBExecOption::NoMessage);
    }
    ~UpgradeMemory()
    {
        if (m_filesForSorts)
            DBExecute(QStringLiteral("PRAGMA temp_store = DEFAULT"), {}, DBExecOption::NoMessage);
        if (sqlite3* db = DBNativeHandle())
            sqlite3_db_release_memory(db);
        ReturnFreeMemory();
    }
    UpgradeMemory(const UpgradeMemory&) = delete;
    UpgradeMemory& operator=(const UpgradeMemory&) = delete;

private:
    bool m_filesForSorts;
};

}  // namespace

bool DBPatch(SchemaUpgradeProgress* progress)
{
    // A version that could not be read now (another PC's save held the file past the time-out, or the wait for
    // it was stopped) is no version 0, which would upgrade a current file: the start ends, and the next reads
    // it again.
    const std::optional<QString> stored = ReadOptionValue(QStringLiteral("dbver"), QStringLiteral("0"));
    if (!stored)
        return false;
    const int version = DbVersionNumber(*stored);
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

    const UpgradeMemory memory;
    try {
        DBTransaction transaction(DBTransaction::SchemaMends::Skip);
        // The tables and columns registered since the file was made (whatever its version).
        const bool oldColumns = version < kColumnStepsVersion;
        std::vector<SchemaStep> steps = SchemaGapSteps(FindSchemaGap());
        UpgradeRun run(progress, steps, (oldColumns ? 1 : 0) + (versionStep ? 1 : 0));
        if (oldColumns) {
            run.begin({QString::fromUtf8(kUpgradeOldColumnsStep), 0, 40, {}});
            if (!addVersionColumns(version))
                return false;
            // What the registry adds is read again once the old columns are there.
            steps = SchemaGapSteps(FindSchemaGap());
            run.plan(steps, versionStep ? 1 : 0);
        }
        for (const SchemaStep& step : steps) {
            run.begin(step);
            step.run();
        }
        if (versionStep) {
            run.begin({QString::fromUtf8(kUpgradeVersionStep), 0, 40, {}});
            runVersionSteps(version);
            if (!SetOptionValue(QStringLiteral("dbver"), QString::number(kCurrentDbVersion)))
                return false;
        }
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
