// The way of sharing the database file that the file records: a build raises an older mark (or sets a
// missing one) to its own, leaves a file that a newer build marked as it is, and refuses every save to
// such a file, also when it was marked newer after the program started.
#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SharingMark.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"

namespace {

const QString kNewerBuildStart = QStringLiteral("새 버전의 프로그램이 이 자료 파일을 사용하고 있습니다.");

class SharingMarkTest : public DbFixture {
protected:
    /// The file's mark as stored.
    int mark() { return DBGetValue(QStringLiteral("PRAGMA user_version")).toInt(); }
    /// The file's bytes, as a digest.
    QByteArray fileDigest()
    {
        QFile file(dbPath());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }
    /// Another PC marks the file (0: a file of the builds before the mark).
    void markedByAnother(int value)
    {
        OtherPc other(dbPath());
        other.exec(QStringLiteral("PRAGMA user_version = %1").arg(value).toUtf8().constData());
    }
};

TEST_F(SharingMarkTest, ANewFileIsMarkedWithThisBuildsWay)
{
    EXPECT_EQ(SharingMark::kOwnWay, mark());
    // The mark lies outside the tables: the options a new file holds are the version row alone.
    EXPECT_EQ(QStringLiteral("dbver"), DBGetValue(QStringLiteral("SELECT group_concat(optname) FROM options")).toString());
}

/// A mark that the file may hold when this build opens it, and what the build does about it.
struct MarkCase {
    const char* name;
    int marked;
    SharingMark::Meeting meeting;
    bool written;
};

TEST_F(SharingMarkTest, AtStartAnOlderMarkIsRaisedAndANewerOneLeftAsItIs)
{
    const int own = SharingMark::kOwnWay;
    const MarkCase cases[] = {
        {"a file of the builds before the mark", 0, SharingMark::Meeting::Shared, true},
        {"a mark below every build's", -3, SharingMark::Meeting::Shared, true},
        {"marked by this build", own, SharingMark::Meeting::Shared, false},
        {"marked by a newer build", own + 1, SharingMark::Meeting::Newer, false},
        {"marked by a much newer build", 12, SharingMark::Meeting::Newer, false},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        markedByAnother(c.marked);
        const QByteArray before = fileDigest();
        EXPECT_EQ(c.meeting, SharingMark::meet());
        EXPECT_EQ(c.written, fileDigest() != before);
        EXPECT_EQ(c.written ? own : c.marked, mark());
        EXPECT_TRUE(testMessages().records().empty()) << "meet() shows nothing";
    }
}

// A program that started before a newer build marked the file: each of its saves is refused with the words
// that say what to do, and nothing of it is stored; its reads go on.
TEST_F(SharingMarkTest, ASaveToAFileThatANewerBuildMarkedSinceTheStartIsRefused)
{
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    ASSERT_EQ(SharingMark::Meeting::Shared, SharingMark::meet());
    markedByAnother(SharingMark::kOwnWay + 1);
    const QByteArray before = fileDigest();

    long refused = 0;
    QString words;
    try {
        DBTransaction transaction;
        DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    } catch (const AppError& error) {
        refused = error.number();
        words = error.description();
        ShowDBExecuteFailure(error);
    }
    EXPECT_EQ(DBError::kNewerBuild, refused);
    EXPECT_TRUE(words.startsWith(kNewerBuildStart)) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("업데이트"))) << "the words say what to do";
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(words, testMessages().lastBox().text) << "shown as they are";
    // A bare write is a save of its own.
    EXPECT_THROW(DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (2)"), {}, DBExecOption::Raise | DBExecOption::NoMessage),
                 AppError);
    EXPECT_EQ(0, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
    EXPECT_FALSE(DBInTransaction());
    EXPECT_EQ(before, fileDigest());
}

}  // namespace
