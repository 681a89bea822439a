#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/SideFileTexts.h"
#include "support/DbFixture.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/DBErrors.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"

namespace {

class StatementTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A table of this test's own shape in place of the declared one.
        exec(QStringLiteral("DROP TABLE client"));
        exec(QStringLiteral("CREATE TABLE client (client_code INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " client_name TEXT COLLATE NOCASE DEFAULT '', client_qty DOUBLE DEFAULT 0)"));
        exec(QStringLiteral("INSERT INTO client (client_name, client_qty) VALUES (?, ?)"), {QStringLiteral("없음"), 0});
        exec(QStringLiteral("INSERT INTO client (client_name, client_qty) VALUES (?, ?)"), {QStringLiteral("중기사업소"), 1.5});
        exec(QStringLiteral("INSERT INTO client (client_name, client_qty) VALUES (?, ?)"), {QStringLiteral("Alpha"), 7});
        testMessages().clear();
    }
};

TEST_F(StatementTest, SnapshotCountsWalksFindsAndReadsByNameOrPosition)
{
    Recordset rs;
    ASSERT_EQ(
        3, DBOpenRecordset(rs, QStringLiteral("SELECT client_code, client_name, client_qty FROM client ORDER BY client_code")));
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(qlonglong(1), rs.field("CLIENT_CODE").toLongLong());  // names without regard to case
    EXPECT_EQ(QStringLiteral("없음"), rs.field(1).toString());
    rs.moveNext();
    EXPECT_DOUBLE_EQ(1.5, rs.field(QStringLiteral("client_qty")).toDouble());
    rs.find("client_name", QStringLiteral("alpha"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(qlonglong(3), rs.field("client_code").toLongLong());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.field(0), AppError);  // no current row
    rs.moveFirst();
    rs.find("client_code", 2);
    EXPECT_EQ(QStringLiteral("중기사업소"), rs.field("client_name").toString());
    rs.find("client_name", QStringLiteral("nobody"));
    EXPECT_TRUE(rs.eof());
    try {
        rs.moveFirst();
        rs.field("no_such_column");
        ADD_FAILURE() << "an unknown field name must throw";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kItemNotFound, error.number());
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, EmptyResultReuseAndClose)
{
    Recordset rs;
    ASSERT_EQ(3, DBOpenRecordset(rs, QStringLiteral("SELECT * FROM client")));
    // The same row set serves the next query; the old rows are gone.
    EXPECT_EQ(0, DBOpenRecordset(rs, QStringLiteral("SELECT * FROM client WHERE client_code > ?"), {99}));
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    CloseRecordset(rs);
    EXPECT_FALSE(rs.isOpen());
    CloseRecordset(rs);
    DBCloseRS(rs);
    Recordset never;
    CloseRecordset(never);
    EXPECT_EQ(0, rs.recordCount());
}

// Each kind of failure: first line and title, the statement shown with placeholders, never values,
// and -1 for the caller; the row set is left closed.
TEST_F(StatementTest, FailureKindsOfOpenRecordset)
{
    struct Case {
        const char* name;
        const char* sql;
        QString firstLine;
        const char* title;
        bool withoutConnection;
        bool lockedByOtherPc;
    };
    const Case cases[] = {
        {"no connection", "SELECT * FROM client WHERE client_name = ?", QStringLiteral("Data Base MDB가 선언되지 않았습니다."),
         "MDB 오류", true, false},
        {"unknown table", "SELECT * FROM clients WHERE client_name = ?",
         QStringLiteral("Jet Data Base Engine의 식을 확인하세요."), "Query", false, false},
        {"unknown column", "SELECT client_nam FROM client WHERE client_name = ?",
         QStringLiteral("Jet Data Base Engine의 식을 확인하세요."), "Query", false, false},
        // The locked one names the file (below).
        {"locked", "SELECT * FROM client WHERE client_name = ?", QString(), "MDB 오류", false, true},
        {"syntax", "SELEC * FROM client WHERE client_name = ?", QStringLiteral("near \"SELEC\": syntax error"), "ERROR", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        std::unique_ptr<OtherPc> other;
        if (c.lockedByOtherPc) {
            other = std::make_unique<OtherPc>(dbPath());
            other->exec("BEGIN EXCLUSIVE");
        }
        if (c.withoutConnection)
            DBTerminate();
        Recordset rs;
        EXPECT_EQ(-1, DBOpenRecordset(rs, QString::fromUtf8(c.sql), {QStringLiteral("O'Neil secret")}));
        EXPECT_FALSE(rs.isOpen());
        ASSERT_EQ(1u, testMessages().records().size());
        const auto box = testMessages().lastBox();
        const QString firstLine = c.lockedByOtherPc ? SideFileTexts::lockedMeanwhile(dbPath()) : c.firstLine;
        EXPECT_EQ(firstLine + QLatin1Char('\r') + QString::fromUtf8(c.sql), box.text);
        EXPECT_EQ(QString::fromUtf8(c.title), box.title);
        EXPECT_EQ(MsgIcon::Information, box.icon);
        if (c.withoutConnection) {
            ASSERT_TRUE(DBConnect(dbPath(), QString()));
        }
    }
}

// Values are bound: quotes, percent signs, NUL and Hangul are stored and found as typed.
TEST_F(StatementTest, TextValuesRoundTripExactly)
{
    const QString texts[] = {
        QStringLiteral("O'Neil"),
        QStringLiteral("\"quoted\" 100%"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("'; DROP TABLE client; --"),
        QStringLiteral("한글 이름"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(1, DBExecute(QStringLiteral("INSERT INTO client (client_name) VALUES (?)"), {text}));
        const qint32 key = DBGetIdentity();
        EXPECT_EQ(text, DBGetValue(QStringLiteral("SELECT client_name FROM client WHERE client_code = ?"), {key}).toString());
        EXPECT_EQ(1, DBGetCount(QStringLiteral("client"), QStringLiteral("client_name = ?"), {text}));
    }
    // A caller that searches with LIKE passes the whole pattern.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client"), QStringLiteral("client_name LIKE ?"), {QStringLiteral("%100%")}));
    EXPECT_EQ(8, DBGetCount(QStringLiteral("client")));
    // Text comparison does not regard case, as the earlier engine did.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client"), QStringLiteral("client_name = ?"), {QStringLiteral("ALPHA")}));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, GetValueInItsOwnTypeOrEmptyText)
{
    EXPECT_EQ(QMetaType::LongLong, DBGetValue(QStringLiteral("SELECT client_code FROM client WHERE client_code = 2")).typeId());
    EXPECT_EQ(QMetaType::Double, DBGetValue(QStringLiteral("SELECT client_qty FROM client WHERE client_code = 2")).typeId());
    const QVariant none = DBGetValue(QStringLiteral("SELECT client_name FROM client WHERE client_code = ?"), {99});
    EXPECT_EQ(QMetaType::QString, none.typeId());
    EXPECT_EQ(QString(), none.toString());
    const QVariant null = DBGetValue(QStringLiteral("SELECT NULL"));
    EXPECT_EQ(QMetaType::QString, null.typeId());
    EXPECT_TRUE(null.toString().isEmpty());
    try {
        DBGetValue(QStringLiteral("SELECT nothere FROM client"));
        ADD_FAILURE() << "a bad statement must reach the caller";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
    }
    // A wrong number of values is a failure, never a silently unbound placeholder.
    EXPECT_THROW(DBGetValue(QStringLiteral("SELECT ? + ?"), {1}), AppError);
    EXPECT_THROW(DBGetValue(QStringLiteral("SELECT 1; DELETE FROM client")), AppError);
    EXPECT_EQ(3, DBGetCount(QStringLiteral("client")));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, ExecuteReportsAffectedRowsFailuresAndRaise)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    EXPECT_EQ(2, DBExecute(QStringLiteral("UPDATE client SET client_qty = ? WHERE client_code > ?"), {3, 1}));
    EXPECT_EQ(0, DBExecute(QStringLiteral("ALTER TABLE client ADD COLUMN extra TEXT")));
    // Rows a trigger writes beside the statement's own do not count: a save checks that it changed its
    // one row.
    ASSERT_EQ(0, DBExecute(QStringLiteral("CREATE TABLE echo (n INTEGER)")));
    ASSERT_EQ(0, DBExecute(QStringLiteral("CREATE TRIGGER echoed AFTER UPDATE ON client BEGIN"
                                          " INSERT INTO echo VALUES (1); INSERT INTO echo VALUES (2); END")));
    EXPECT_EQ(1, DBExecute(QStringLiteral("UPDATE client SET client_qty = 4 WHERE client_code = 2")));
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE client SET client_qty = 4 WHERE client_code = -5")));
    EXPECT_EQ(2, DBGetCount(QStringLiteral("echo")));
    EXPECT_TRUE(testMessages().records().empty());

    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE clients SET client_qty = 1")));
    auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("Error 3011: no such table: clients"), box.text);
    EXPECT_EQ(QStringLiteral("장비자재관리"), box.title);
    EXPECT_EQ(MsgIcon::None, box.icon);

    testMessages().clear();
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE clients SET client_qty = 1"), {}, DBExecOption::NoMessage));
    EXPECT_TRUE(testMessages().records().empty());

    try {
        DBExecute(QStringLiteral("INSERT INTO client (client_code) VALUES (?)"), {1}, DBExecOption::Raise);
        ADD_FAILURE() << "raise must pass the failure on";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kIntegrity, error.number());
    }
    EXPECT_EQ(1u, testMessages().records().size());  // the message shows before the failure passes on
}

// One statement run for many value lists: each list in order, the index of the first that changes no
// row (the later ones not run), a refusal thrown with nothing shown, and a value list of the wrong
// length refused before it runs.
TEST_F(StatementTest, ExecuteEachRunsEveryValueListInOrder)
{
    const QString update = QStringLiteral("UPDATE client SET client_qty = client_qty * 10 + ? WHERE client_name = ?");
    EXPECT_EQ(-1, DBExecuteEach(update, {{1, QStringLiteral("Alpha")}, {2, QStringLiteral("Alpha")}}));
    EXPECT_EQ(712.0, DBGetValue(QStringLiteral("SELECT client_qty FROM client WHERE client_name = 'Alpha'")).toDouble());

    EXPECT_EQ(1,
              DBExecuteEach(update, {{3, QStringLiteral("Alpha")}, {4, QStringLiteral("nobody")}, {5, QStringLiteral("Alpha")}}));
    EXPECT_EQ(7123.0, DBGetValue(QStringLiteral("SELECT client_qty FROM client WHERE client_name = 'Alpha'")).toDouble())
        << "the list after the one that changed nothing did not run";

    const QString insert = QStringLiteral("INSERT INTO client (client_code, client_name) VALUES (?, ?)");
    EXPECT_THROW(DBExecuteEach(insert, {{10, QStringLiteral("Beta")}, {1, QStringLiteral("Gamma")}}), AppError);
    EXPECT_THROW(DBExecuteEach(insert, {{11, QStringLiteral("Delta")}, {12}}), AppError);
    EXPECT_EQ(-1, DBExecuteEach(insert, {}));
    EXPECT_TRUE(testMessages().records().empty());
}

// A value the engine refuses to bind (longer than its limit) fails the statement, and the statement
// it was being bound to does not stay open: the connection still closes.
TEST_F(StatementTest, ValueThatCannotBeBoundLeavesNoOpenStatement)
{
    sqlite3_limit(DBNativeHandle(), SQLITE_LIMIT_LENGTH, 100);
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE client SET client_name = ?"), {QString(200, QLatin1Char('x'))}));
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_THROW(DBGetValue(QStringLiteral("SELECT ?"), {QString(200, QLatin1Char('x'))}), AppError);

    testMessages().clear();
    DBTerminate();
    EXPECT_FALSE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, AStatementRunAgainRunsAsNew)
{
    // The program's connection keeps its statements for the next run of the same text: each run still
    // binds its own values, sees the table as it is now, and survives the failure of an earlier run.
    EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT ?"), {1}).toInt());
    EXPECT_EQ(2, DBGetValue(QStringLiteral("SELECT ?"), {2}).toInt());

    const QString allColumns = QStringLiteral("SELECT * FROM client WHERE client_code = ?");
    int columns = 0;
    DBQueryRows(allColumns, {1}, [&](const QueryRow& row) { columns = row.fieldCount(); });
    EXPECT_EQ(3, columns);
    exec(QStringLiteral("ALTER TABLE client ADD COLUMN client_note TEXT"));
    DBQueryRows(allColumns, {1}, [&](const QueryRow& row) { columns = row.fieldCount(); });
    EXPECT_EQ(4, columns);

    exec(QStringLiteral("CREATE UNIQUE INDEX client_name_once ON client (client_name)"));
    const QString insert = QStringLiteral("INSERT INTO client (client_name) VALUES (?)");
    EXPECT_EQ(0, DBExecute(insert, {QStringLiteral("Alpha")}));
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(1, DBExecute(insert, {QStringLiteral("Beta")}));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client"), QStringLiteral("client_name = ?"), {QStringLiteral("Beta")}));

    // The same text inside its own run: the inner run is a statement of its own.
    const QString byCode = QStringLiteral("SELECT client_name FROM client WHERE client_code >= ? ORDER BY client_code");
    QStringList pairs;
    DBQueryRows(byCode, {2}, [&](const QueryRow& row) {
        pairs.append(row.fieldText(0) + QLatin1Char('/') + DBGetValue(byCode, {3}).toString());
    });
    EXPECT_EQ((QStringList{QStringLiteral("중기사업소/Alpha"), QStringLiteral("Alpha/Alpha"), QStringLiteral("Beta/Alpha")}),
              pairs);
}

TEST_F(StatementTest, TheConnectionClosesWithTheStatementsItKept)
{
    // More texts than the connection keeps, then a close: nothing holds the file afterwards, and a new
    // connection runs the same texts on its own.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i, DBGetValue(QStringLiteral("SELECT ? + %1").arg(i), {0}).toInt());
    testMessages().clear();
    DBTerminate();
    EXPECT_FALSE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());
    {
        OtherPc other(dbPath());
        other.exec("BEGIN EXCLUSIVE");
        other.exec("UPDATE client SET client_qty = 5");
        other.exec("COMMIT");
    }
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    for (int i = 0; i < 100; i += 33)
        EXPECT_EQ(i + 1, DBGetValue(QStringLiteral("SELECT ? + %1").arg(i), {1}).toInt());
    EXPECT_EQ(5.0, DBGetValue(QStringLiteral("SELECT client_qty FROM client WHERE client_code = ?"), {1}).toDouble());
}

TEST_F(StatementTest, QueryRowsHandsOverRowsInOrderAndKeepsNone)
{
    exec(QStringLiteral("INSERT INTO client (client_name, client_qty) VALUES (NULL, NULL)"));
    QStringList seen;
    const int count = DBQueryRows(
        QStringLiteral("SELECT client_code, client_name, client_qty FROM client WHERE client_code > ? ORDER BY client_code"), {1},
        [&](const QueryRow& row) {
            seen.append(QStringLiteral("%1|%2|%3").arg(row.fieldInteger(0)).arg(row.fieldText(1)).arg(row.fieldReal(2)));
        });
    EXPECT_EQ(3, count);
    EXPECT_EQ((QStringList{QStringLiteral("2|중기사업소|1.5"), QStringLiteral("3|Alpha|7"), QStringLiteral("4||0")}), seen);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, QueryRowsFailuresAndTheReadLockLetGo)
{
    try {
        DBQueryRows(QStringLiteral("SELECT no_such FROM client"), {}, [](const QueryRow&) {});
        ADD_FAILURE() << "an unknown column must throw";
    } catch (const DBQueryError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
        EXPECT_EQ(QStringLiteral("SELECT no_such FROM client"), error.statement());
    }
    // What the receiver throws passes through as it is, and the read ends with it: another PC can
    // take the write lock at once.
    struct Stop {};
    int rows = 0;
    EXPECT_THROW(DBQueryRows(QStringLiteral("SELECT client_code FROM client"), {},
                             [&](const QueryRow&) {
                                 if (++rows == 2)
                                     throw Stop{};
                             }),
                 Stop);
    EXPECT_EQ(2, rows);
    OtherPc other(dbPath());
    other.exec("BEGIN EXCLUSIVE");
    other.exec("COMMIT");
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StatementTest, LockedDatabaseWaitsBrieflyThenFails)
{
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    other.exec("UPDATE client SET client_qty = 9");
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE client SET client_qty = 1")));
    EXPECT_EQ(SideFileTexts::lockedMeanwhile(dbPath()), testMessages().lastBox().text);
    other.exec("ROLLBACK");
    EXPECT_EQ(3, DBExecute(QStringLiteral("UPDATE client SET client_qty = 1")));
}

TEST_F(StatementTest, StatementLogLinesHoldPlaceholdersNeverValues)
{
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, true));
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(21, 5, 3)));
    const QString logFile = SQLLogFilePath();
    EXPECT_EQ(QDir(folder().path()).filePath(QStringLiteral("SQLLog_240305.dat")), logFile);

    EXPECT_EQ(
        1, DBExecute(QStringLiteral("UPDATE client SET client_name = ? WHERE client_code = ?"), {QStringLiteral("pw-1234"), 3}));
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE clients SET x = ?"), {QStringLiteral("pw-5678")}));  // failed: logged too

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_EQ(3, lines.size());  // two lines, each ending in CR LF
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(SQLToHex(QStringLiteral("240305210503\tUPDATE client SET client_name = ? WHERE client_code = ?;")).toLatin1()
                  + "\r",
              lines[0]);
    EXPECT_EQ(SQLToHex(QStringLiteral("240305210503\tUPDATE clients SET x = ?;")).toLatin1() + "\r", lines[1]);
    EXPECT_FALSE(content.contains(SQLToHex(QStringLiteral("pw-")).toLatin1()));
}

// A statement log that cannot be written is reported as such, also on a read-only connection, whose
// own message speaks of the database.
TEST_F(StatementTest, StatementLogFailureIsNoReadOnlyFailure)
{
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), true, true));
    ASSERT_TRUE(QDir().mkpath(SQLLogFilePath()));  // a folder where the log file should go
    EXPECT_EQ(0, DBExecute(QStringLiteral("SELECT 1")));
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Error 75: Cannot open the statement log")))
        << testMessages().lastBox().text.toStdString();
}

TEST(SqlText, SQLStrAndSQLToHex)
{
    EXPECT_EQ(QStringLiteral("a''b"), SQLStr(QStringLiteral("a'b") + QChar(0) + QStringLiteral("c")));
    EXPECT_EQ(QStringLiteral("''''"), SQLStr(QStringLiteral("''")));
    EXPECT_EQ(QString(), SQLStr(QString()));
    EXPECT_EQ(QStringLiteral("0041D55C0009"), SQLToHex(QStringLiteral("A한\t")));
}

}  // namespace
