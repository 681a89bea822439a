// A password kept in the user-only file beside the settings (a machine without a keyring): only a
// regular file of the user's own is read, never through a link; a link or another's file standing under
// the name is replaced by a new file, never written through; what cannot be read or kept is said; a line
// break typed at the end of a hand-written file is not part of the password.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AppState.h"
#include "core/SecretSetting.h"
#include "core/SettingsStore.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

const QString kSection = QStringLiteral("Config");
const QString kKey = QStringLiteral("TLCashPassword");

class SecretSettingTest : public testing::Test {
protected:
    void SetUp() override { g_sAppTitle = QStringLiteral("장비자재관리"); }

    void setEntry(const QString& value) { SaveSetting(g_sAppTitle, kSection, kKey, value); }
    QString entry() const { return GetSetting(g_sAppTitle, kSection, kKey, QStringLiteral("<none>")); }
    QString secretFile() const { return SecretSetting::userFilePath(kKey); }
    QString outside(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    static void writeBytes(const QString& path, const QByteArray& bytes, mode_t mode = 0600)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(bytes.size(), file.write(bytes));
        file.close();
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path).constData(), mode));
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static struct stat statusOf(const QString& path)
    {
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        return status;
    }
    QStringList warnings() const
    {
        QStringList texts;
        for (const auto& r : testMessages().records()) {
            if (r.icon == MsgIcon::Warning)
                texts << r.text;
        }
        return texts;
    }

    TestProgramFolder m_folder;
};

TEST_F(SecretSettingTest, OnlyARegularFileOfTheUsersOwnIsReadAndWhatIsRefusedIsSaid)
{
    const QString target = outside("elsewhere.txt");
    struct Case {
        const char* what;
        std::function<void(const QString& path)> plant;
        const char* password;  // what the read gives
        const char* said;      // a sentence of the warning; "" for none
    };
    const Case cases[] = {
        {"a link to another file",
         [&](const QString& path) { ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()); }, "",
         "링크여서 읽지 않았습니다"},
        {"a dangling link", [&](const QString& path) { ::symlink("/nonexistent/secret", QFile::encodeName(path).constData()); },
         "", "링크여서 읽지 않았습니다"},
        {"a named pipe", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }, "",
         "일반 파일이 아니어서 읽지 않았습니다"},
        {"a folder", [](const QString& path) { QDir().mkpath(path); }, "", "일반 파일이 아니어서 읽지 않았습니다"},
        {"no file at all", [](const QString&) {}, "", "암호 파일이 없습니다"},
        {"another user's file (0644)",
         [](const QString& path) {
             writeBytes(path, "planted", 0644);
             if (::geteuid() == 0) {
                 ASSERT_EQ(0, ::chown(QFile::encodeName(path).constData(), 65534, 65534));
             }
         },
         ::geteuid() == 0 ? "" : "planted", ::geteuid() == 0 ? "소유자가 현재 사용자가 아니어서" : ""},
        {"the user's own file, loosened by hand", [](const QString& path) { writeBytes(path, "own-pw", 0644); }, "own-pw", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgramFolder installation;
        writeBytes(target, "the target's own text", 0644);
        testMessages().clear();
        setEntry(QString::fromLatin1(SecretSetting::kInUserFile));
        QDir().mkpath(QFileInfo(secretFile()).absolutePath());
        c.plant(secretFile());

        EXPECT_EQ(QString::fromLatin1(c.password), SecretSetting::read(kSection, kKey));
        const QStringList said = warnings();
        if (*c.said) {
            ASSERT_EQ(1, said.size()) << said.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.said))) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(QDir::toNativeSeparators(secretFile()))) << "the file is named";
        } else {
            EXPECT_EQ(QStringList(), said);
        }
        // Read again: said once only.
        SecretSetting::read(kSection, kKey);
        EXPECT_EQ(said.size(), warnings().size());
        // Nothing was done to a file the link points at.
        EXPECT_EQ(QByteArray("the target's own text"), bytesOf(target));
        EXPECT_EQ(mode_t(0644), statusOf(target).st_mode & 0777);
        if (QFileInfo(secretFile()).isFile() && !QFileInfo(secretFile()).isSymLink()
            && statusOf(secretFile()).st_uid == ::geteuid()) {
            EXPECT_EQ(mode_t(0600), statusOf(secretFile()).st_mode & 0777) << "the user's own file is tightened";
        }
    }
}

TEST_F(SecretSettingTest, ANewPasswordReplacesALinkOrAnothersFileAndNeverWritesThroughIt)
{
    const QString target = outside("elsewhere.txt");
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case c : {Case{"a link", true}, Case{"another user's file", false}}) {
        SCOPED_TRACE(c.what);
        TestProgramFolder installation;
        writeBytes(target, "the target's own text", 0644);
        QDir().mkpath(QFileInfo(secretFile()).absolutePath());
        if (c.link) {
            ASSERT_EQ(0, ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(secretFile()).constData()));
        } else {
            writeBytes(secretFile(), "planted", 0644);
            if (::geteuid() == 0) {
                ASSERT_EQ(0, ::chown(QFile::encodeName(secretFile()).constData(), 65534, 65534));
            }
        }
        // Set in clear by the administrator; moved at its first use.
        setEntry(QStringLiteral("new-Secret-1"));
        EXPECT_EQ(QStringLiteral("new-Secret-1"), SecretSetting::read(kSection, kKey));
        EXPECT_EQ(QString::fromLatin1(SecretSetting::kInUserFile), entry());
        EXPECT_EQ(QByteArray("the target's own text"), bytesOf(target));
        EXPECT_EQ(mode_t(0644), statusOf(target).st_mode & 0777);
        const struct stat status = statusOf(secretFile());
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(::geteuid(), status.st_uid);
        EXPECT_EQ(mode_t(0600), status.st_mode & 0777);
        EXPECT_EQ(QByteArray("new-Secret-1"), bytesOf(secretFile()));
        EXPECT_EQ(QStringLiteral("new-Secret-1"), SecretSetting::read(kSection, kKey));
        // Nothing but the one file is left beside the settings.
        EXPECT_EQ(QStringList{QFileInfo(secretFile()).fileName()},
                  QDir(QFileInfo(secretFile()).absolutePath())
                      .entryList({QStringLiteral("*.secret*")}, QDir::AllEntries | QDir::System));
    }
}

// What an editor writes around a password typed into the file is not part of it: line breaks at its end,
// and the byte-order mark some editors (Windows Notepad) put at the start of a UTF-8 file.
TEST_F(SecretSettingTest, LineBreaksAndAByteOrderMarkOfAHandWrittenFileAreNotPartOfThePassword)
{
    struct Case {
        QByteArray file;
        const char* password;
    };
    const Case cases[] = {
        {"pw-1\n", "pw-1"},
        {"pw-1\r\n", "pw-1"},
        {"pw-1\n\n", "pw-1"},
        {"pw 1 ", "pw 1 "},
        {"p\nw", "p\nw"},
        {"비밀\n", "비밀"},
        {"\xEF\xBB\xBFpw-1", "pw-1"},
        {"\xEF\xBB\xBF비밀\r\n", "비밀"},
        // The mark counts only at the start of the file.
        {"pw\xEF\xBB\xBF", "pw\xEF\xBB\xBF"},
    };
    setEntry(QString::fromLatin1(SecretSetting::kInUserFile));
    QDir().mkpath(QFileInfo(secretFile()).absolutePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeBytes(secretFile(), c.file);
        EXPECT_EQ(QString::fromUtf8(c.password), SecretSetting::read(kSection, kKey));
    }
    EXPECT_EQ(QStringList(), warnings());
}

// Neither the keyring nor the file can take the password: a value set in clear is used but the user is
// told that it stays in clear; a password to be remembered is not kept, and the user is told.
TEST_F(SecretSettingTest, APasswordThatCannotBeKeptIsSaid)
{
    // A folder under the file's name, with something in it: no file can take its place.
    ASSERT_TRUE(QDir().mkpath(secretFile() + QStringLiteral("/inside")));
    setEntry(QStringLiteral("clear-Secret-2"));
    EXPECT_EQ(QStringLiteral("clear-Secret-2"), SecretSetting::read(kSection, kKey));
    EXPECT_EQ(QStringLiteral("clear-Secret-2"), entry());
    QStringList said = warnings();
    ASSERT_EQ(1, said.size());
    EXPECT_TRUE(said[0].contains(QStringLiteral("암호가 설정 파일에 그대로 남아 있습니다."))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("\"Config\"의 \"TLCashPassword\""))) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(QStringLiteral("clear-Secret-2"))) << "the password itself is never shown";

    testMessages().clear();
    EXPECT_FALSE(SecretSetting::write(kSection, kKey, QStringLiteral("typed-Secret-3")));
    said = warnings();
    ASSERT_EQ(1, said.size());
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("암호를 저장할 수 없습니다."))) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(QStringLiteral("typed-Secret-3")));
    // Typed again and again (a remembered password follows every key): said once.
    EXPECT_FALSE(SecretSetting::write(kSection, kKey, QStringLiteral("typed-Secret-34")));
    EXPECT_EQ(1, warnings().size());
}

}  // namespace
