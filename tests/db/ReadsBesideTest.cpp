// What the reads of other threads and the program's own sums rely on: a read connection of its own sees
// the file the program has open (keyed or plain), every commit made before it reads and nothing
// uncommitted, and refuses to write; and the program's sum of values read from rows equals the engine's
// TOTAL() of the same values in the same order, bit for bit, over whole numbers, fractions, numbers whose
// sum depends on the order, whole numbers past 2^53 and past 64 bits, texts and nulls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <random>
#include <thread>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/EngineTotal.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/TestProgramFolder.h"

namespace {

class ReadsBesideTest : public DbFixture, public LockAnswers {};

qint64 countOn(DBReadConnection& connection, const QString& table)
{
    qint64 count = -1;
    connection.queryRows(QStringLiteral("SELECT COUNT(*) FROM ") + table, {},
                         [&count](const QueryRow& row) { count = row.fieldInteger(0); });
    return count;
}

TEST_P(ReadsBesideTest, AReadConnectionSeesWhatIsCommittedAndWritesNothing)
{
    exec(QStringLiteral("CREATE TABLE t (v)"));
    exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    DBReadConnection connection;
    EXPECT_EQ(1, countOn(connection, QStringLiteral("t")));
    exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(2, countOn(connection, QStringLiteral("t"))) << "a commit made before the read";
    {
        DBTransaction transaction;
        exec(QStringLiteral("INSERT INTO t VALUES (3)"));
        // Not committed: another connection does not see it (and is not kept waiting for it).
        EXPECT_EQ(2, countOn(connection, QStringLiteral("t")));
    }
    EXPECT_THROW(connection.queryRows(QStringLiteral("INSERT INTO t VALUES (4)"), {}, [](const QueryRow&) {}), AppError);
    EXPECT_EQ(2, countOn(connection, QStringLiteral("t")));
    // Used on a thread of its own while the program's connection stays on this one.
    qint64 seen = 0;
    std::thread([&] { seen = countOn(connection, QStringLiteral("t")); }).join();
    EXPECT_EQ(2, seen);
}

TEST(ReadConnectionTest, OpensAKeyedFileWithTheProgramsKeyAndNothingWithoutAFile)
{
    TestProgramFolder folder;
    EXPECT_THROW(DBReadConnection(), AppError) << "no database open";
    const QString path = folder.filePath(QStringLiteral("secret.mdb"));
    CreateNewDatabase(path, QStringLiteral("s3cr3t-pw"));
    ASSERT_TRUE(DBConnect(path, QStringLiteral("s3cr3t-pw")));
    DBExecute(QStringLiteral("CREATE TABLE t (v)"));
    DBExecute(QStringLiteral("INSERT INTO t VALUES (7)"));
    DBReadConnection connection;
    EXPECT_EQ(1, countOn(connection, QStringLiteral("t")));
    DBTerminate();
}

/// How many of the process's open files are `path`.
int openFilesOf(const QString& path)
{
    int count = 0;
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            ++count;
    return count;
}

// A read connection is kept between its uses, beside the program's connection (a keyed file derives its
// key from the password only at the first open), one for each user at a time, and closed with the
// program's connection. A temporary table of a connection's own tells the connections apart.
TEST(ReadConnectionTest, ReadConnectionsAreKeptBetweenUsesAndClosedWithTheProgramsConnection)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("kept.mdb"));
    CreateNewDatabase(path, QString());
    ASSERT_TRUE(DBConnect(path, QString()));
    const auto marked = [](DBReadConnection& connection) {
        try {
            countOn(connection, QStringLiteral("temp.mark"));
            return true;
        } catch (const AppError&) {
            return false;
        }
    };
    {
        DBReadConnection first;
        first.queryRows(QStringLiteral("CREATE TEMP TABLE mark (v)"), {}, [](const QueryRow&) {});
    }
    EXPECT_EQ(2, openFilesOf(path)) << "the program's connection and the kept one";
    {
        DBReadConnection again;
        EXPECT_TRUE(marked(again)) << "the kept connection serves again";
        DBReadConnection beside;
        EXPECT_FALSE(marked(beside)) << "a connection in use serves no one else";
    }
    DBTerminate();
    EXPECT_EQ(0, openFilesOf(path));
    ASSERT_TRUE(DBConnect(path, QString()));
    {
        DBReadConnection after;
        EXPECT_FALSE(marked(after)) << "opened anew with the program's connection";
        DBReadConnection lentOut;
        // Closed when it comes back after the program's connection closed.
        DBConnect(path, QString());
    }
    EXPECT_EQ(1, openFilesOf(path));
    DBTerminate();
}

// Several connections taken at once: the kept ones first, the others opened beside one another, each
// keyed with the program's password and serving its own reads; all of them kept for the next take.
TEST(ReadConnectionTest, ConnectionsTakenAtOnceAreTheKeptOnesAndNewOnesThatEachReadTheKeyedFile)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("several.mdb"));
    CreateNewDatabase(path, QStringLiteral("s3cr3t-pw"));
    ASSERT_TRUE(DBConnect(path, QStringLiteral("s3cr3t-pw")));
    DBExecute(QStringLiteral("CREATE TABLE t (v)"));
    DBExecute(QStringLiteral("INSERT INTO t VALUES (7), (8)"));
    {
        DBReadConnection first;
        first.queryRows(QStringLiteral("CREATE TEMP TABLE mark (v)"), {}, [](const QueryRow&) {});
    }
    {
        std::vector<std::unique_ptr<DBReadConnection>> taken = DBReadConnection::take(4);
        ASSERT_EQ(4u, taken.size());
        int marked = 0;
        for (const auto& connection : taken) {
            EXPECT_EQ(2, countOn(*connection, QStringLiteral("t")));
            try {
                countOn(*connection, QStringLiteral("temp.mark"));
                ++marked;
            } catch (const AppError&) {
            }
        }
        EXPECT_EQ(1, marked) << "the kept connection among them, once";
        EXPECT_EQ(5, openFilesOf(path));
    }
    EXPECT_EQ(4u, DBReadConnection::take(4).size());
    EXPECT_EQ(5, openFilesOf(path)) << "all four kept, none opened anew";
    DBTerminate();
    EXPECT_EQ(0, openFilesOf(path));
    EXPECT_THROW(DBReadConnection::take(2), AppError) << "no database open";
}

TEST_P(ReadsBesideTest, ASumOfReadValuesIsTheEnginesTotal)
{
    exec(QStringLiteral("CREATE TABLE n (g INTEGER, v)"));
    exec(QStringLiteral("CREATE TABLE d (g INTEGER, v DOUBLE)"));
    // Whole numbers, fractions, values whose sum the order decides, and the edges of both sums.
    const QVariant values[] = {QVariant(qint64(1)),
                               QVariant(0.1),
                               QVariant(0.2),
                               QVariant(0.3),
                               QVariant(1e32),
                               QVariant(-9007199254740992.0),
                               QVariant(1e-16),
                               QVariant(qint64(9007199254740993)),
                               QVariant(qint64(9223372036854775000)),
                               QVariant(qint64(-5)),
                               QVariant(-0.0),
                               QVariant(QStringLiteral("12.5abc")),
                               QVariant(QStringLiteral("abc")),
                               QVariant(),
                               QVariant(12345.675)};
    std::mt19937 random(17u);
    DBTransaction transaction;
    for (int i = 0; i < 2000; ++i) {
        const QVariant& v = values[random() % std::size(values)];
        const qint64 group = qint64(random() % 40);
        exec(QStringLiteral("INSERT INTO n VALUES (?, ?)"), {group, v});
        exec(QStringLiteral("INSERT INTO d VALUES (?, ?)"), {group, v});
    }
    transaction.commit();
    for (const char* table : {"n", "d"}) {
        SCOPED_TRACE(table);
        // Each group's values in the order the engine's grouped sum takes them: by key.
        std::vector<EngineTotal> sums(40);
        DBQueryRows(QStringLiteral("SELECT g, v FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)), {},
                    [&sums](const QueryRow& row) { sums[size_t(row.fieldInteger(0))].add(EngineNumber::of(row, 1)); });
        int compared = 0;
        DBQueryRows(QStringLiteral("SELECT g, TOTAL(v) FROM %1 GROUP BY g").arg(QString::fromLatin1(table)), {},
                    [&](const QueryRow& row) {
                        const double engine = row.fieldReal(1);
                        const double ours = sums[size_t(row.fieldInteger(0))].value();
                        EXPECT_EQ(0, std::memcmp(&engine, &ours, sizeof engine))
                            << row.fieldInteger(0) << ": " << engine << " " << ours;
                        ++compared;
                    });
        EXPECT_EQ(40, compared);
    }
    EXPECT_EQ(0.0, EngineTotal().value());
}

INSTANTIATE_TEST_SUITE_P(Locks, ReadsBesideTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
