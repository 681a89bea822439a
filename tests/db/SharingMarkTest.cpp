// The way of sharing the database file that the file records: a build raises an older mark (or sets a
// missing one) to its own, leaves a file that a newer build marked as it is, and refuses every save to
// such a file, also when it was marked newer after the program started; and the office's way back from
// a mark that no build of it uses.
#include <QCryptographicHash>
#include <QFile>
#include <fcntl.h>
#include <memory>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SharingMark.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/LockingProcess.h"
#include "support/ScriptedMessageService.h"

namespace {

const QString kNewerBuildStart =
    QStringLiteral("이 자료 파일에는 이 PC의 프로그램보다 새 버전의 프로그램이 쓰는 공유 표시가 있습니다.");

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
    EXPECT_TRUE(words.contains(QStringLiteral("(이 파일의 공유 표시 %1, 이 PC 프로그램의 공유 표시 %2)")
                                   .arg(SharingMark::kOwnWay + 1)
                                   .arg(SharingMark::kOwnWay)))
        << "the words name the file's mark and this build's: " << words.toStdString();
    EXPECT_TRUE(words.endsWith(SharingMark::wayBackCommand(SharingMark::kOwnWay + 1))) << words.toStdString();
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(words, testMessages().lastBox().text) << "shown as they are";
    // A bare write is a save of its own.
    EXPECT_THROW(DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (2)"), {}, DBExecOption::Raise | DBExecOption::NoMessage),
                 AppError);
    EXPECT_EQ(0, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
    EXPECT_FALSE(DBInTransaction());
    EXPECT_EQ(before, fileDigest());
}

/// Another PC at work on the file while the mark is lowered: a lock of another process on a byte of a
/// file beside the database.
struct AtWork {
    const char* suffix;  // of the file beside the database; null: no other PC at work
    off_t byte;
};

struct LowerCase {
    const char* name;
    int marked;         // the file's mark
    int named;          // the mark the command names
    bool noNewerBuild;  // the office says no newer build uses the file
    AtWork atWork;
    SharingMark::Lowered outcome;
    bool lowered;
};

// A mark that no build of the office uses (a build tried once and removed, a tool) kept every PC out for
// good. The office lowers it to this build's: only when it says that no newer build uses the file, only
// from the mark it named (a mark raised since stays), never while another PC is seen at work on the file,
// and never below this build's or from a mark that is not higher.
TEST_F(SharingMarkTest, AMarkIsLoweredToThisBuildsOnlyWhenTheOfficeSaysNoNewerBuildUsesTheFile)
{
    const int own = SharingMark::kOwnWay;
    using SharingMark::Lowered;
    const LowerCase cases[] = {
        {"the mark named, no newer build", own + 1, own + 1, true, {}, Lowered::Done, true},
        {"a much higher mark named, no newer build", 40, 40, true, {}, Lowered::Done, true},
        {"the office did not say that no newer build uses the file", own + 1, own + 1, false, {}, Lowered::NotConfirmed, false},
        {"a newer build raised the mark since the office looked", own + 2, own + 1, true, {}, Lowered::OtherMark, false},
        {"this build's mark named for a higher one", own + 1, own, true, {}, Lowered::OtherMark, false},
        {"the file holds this build's mark already", own, own + 1, true, {}, Lowered::NothingToLower, false},
        {"a file of the builds before the mark", 0, own + 1, true, {}, Lowered::NothingToLower, false},
        {"another PC's report of an earlier build reads", own + 1, own + 1, true, {"-readers", 0}, Lowered::OthersAtWork, false},
        {"another PC's save waits for its turn", own + 1, own + 1, true, {"-writers", 3}, Lowered::OthersAtWork, false},
    };
    for (const LowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        markedByAnother(c.marked);
        std::unique_ptr<LockingProcess> other;
        if (c.atWork.suffix) {
            const QString side = dbPath() + QLatin1String(c.atWork.suffix);
            QFile touch(side);
            ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
            touch.close();
            other = std::make_unique<LockingProcess>(side, F_RDLCK, c.atWork.byte, 1);
            ASSERT_TRUE(other->locked());
        }
        const QByteArray before = fileDigest();

        const SharingMark::Lowering lowering = SharingMark::lower(c.named, c.noNewerBuild);

        EXPECT_EQ(c.outcome, lowering.outcome) << lowering.text.toStdString();
        EXPECT_FALSE(lowering.text.isEmpty());
        EXPECT_EQ(c.lowered ? own : c.marked, mark());
        if (!c.lowered) {
            EXPECT_EQ(before, fileDigest()) << "the file was written";
        }
        if (c.outcome == Lowered::OtherMark) {
            EXPECT_TRUE(lowering.text.contains(QString::number(c.marked))) << "names the mark the file holds";
        }
        EXPECT_FALSE(DBInTransaction());
        EXPECT_TRUE(testMessages().records().empty()) << "lower() shows nothing";
        // The file takes this build's saves once its mark is this build's or lower, and only then.
        const bool saves = c.lowered || c.marked <= own;
        EXPECT_EQ(saves ? SharingMark::Meeting::Shared : SharingMark::Meeting::Newer, SharingMark::meet());
    }
}

// The lowering is a save like any other: it waits for another PC's save that holds the write lock no
// longer than a save waits, and then changes nothing and says why.
TEST_F(SharingMarkTest, AMarkIsNotLoweredWhileAnotherPcsSaveHoldsTheFile)
{
    markedByAnother(SharingMark::kOwnWay + 1);
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    other.exec("CREATE TABLE meanwhile (n INTEGER)");

    const SharingMark::Lowering lowering = SharingMark::lower(SharingMark::kOwnWay + 1, true);

    EXPECT_EQ(SharingMark::Lowered::Failed, lowering.outcome);
    EXPECT_TRUE(lowering.text.contains(QStringLiteral("다른 PC가 이 파일에 저장하고 있습니다"))) << lowering.text.toStdString();
    other.exec("COMMIT");
    EXPECT_EQ(SharingMark::kOwnWay + 1, mark());
}

}  // namespace
