#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/DbFixture.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/ScriptedMessageService.h"

namespace {

class ConnectionTest : public testing::Test {
protected:
    void TearDown() override { DBTerminate(); }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    TestProgramFolder folder;
};

TEST_F(ConnectionTest, MissingFileFailsAndIsNotCreated)
{
    const QString missing = path("DBS/dbMain.mdb");
    EXPECT_FALSE(DBConnect(missing, QString()));
    EXPECT_FALSE(QFileInfo::exists(missing));
    const auto box = testMessages().lastBox();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("DB 연결 실패\r\n-2147467259 : "))) << box.text.toStdString();
    EXPECT_EQ(QStringLiteral("오류"), box.title);
    EXPECT_EQ(MsgIcon::Warning, box.icon);
    EXPECT_FALSE(DBIsConnected());
}

// A wrong password, a password on a plain file, no password on an encrypted file and a file that is no
// database all fail with the connection message; the password never shows and nothing reaches stderr.
TEST_F(ConnectionTest, WrongKeyOrNoDatabaseFailsQuietly)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), QStringLiteral("s3cr3t-pw")));
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    QFile junk(path("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();

    struct Case {
        const char* name;
        const char* file;
        const char* password;
    };
    const Case cases[] = {
        {"wrong password", "secret.mdb", "wrong-pw"},
        {"no password on encrypted file", "secret.mdb", ""},
        {"password on plain file", "plain.mdb", "wrong-pw"},
        {"not a database", "junk.mdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DBConnect(path(c.file), QString::fromUtf8(c.password)));
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ("", stderrText);
        ASSERT_EQ(1u, testMessages().records().size());
        const auto box = testMessages().lastBox();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("DB 연결 실패\r\n"))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("pw")));
        EXPECT_FALSE(DBIsConnected());
    }

    testMessages().clear();
    EXPECT_TRUE(DBConnect(path("secret.mdb"), QStringLiteral("s3cr3t-pw")));
    EXPECT_EQ(QStringLiteral("3"),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = ?"), {QStringLiteral("dbver")}).toString());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(ConnectionTest, PasswordComesFromConfiguration)
{
    EXPECT_EQ(QString(), ConfiguredDBPassword());
    SaveSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("dbpassword"), QStringLiteral("from-settings"));
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), ConfiguredDBPassword()));
    EXPECT_TRUE(DBConnect(path("secret.mdb"), ConfiguredDBPassword()));
    DBTerminate();
    EXPECT_FALSE(DBConnect(path("secret.mdb"), QString()));
}

TEST_F(ConnectionTest, EncryptedFileHoldsNoPlainText)
{
    const BoundStatement firstRow{QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                                  {QStringLiteral("first-row"), QStringLiteral("first-value")}};
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), QStringLiteral("pw"), {firstRow}));
    QFile file(path("secret.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("local_user"));
    EXPECT_FALSE(bytes.contains("first-value"));
}

TEST_F(ConnectionTest, TerminateTwiceAndServicesWithoutConnection)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("plain.mdb"), QString()));
    DBTerminate();
    DBTerminate();
    EXPECT_FALSE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());

    try {
        DBGetValue(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "DBGetValue without a connection must throw";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNoConnection, error.number());
    }
    EXPECT_THROW(DBGetCount(QStringLiteral("options")), AppError);
    EXPECT_THROW(DBGetIdentity(), AppError);
    EXPECT_EQ(0, DBExecute(QStringLiteral("DELETE FROM options")));
    EXPECT_EQ(QStringLiteral("Error 91: Object variable or With block variable not set"), testMessages().lastBox().text);
}

TEST_F(ConnectionTest, ReadOnlyConnectionRefusesWritesWithItsOwnMessage)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("plain.mdb"), QString(), true, false));
    EXPECT_TRUE(g_bDBReadOnly);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("options")));
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE options SET optvalue = ?"), {QStringLiteral("9")}));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다."), box.text);
    EXPECT_EQ(QStringLiteral("장비자재관리"), box.title);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(QStringLiteral("3"), DBGetValue(QStringLiteral("SELECT optvalue FROM options")).toString());
}

}  // namespace
