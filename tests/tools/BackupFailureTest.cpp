// A backup whose copy the system refuses to write, sync or put in place: nothing is reported made,
// nothing is left in the backup folder, and the user is told which step failed and why, in Korean.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"
#include "tools/BackupFixture.h"
#include "tools/modBackUp.h"

namespace {

const QString kCopy = QStringLiteral("dbMain_20261215_103000.mdb");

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
    struct Case {
        const char* name;
        DBBackupFileStep step;
        int error;  // the system's refusal of that step; 0: none, `meanwhile` stands in the way
        const char* failedStep;
        const char* reason;
        // Done while the backup copies, with the copy's name.
        std::function<void(const QString& copy)> meanwhile = {};
    };
    const Case cases[] = {
        {"a full disk at a write", DBBackupFileStep::Write, ENOSPC, kWrite, "디스크에 빈 공간이 없습니다."},
        {"a quota used up at a write", DBBackupFileStep::Write, EDQUOT, kWrite,
         "이 사용자가 쓸 수 있는 디스크 공간(할당량)을 다 썼습니다."},
        {"a read-only folder at a write", DBBackupFileStep::Write, EROFS, kWrite, "백업 폴더가 읽기 전용입니다."},
        {"a disk failing at the sync", DBBackupFileStep::Sync, EIO, kSync,
         "디스크나 네트워크에서 읽고 쓰는 중에 오류가 났습니다(입출력 오류)."},
        {"a full disk at the sync", DBBackupFileStep::Sync, ENOSPC, kSync, "디스크에 빈 공간이 없습니다."},
        {"a rename the file system refuses", DBBackupFileStep::Rename, EXDEV, kRename,
         "다른 디스크로는 이름을 바꿔 옮길 수 없습니다."},
        {"a rename without the right to it", DBBackupFileStep::Rename, EACCES, kRename,
         "이 파일을 만들거나 읽고 쓸 권한이 없습니다."},
        {"a file made under the copy's name meanwhile", DBBackupFileStep::Rename, 0, kRename, "같은 이름의 파일이 있습니다.",
         [](const QString& copy) {
             QFile other(copy);
             ASSERT_TRUE(other.open(QIODevice::NewOnly));
             other.write("another PC's file");
         }},
        {"a folder made under the copy's name meanwhile", DBBackupFileStep::Rename, 0, kRename, "같은 이름의 파일이 있습니다.",
         [](const QString& copy) { ASSERT_TRUE(QDir().mkdir(copy)); }},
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
        pace.afterStep = [&](qint64, qint64) {
            if (c.meanwhile && !done)
                c.meanwhile(copy);
            done = true;
        };
        SetDBBackupPace(pace);

        EXPECT_FALSE(modBackUp::ExecBackUp(0, true, QString()));
        EXPECT_FALSE(modBackUp::backupStarted());
        EXPECT_GT(asked, 0);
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
    SetDBBackupPace({});
    QDir(m_backups).removeRecursively();
    modBackUp::resetForTests();
    EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    EXPECT_EQ(QStringList{kCopy}, backupFiles());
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
