#include <QFile>
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/SchemaTables.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/ScriptedMessageService.h"

namespace {

TEST(Schema, NewInstallationHasEveryTableBuiltInRowsAndFirstUser)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("dbMain.mdb"));
    ASSERT_NO_THROW(CreateNewDatabase(path, QStringLiteral("pw"), FirstUser{QStringLiteral("admin"), QStringLiteral("stored-hash"), {}}));
    ASSERT_TRUE(DBConnect(path, QStringLiteral("pw")));

    for (const SchemaTable& table : SchemaTables()) {
        SCOPED_TRACE(table.name);
        EXPECT_NO_THROW(DBGetCount(QString::fromUtf8(table.name)));
    }
    EXPECT_EQ(QStringLiteral("3"), DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'DBVER'")).toString());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("office"), QStringLiteral("office_code = 1")));

    Recordset rs;
    ASSERT_EQ(2, DBOpenRecordset(rs, QStringLiteral("SELECT * FROM local_user ORDER BY code")));
    EXPECT_EQ(qlonglong(1), rs.field("code").toLongLong());
    EXPECT_EQ(QString(), rs.field("loginid").toString());
    EXPECT_FALSE(rs.field("loginpwd").toString().isEmpty());  // row 1 has no password anyone can type
    rs.moveNext();
    EXPECT_EQ(qlonglong(2), rs.field("code").toLongLong());
    EXPECT_EQ(QStringLiteral("ADMIN"), rs.field("loginid").toString());
    EXPECT_EQ(QStringLiteral("stored-hash"), rs.field("loginpwd").toString());
    EXPECT_EQ(QStringLiteral("01"), rs.field("manage_id").toString());
    EXPECT_EQ(qlonglong(1), rs.field("office_code").toLongLong());
    EXPECT_EQ(19, rs.field("local_insdate").toString().size());

    // Keys are never used twice, and IDs compare without regard to case.
    ASSERT_EQ(1, DBExecute(QStringLiteral("DELETE FROM local_user WHERE code = 2")));
    ASSERT_EQ(1, DBExecute(QStringLiteral("INSERT INTO local_user (loginid) VALUES (?)"), {QStringLiteral("kim")}));
    EXPECT_EQ(3, DBGetIdentity());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("local_user"), QStringLiteral("loginid = ?"), {QStringLiteral("KIM")}));
    DBTerminate();
}

TEST(Schema, ExistingFileIsNeverTouched)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("dbMain.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    try {
        CreateNewDatabase(path, QString());
        ADD_FAILURE() << "an existing file must be refused";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kFileExists, error.number());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("keep me"), file.readAll());
}

TEST(Schema, NoFirstUserGivesOnlyBuiltInRow)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("dbMain.mdb"));
    ASSERT_NO_THROW(CreateNewDatabase(path, QString()));
    ASSERT_TRUE(DBConnect(path, QString()));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("local_user")));
    DBTerminate();
}

}  // namespace
