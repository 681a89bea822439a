// The movement log writer and the one write path of a logged save: one log row per movement and fee
// start date, the retry contract, and a movement never stored without its log row (nor the log row
// without its movement), also when the program dies between the two.
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MoveLogRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/StatementRecorder.h"
#include "support/TransactionWatch.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

const QString kAppTitle = QStringLiteral("장비자재관리");
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kTwoLogRows = QStringLiteral("Log 생성 함수에 대해 문의 바람");
const QString kDate1 = QStringLiteral("2024-03-01");
const QString kDate2 = QStringLiteral("2024-04-01");

/// Refuses every log insert with the engine result code set in refusalCode, counting the tries.
int g_refusals = 0;
int g_refusalCode = SQLITE_CONSTRAINT;
void refuseLog(sqlite3_context* context, int, sqlite3_value**)
{
    ++g_refusals;
    sqlite3_result_error(context, "log refused", -1);
    sqlite3_result_error_code(context, g_refusalCode);
}

/// Ends the process at once, as a power cut or kill -9 would.
void dieNow(sqlite3_context*, int, sqlite3_value**)
{
    ::kill(::getpid(), SIGKILL);
}

class MoveLogTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = kAppTitle;
        g_nUserCode = 7;
        product = ProductBuilder().insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    /// A stock-in as the entry dialog fills it.
    MovementRow entry(const QString& feeStart) const
    {
        MovementRow row = MovementBuilder(product).kind(MovementKind::kIn).to(10, 20).counts(0, 0, 5, 1).row();
        row.pmove_price_md = QStringLiteral("월당");
        row.pmove_price_month = 30000;
        row.pmove_date_access = feeStart;
        row.pmove_date_in = QStringLiteral("2024-03-02");
        row.pmove_bigo = QStringLiteral("비고 'x'");
        return row;
    }
    qint32 moves() { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")); }
    qint32 logRows(qint64 pmoveCode)
    {
        return DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {pmoveCode});
    }
    qint32 allLogRows() { return DBGetCount(QStringLiteral("product_move_log")); }
    QVariant logValue(qint64 pmoveCode, const QString& date, const char* column)
    {
        return DBGetValue(QStringLiteral("SELECT ") + QString::fromLatin1(column)
                              + QStringLiteral(" FROM product_move_log WHERE pmove_code = ? AND pmove_log_date = ?"),
                          {pmoveCode, date});
    }
    void refuseLogInserts(int resultCode)
    {
        g_refusals = 0;
        g_refusalCode = resultCode;
        ASSERT_EQ(SQLITE_OK, sqlite3_create_function_v2(DBNativeHandle(), "refuse_log", 0, SQLITE_UTF8, nullptr, refuseLog,
                                                        nullptr, nullptr, nullptr));
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product_move_log BEGIN SELECT refuse_log(); END"));
    }

    qint64 product = 0;
};

// The log row is a copy of every column of the movement under its fee start date, stamped with the
// logging user.
TEST_F(MoveLogTest, SavedMovementIsLoggedUnderItsFeeStartDate)
{
    MovementRow row = entry(kDate1);
    const MovementSaveResult result = SaveMovement(row, UpdateModeNew);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(row.pmove_code, result.pmoveCode);
    EXPECT_TRUE(testMessages().records().empty());

    ASSERT_EQ(1, logRows(row.pmove_code));
    const QStringList copied = {
        QStringLiteral("pmove_check"),    QStringLiteral("billm_code"),        QStringLiteral("pmove_out_site"),
        QStringLiteral("pmove_in_site"),  QStringLiteral("pmove_in_client"),   QStringLiteral("prod_code"),
        QStringLiteral("pmove_in_count"), QStringLiteral("pmove_in_quality"),  QStringLiteral("pmove_price_month"),
        QStringLiteral("pmove_price_md"), QStringLiteral("pmove_date_access"), QStringLiteral("pmove_date_in"),
        QStringLiteral("pmove_date_end"), QStringLiteral("pmove_bigo"),        QStringLiteral("pmove_price_in")};
    for (const QString& column : copied) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(DBGetValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM product_move WHERE pmove_code = ?"),
                             {row.pmove_code}),
                  logValue(row.pmove_code, kDate1, column.toLatin1().constData()));
    }
    EXPECT_EQ(7, logValue(row.pmove_code, kDate1, "pmove_insemp").toLongLong());
    EXPECT_EQ(7, logValue(row.pmove_code, kDate1, "pmove_editemp").toLongLong());
    EXPECT_EQ(19, logValue(row.pmove_code, kDate1, "pmove_insdate").toString().size());
}

// A save reads the database's time once: the movement and its log row carry the same stamps, whether
// the save adds the row or edits it and whether the log row is new or rewritten.
TEST_F(MoveLogTest, SaveReadsTheDatabaseTimeOnce)
{
    MovementRow row = entry(kDate1);
    const struct {
        const char* name;
        UpdateMode mode;
    } saves[] = {{"new movement, new log row", UpdateModeNew}, {"edit, log row rewritten", UpdateModeEdit}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        StatementRecorder recorder;
        ASSERT_TRUE(SaveMovement(row, save.mode).saved);
        EXPECT_EQ(1, recorder.statements.filter(QStringLiteral("now()")).size()) << recorder.statements.join(QLatin1Char('\n')).toStdString();
        const QString stamp = row.audit.editDate;
        EXPECT_EQ(stamp, DBGetValue(QStringLiteral("SELECT pmove_editdate FROM product_move WHERE pmove_code = ?"), {row.pmove_code}).toString());
        EXPECT_EQ(stamp, logValue(row.pmove_code, kDate1, "pmove_editdate").toString());
    }
    // Outside a save each stamp reads the time anew.
    StatementRecorder recorder;
    GetDBNow();
    GetDBNow();
    EXPECT_EQ(2, recorder.statements.filter(QStringLiteral("now()")).size());
}

// Saving again under the same date rewrites the one log row (edit stamps new, insert stamps kept);
// under a new date it adds a row and keeps the first; an empty date is a date of its own.
TEST_F(MoveLogTest, OneLogRowPerMovementAndFeeStartDate)
{
    MovementRow row = entry(kDate1);
    ASSERT_TRUE(SaveMovement(row, UpdateModeNew).saved);
    exec(QStringLiteral(
        "UPDATE product_move_log SET pmove_insdate = '2001-01-01 00:00:00', pmove_editdate = '2001-01-01 00:00:00'"));

    g_nUserCode = 9;
    row.pmove_in_count = 6;
    ASSERT_TRUE(SaveMovement(row, UpdateModeEdit).saved);
    EXPECT_EQ(1, logRows(row.pmove_code));
    EXPECT_EQ(6.0, logValue(row.pmove_code, kDate1, "pmove_in_count").toDouble());
    EXPECT_EQ(7, logValue(row.pmove_code, kDate1, "pmove_insemp").toLongLong());
    EXPECT_EQ(QStringLiteral("2001-01-01 00:00:00"), logValue(row.pmove_code, kDate1, "pmove_insdate").toString());
    EXPECT_EQ(9, logValue(row.pmove_code, kDate1, "pmove_editemp").toLongLong());
    EXPECT_NE(QStringLiteral("2001-01-01 00:00:00"), logValue(row.pmove_code, kDate1, "pmove_editdate").toString());

    row.pmove_date_access = kDate2;
    row.pmove_in_count = 7;
    ASSERT_TRUE(SaveMovement(row, UpdateModeEdit).saved);
    EXPECT_EQ(2, logRows(row.pmove_code));
    EXPECT_EQ(6.0, logValue(row.pmove_code, kDate1, "pmove_in_count").toDouble());
    EXPECT_EQ(7.0, logValue(row.pmove_code, kDate2, "pmove_in_count").toDouble());

    row.pmove_date_access = QString();
    ASSERT_TRUE(SaveMovement(row, UpdateModeEdit).saved);
    EXPECT_EQ(3, logRows(row.pmove_code));
    EXPECT_EQ(QString(), logValue(row.pmove_code, QString(), "pmove_date_access").toString());

    // The log outlives its movement.
    EXPECT_EQ(1, MovementRepo::remove(row.pmove_code));
    EXPECT_EQ(3, logRows(row.pmove_code));
    EXPECT_TRUE(testMessages().records().empty());
}

// The writer on its own: two rows for the pair (possible only in a file whose old rows held the
// unique index back) give its message and write nothing; a missing movement writes nothing silently.
TEST_F(MoveLogTest, WriterRefusesTwoRowsAndAMissingMovement)
{
    MovementRow row = entry(kDate1);
    ASSERT_TRUE(SaveMovement(row, UpdateModeNew).saved);
    exec(QStringLiteral("DROP INDEX product_move_log_pair"));
    exec(QStringLiteral("INSERT INTO product_move_log (pmove_log_date, pmove_code, pmove_in_count) VALUES (?, ?, 99)"),
         {kDate1, row.pmove_code});

    EXPECT_FALSE(WriteMoveLog(row.pmove_code, kDate1));
    ASSERT_EQ(QStringList({kTwoLogRows}), testMessages().boxTexts());
    EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_in_count = 99")));

    testMessages().clear();
    EXPECT_FALSE(WriteMoveLog(row.pmove_code + 1, kDate1));
    EXPECT_FALSE(WriteMoveLog(row.pmove_code + 1, kDate2));
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(0, logRows(row.pmove_code + 1));

    EXPECT_TRUE(WriteMoveLog(row.pmove_code, kDate2));
    EXPECT_EQ(3, logRows(row.pmove_code));
}

// A save whose log row cannot be written stores neither and says so: the cause shows once, then the
// failure, never "saved". A failure that may pass (a lock) is tried three times in all, any other once.
TEST_F(MoveLogTest, LogThatCannotBeWrittenUndoesTheMovement)
{
    struct Case {
        const char* name;
        int resultCode;
        int tries;
        long errorNumber;
    };
    const Case cases[] = {{"refused statement", SQLITE_CONSTRAINT, 1, DBError::kIntegrity},
                          {"locked", SQLITE_BUSY, 3, DBError::kLocked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        refuseLogInserts(c.resultCode);
        testMessages().clear();
        TransactionWatch watch;
        MovementRow row = entry(kDate1);
        const MovementSaveResult result = SaveMovement(row, UpdateModeNew);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(0, result.pmoveCode);
        EXPECT_EQ(0, row.pmove_code);
        EXPECT_EQ(c.tries, g_refusals);
        EXPECT_EQ(0, moves());
        EXPECT_EQ(0, allLogRows());
        ASSERT_EQ(2, testMessages().boxTexts().size());
        EXPECT_EQ(QStringLiteral("Error ") + QString::number(c.errorNumber) + QStringLiteral(": log refused"),
                  testMessages().boxTexts().at(0));
        EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
        EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
        EXPECT_EQ(QStringList(), watch.shownInsideTransaction());
    }
}

// An edit of a movement that changed no row (deleted meanwhile) writes no log row.
TEST_F(MoveLogTest, EditOfAMovementGoneMeanwhileLogsNothing)
{
    MovementRow row = entry(kDate1);
    ASSERT_TRUE(SaveMovement(row, UpdateModeNew).saved);
    ASSERT_EQ(1, MovementRepo::remove(row.pmove_code));
    row.pmove_date_access = kDate2;
    EXPECT_FALSE(SaveMovement(row, UpdateModeEdit).saved);
    EXPECT_EQ(QStringList({kSaveFailed}), testMessages().boxTexts());
    EXPECT_EQ(1, logRows(row.pmove_code));
}

// The process killed after the movement row was written and before its log row: the next opening of
// the file finds neither.
TEST_F(MoveLogTest, KillBetweenMovementAndLogLeavesNeither)
{
    DBTerminate();
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // The child opens the file on a connection of its own and dies inside the save.
        if (!DBConnect(dbPath(), QString()))
            ::_exit(3);
        sqlite3_create_function_v2(DBNativeHandle(), "die_now", 0, SQLITE_UTF8, nullptr, dieNow, nullptr, nullptr, nullptr);
        DBExecute(QStringLiteral("CREATE TEMP TRIGGER die BEFORE INSERT ON main.product_move_log BEGIN SELECT die_now(); END"));
        MovementRow row = entry(kDate1);
        SaveMovement(row, UpdateModeNew);
        ::_exit(4);  // not reached: the save never returns
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(SIGKILL, WTERMSIG(status));
    EXPECT_TRUE(QFile::exists(dbPath() + QStringLiteral("-journal"))) << "the killed save left its journal";

    ASSERT_TRUE(DBConnect(dbPath(), QString()));
    EXPECT_EQ(0, moves());
    EXPECT_EQ(0, allLogRows());
    MovementRow row = entry(kDate1);
    EXPECT_TRUE(SaveMovement(row, UpdateModeNew).saved);
}

}  // namespace
