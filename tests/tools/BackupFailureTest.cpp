// A backup whose copy the system refuses to write, sync or put in place: nothing is reported made,
// nothing is left in the backup folder, and the user is told which step failed and why, in Korean.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include "core/FileSync.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"
#include "tools/BackupFixture.h"
#include "tools/modBackUp.h"

namespace {

const QString kCopy = QStringLiteral("dbMain_20261215_103000.mdb");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The file's number on its disk (0 when nothing stands there): a file renamed keeps it, a copy does not.
ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

/// Puts the system's own rename calls back when it goes.
struct SystemRenameCallsAfter {
    ~SystemRenameCallsAfter() { FileSync::setRenameCallsForTests({}); }
};

/// The warning of a backup refused at `step` for `reason`, in the folder `folder`.
QString refusal(const char* step, const char* reason, const QString& folder)
{
    return QStringLiteral("데이터를 백업하지 못했습니다.\r\n") + QString::fromUtf8(step) + QStringLiteral("\r\n이유) ")
           + QString::fromUtf8(reason) + QStringLiteral("\r\n폴더) ") + QDir::toNativeSeparators(folder);
}

TEST_F(BackupTest, ACopyTheSystemRefusesIsNotReportedMadeAndSaysWhy)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("INSERT INTO filler (b) VALUES (zeroblob(50000))"));
    const char* const kWrite = "백업 파일을 쓰지 못했습니다.";
    const char* const kSync = "백업 파일을 디스크에 기록하지 못했습니다.";
    const char* const kRename = "다 쓴 백업 파일의 이름을 바꾸지 못했습니다.";
    const SystemRenameCallsAfter systemCalls;
    struct Case {
        const char* name;
        std::optional<DBBackupFileStep> step;  // a write or the sync refused; none: the rename
        int error;                             // the system's refusal of that step; 0: none, `meanwhile` stands in the way
        const char* failedStep;
        const char* reason;
        // Done while the backup copies, with the copy's name.
        std::function<void(const QString& copy)> meanwhile = {};
        // The file system has no second names of a file, and refuses the plain rename with `error` too.
        bool noOtherWay = false;
    };
    const Case cases[] = {
        {"a full disk at a write", DBBackupFileStep::Write, ENOSPC, kWrite, "디스크에 빈 공간이 없습니다."},
        {"a quota used up at a write", DBBackupFileStep::Write, EDQUOT, kWrite,
         "이 사용자가 쓸 수 있는 디스크 공간(할당량)을 다 썼습니다."},
        {"a read-only folder at a write", DBBackupFileStep::Write, EROFS, kWrite, "백업 폴더가 읽기 전용입니다."},
        {"a disk failing at the sync", DBBackupFileStep::Sync, EIO, kSync,
         "디스크나 네트워크에서 읽고 쓰는 중에 오류가 났습니다(입출력 오류)."},
        {"a full disk at the sync", DBBackupFileStep::Sync, ENOSPC, kSync, "디스크에 빈 공간이 없습니다."},
        {"a rename the file system refuses", std::nullopt, EXDEV, kRename, "다른 디스크로는 이름을 바꿔 옮길 수 없습니다."},
        {"a rename without the right to it", std::nullopt, EACCES, kRename, "이 파일을 만들거나 읽고 쓸 권한이 없습니다."},
        {"a file made under the copy's name meanwhile", std::nullopt, 0, kRename, "같은 이름의 파일이 있습니다.",
         [](const QString& copy) {
             QFile other(copy);
             ASSERT_TRUE(other.open(QIODevice::NewOnly));
             other.write("another PC's file");
         }},
        {"a folder made under the copy's name meanwhile", std::nullopt, 0, kRename, "같은 이름의 파일이 있습니다.",
         [](const QString& copy) { ASSERT_TRUE(QDir().mkdir(copy)); }},
        {"a share that takes no way of renaming",
         std::nullopt,
         EINVAL,
         kRename,
         "백업 폴더가 있는 디스크나 공유 폴더가 이 파일 작업을 받지 않습니다(시스템 오류 번호 22). 이 컴퓨터의 디스크에 "
         "있는 다른 폴더를 쓰거나, 서버의 공유 설정을 확인하십시오.",
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modBackUp::resetForTests();
        testMessages().clear();
        QDir(m_backups).removeRecursively();
        const QString copy = m_backups + QLatin1Char('/') + kCopy;
        int asked = 0;
        bool done = false;
        DBBackupPace pace;
        pace.bytesPerStep = 4 * 4096;
        pace.fileFault = [&](DBBackupFileStep step) {
            ++asked;
            return step == c.step ? c.error : 0;
        };
        // The rename is refused by the system's call itself, which the backup reaches with its complete
        // copy: the file's own bytes, under the hidden name, for the copy's name.
        int renames = 0;
        FileSync::RenameCalls calls;
        calls.renameNoReplace = [&, system = FileSync::systemRenameCalls().renameNoReplace](const char* from, const char* to) {
            ++renames;
            EXPECT_EQ(copy, QFile::decodeName(to));
            EXPECT_EQ(contents(dbPath()), contents(QFile::decodeName(from))) << "the copy renamed is not the complete one";
            if (c.step || c.error == 0)
                return system(from, to);
            errno = c.error;
            return -1;
        };
        if (c.noOtherWay) {
            calls.link = [](const char*, const char*) {
                errno = EPERM;
                return -1;
            };
            calls.rename = [&c](const char*, const char*) {
                errno = c.error;
                return -1;
            };
        }
        FileSync::setRenameCallsForTests(calls);
        pace.afterStep = [&](qint64, qint64) {
            if (c.meanwhile && !done)
                c.meanwhile(copy);
            done = true;
        };
        SetDBBackupPace(pace);

        EXPECT_FALSE(modBackUp::ExecBackUp(0, true, QString()));
        EXPECT_FALSE(modBackUp::backupStarted());
        EXPECT_GT(asked, 0);
        EXPECT_EQ(c.step ? 0 : 1, renames) << "a copy refused before its rename was renamed, or a refused one not";
        EXPECT_EQ(refusal(c.failedStep, c.reason, m_backups), testMessages().lastBox().text);
        EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
        EXPECT_FALSE(testMessages().boxTexts().join(QLatin1Char('\n')).contains(QStringLiteral("백업하였습니다")));
        // Neither a copy nor the partial one; what stood under the copy's name stays as it was.
        const QStringList left = QDir(m_backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (c.meanwhile) {
            EXPECT_EQ(QStringList{kCopy}, left);
            QFile other(copy);
            if (other.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(QByteArray("another PC's file"), other.readAll());
            }
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        }
    }

    // Once the system takes every step again, the backup is made.
    FileSync::setRenameCallsForTests({});
    SetDBBackupPace({});
    QDir(m_backups).removeRecursively();
    modBackUp::resetForTests();
    EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    EXPECT_EQ(QStringList{kCopy}, backupFiles());
}

// On every kind of file system the copy is put in place by the system's rename (never copied again): the
// file under the copy's name is the very file the backup wrote. Where the system gives the copy its name
// but keeps the hidden name as well, the backup is made all the same, and the next backup takes the
// hidden name away and leaves the copy.
TEST_F(BackupTest, TheCopyWrittenIsTheFilePutInPlaceOnEveryFileSystem)
{
    const SystemRenameCallsAfter systemCalls;
    const auto refusing = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    struct Case {
        const char* name;
        bool keepingRename;  // the file system has renames that keep what stands
        bool secondNames;    // and second names of a file
        bool oldNameStays;   // the system refuses to take the hidden name away
    };
    const Case cases[] = {
        {"a file system with renames that keep what stands", true, true, false},
        {"one without them", false, true, false},
        {"one without them that keeps the hidden name", false, true, true},
        {"one without them and without second names", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modBackUp::resetForTests();
        testMessages().clear();
        QDir(m_backups).removeRecursively();
        const QString copy = m_backups + QLatin1Char('/') + kCopy;
        ino_t written = 0;
        FileSync::RenameCalls calls;
        calls.renameNoReplace = [&, system = FileSync::systemRenameCalls().renameNoReplace](const char* from, const char* to) {
            written = inodeOf(QFile::decodeName(from));
            if (c.keepingRename)
                return system(from, to);
            errno = EINVAL;
            return -1;
        };
        if (!c.secondNames)
            calls.link = refusing(EPERM);
        if (c.oldNameStays)
            calls.unlink = refusing(EBUSY);
        FileSync::setRenameCallsForTests(calls);

        EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
        FileSync::setRenameCallsForTests({});
        EXPECT_TRUE(testMessages().lastBox().text.contains(kCopy)) << testMessages().lastBox().text.toStdString();
        ASSERT_NE(ino_t(0), written);
        EXPECT_EQ(written, inodeOf(copy)) << "the copy was copied again, not renamed";
        const QString hidden = m_backups + QStringLiteral("/.") + kCopy + QStringLiteral(".part");
        QStringList expected{kCopy};
        if (c.oldNameStays) {
            expected.append(QLatin1Char('.') + kCopy + QStringLiteral(".part"));
            EXPECT_EQ(written, inodeOf(hidden)) << "the hidden name is the copy's second name";
        }
        expected.sort();
        QStringList left = QDir(m_backups).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        EXPECT_EQ(expected, left) << "what the backup left";
        expectCopyHolds(copy, QString(), 3);
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));

        // The next backup takes a hidden name left away; the copy stays as it was.
        const QByteArray made = contents(copy);
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(11, 0, 0)));
        modBackUp::resetForTests();
        EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        EXPECT_FALSE(QFileInfo::exists(hidden));
        EXPECT_TRUE(QFileInfo::exists(m_backups + QStringLiteral("/dbMain_20261215_110000.mdb")));
        EXPECT_EQ(made, contents(copy));
    }
}

// A real refusal of the system, not one a test put in: the process may write no file larger than a
// limit below the copy's size. The system's reason reaches the user.
TEST_F(BackupTest, ACopyLargerThanTheSystemAllowsSaysSo)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("INSERT INTO filler (b) VALUES (zeroblob(200000))"));
    rlimit previous{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previous));
    rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    // Past the limit a write fails with EFBIG, instead of the signal ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    const bool made = modBackUp::ExecBackUp(0, true, QString());
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(made);
    EXPECT_EQ(refusal("백업 파일을 쓰지 못했습니다.", "파일이 허용된 크기보다 큽니다.", m_backups),
              testMessages().lastBox().text);
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
