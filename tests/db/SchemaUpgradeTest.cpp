#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "db/DBErrors.h"
#include "db/SideFileTexts.h"
#include "db/TableDef.h"
#include "support/DbFixture.h"
#include "core/AppState.h"
#include "db/OptionValues.h"
#include "db/modDBUpdate_ADO.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "support/ScriptedMessageService.h"

namespace {

const QString kStartText = QStringLiteral("데이터베이스가 업그레이드 되었습니다.\r\n\r\n곧 업그레이드 작업이 진행 됩니다.");
const QString kDoneText = QStringLiteral("업그레이드가 완료되었습니다.");

/// A database as an earlier version left it: the goods, cost-record and site tables without the later
/// columns.
class SchemaUpgradeTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        for (const char* table : {"product", "product_info", "site"})
            exec(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromUtf8(table));
        exec(QStringLiteral("CREATE TABLE product (prod_code INTEGER PRIMARY KEY AUTOINCREMENT, prod_name TEXT)"));
        exec(QStringLiteral("CREATE TABLE product_info (pinfo_code INTEGER PRIMARY KEY AUTOINCREMENT, pinfo_name TEXT)"));
        exec(QStringLiteral("CREATE TABLE site (site_code INTEGER PRIMARY KEY AUTOINCREMENT, site_name TEXT)"));
        exec(QStringLiteral("INSERT INTO product (prod_name) VALUES ('없음')"));
        exec(QStringLiteral("INSERT INTO site (site_name) VALUES ('없음')"));
        exec(QStringLiteral("INSERT INTO site (site_name) VALUES ('중기사업소')"));
        exec(QStringLiteral("DELETE FROM options"));
        testMessages().clear();
    }
    void setVersion(const QString& text)
    {
        exec(QStringLiteral("INSERT INTO options (optname, optvalue) VALUES ('dbver', ?)"), {text});
    }
    bool has(const char* table, const char* column)
    {
        return DBChkExistence(2, QString::fromUtf8(table), QString::fromUtf8(column)) == Existence::Exists;
    }
    QString version() { return DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString(); }
};

TEST_F(SchemaUpgradeTest, FromNoVersionRowAddsAllThreeColumnsOnce)
{
    ASSERT_TRUE(DBPatch());
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
    EXPECT_TRUE(has("product", "prod_check_print"));
    EXPECT_TRUE(has("product_info", "pinfo_repay_check"));
    EXPECT_TRUE(has("site", "hidden"));
    EXPECT_EQ(QStringList({kStartText, kDoneText}), testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("DB업그레이드"), testMessages().records().front().title);
    EXPECT_EQ(QStringLiteral("장비자재관리"), testMessages().lastBox().title);
    // Existing rows got the defaults.
    EXPECT_EQ(QString(), DBGetValue(QStringLiteral("SELECT prod_check_print FROM product WHERE prod_code = 1")).toString());
    EXPECT_EQ(QMetaType::QString,
              DBGetValue(QStringLiteral("SELECT prod_check_print FROM product WHERE prod_code = 1")).typeId());

    testMessages().clear();
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
}

// The version steps of 0 and 1 are skipped: their columns come with the declared goods and cost-record
// tables instead (declared columns, not the steps' statements), whatever the version.
TEST_F(SchemaUpgradeTest, FromVersionTwoAddsOnlySiteHiddenOfTheVersionSteps)
{
    setVersion(QStringLiteral("2"));
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, true));  // the statement log shows what ran
    ASSERT_TRUE(DBPatch());
    QFile log(SQLLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    EXPECT_FALSE(content.contains(SQLToHex(QStringLiteral("`prod_check_print`")).toLatin1()));
    EXPECT_FALSE(content.contains(SQLToHex(QStringLiteral("`pinfo_repay_check`")).toLatin1()));
    EXPECT_TRUE(content.contains(SQLToHex(QStringLiteral("`hidden`")).toLatin1()));
    EXPECT_TRUE(has("product_info", "pinfo_repay_check"));
    EXPECT_TRUE(has("product", "prod_check_print"));
    EXPECT_EQ(2, DBGetCount(QStringLiteral("site"), QStringLiteral("hidden = ?"), {0}));
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
}

// An interrupted upgrade is taken up again: a column already there is skipped without a statement.
TEST_F(SchemaUpgradeTest, FromZeroWithColumnAlreadyThere)
{
    setVersion(QStringLiteral("0"));
    exec(QStringLiteral("ALTER TABLE product ADD COLUMN prod_check_print VARCHAR(20) DEFAULT 'kept' NOT NULL"));
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, true));  // the statement log shows what ran
    ASSERT_TRUE(DBPatch());
    QFile log(SQLLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    EXPECT_FALSE(content.contains(SQLToHex(QStringLiteral("`prod_check_print`")).toLatin1()));
    EXPECT_TRUE(content.contains(SQLToHex(QStringLiteral("`pinfo_repay_check`")).toLatin1()));
    EXPECT_EQ(QStringLiteral("kept"), DBGetValue(QStringLiteral("SELECT prod_check_print FROM product")).toString());
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
}

TEST_F(SchemaUpgradeTest, VersionTextReadsByLeadingDigits)
{
    EXPECT_EQ(0, DbVersionNumber(QStringLiteral("abc")));
    EXPECT_EQ(3, DbVersionNumber(QStringLiteral("3x")));
    EXPECT_EQ(0, DbVersionNumber(QString()));
    EXPECT_EQ(12, DbVersionNumber(QStringLiteral("12.5")));
    setVersion(QStringLiteral("abc"));
    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(has("product", "prod_check_print"));
}

// A probe that fails for another reason than "missing" must not count as "exists": nothing is
// marked current and the completion message does not show.
TEST_F(SchemaUpgradeTest, ProbeFailureStopsWithoutVersion)
{
    setVersion(QStringLiteral("0"));
    OtherPc other(dbPath());
    other.exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(Existence::Unknown, DBChkExistence(2, QStringLiteral("product"), QStringLiteral("prod_name")));
    EXPECT_EQ(SideFileTexts::lockedMeanwhile(dbPath()), testMessages().lastBox().text);
    EXPECT_FALSE(DBAddColumn(QStringLiteral("product"), QStringLiteral("prod_name"), kColVarChar, 20, QString(), kDefUpdate));
    testMessages().clear();
    EXPECT_FALSE(DBPatch());
    EXPECT_FALSE(testMessages().boxTexts().contains(kDoneText));
    other.exec("ROLLBACK");
    EXPECT_FALSE(has("product", "prod_check_print"));
    EXPECT_EQ(QStringLiteral("0"), version());
}

// Writing the version fails: the upgrade reports failure, shows no completion and leaves no half state.
TEST_F(SchemaUpgradeTest, VersionWriteFailureIsNoSuccess)
{
    setVersion(QStringLiteral("0"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON options BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(SetOptionValue(QStringLiteral("dbver"), QStringLiteral("3")));
    testMessages().clear();
    EXPECT_FALSE(DBPatch());
    EXPECT_EQ(kStartText, testMessages().boxTexts().front());
    EXPECT_FALSE(testMessages().boxTexts().contains(kDoneText));
    EXPECT_EQ(QStringLiteral("0"), version());
    EXPECT_FALSE(has("site", "hidden"));
}

TEST_F(SchemaUpgradeTest, AlterThatFailsStopsTheUpgrade)
{
    setVersion(QStringLiteral("1"));
    exec(QStringLiteral("DROP TABLE product_info"));
    EXPECT_FALSE(DBPatch());
    EXPECT_TRUE(testMessages().boxTexts().at(1).startsWith(QStringLiteral("Error 3011: ")));
    EXPECT_FALSE(testMessages().boxTexts().contains(kDoneText));
    EXPECT_FALSE(has("site", "hidden"));
    EXPECT_EQ(QStringLiteral("1"), version());
}

// On a read-only connection the upgrade cannot write: it says so as every refused write does.
TEST_F(SchemaUpgradeTest, ReadOnlyConnectionShowsTheReadOnlyMessage)
{
    setVersion(QStringLiteral("0"));
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), true, false));
    EXPECT_FALSE(DBPatch());
    EXPECT_EQ(QStringList({kStartText, QStringLiteral("읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다.")}),
              testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("장비자재관리"), testMessages().lastBox().title);
    EXPECT_FALSE(has("product", "prod_check_print"));
}

class PlantedViewTest : public DbFixture {};

// Another tool put a view under the name of one of the program's tables (with the table's columns, or some
// of them): the start's upgrade, which would take the view for the table, stops at once and says in the
// user's words what stands there, in which file, and what to do; before, it failed on the view in the
// engine's words ("views may not be indexed", "Cannot add a column to a view"). The file stays as it was, and
// once the view is gone the upgrade makes the table again.
TEST_F(PlantedViewTest, AViewUnderATablesNameStopsTheUpgradeNamingIt)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    exec(QStringLiteral("CREATE TABLE kept_changes AS SELECT * FROM goods_change"));
    for (const char* columns : {"*", "prod_code"}) {
        SCOPED_TRACE(columns);
        exec(QStringLiteral("DROP TABLE goods_change"));
        exec(QStringLiteral("CREATE VIEW goods_change AS SELECT %1 FROM kept_changes").arg(QString::fromUtf8(columns)));
        testMessages().clear();

        EXPECT_FALSE(DBPatch());
        ASSERT_EQ(1, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        const QString text = testMessages().boxTexts().front();
        EXPECT_TRUE(text.startsWith(QStringLiteral("자료 파일에 이 프로그램의 표 goods_change 대신 같은 이름의 보기(view)가 "
                                                   "있어")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(dbPath()) + QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_EQ(QStringLiteral("view"),
                  DBGetValue(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'goods_change'")).toString());

        exec(QStringLiteral("DROP VIEW goods_change"));
        EXPECT_TRUE(DBPatch());
        EXPECT_EQ(QStringLiteral("table"),
                  DBGetValue(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'goods_change'")).toString());
    }
}

TEST(AddColumnStatements, TypeCodesDefaultsAndBackFill)
{
    struct Case {
        const char* name;
        int type;
        int size;
        QVariant defaultValue;
        QString after;
        QString alter;
        QString backFill;
    };
    const Case cases[] = {
        {"varchar, empty default", kColVarChar, 20, QString(), QStringLiteral("DEF_UPDATE"),
         QStringLiteral("ALTER TABLE `product`  ADD COLUMN `prod_check_print` VARCHAR(20) COLLATE NOCASE DEFAULT '' NOT NULL"),
         QStringLiteral("UPDATE `product` SET `prod_check_print` = '' WHERE `prod_check_print` IS NULL")},
        {"varchar size 0 is 255, quotes-only default", kColVarChar, 0, QStringLiteral("\"\""), QString(),
         QStringLiteral("ALTER TABLE `product`  ADD COLUMN `prod_check_print` VARCHAR(255) COLLATE NOCASE DEFAULT '' NOT NULL"),
         QString()},
        {"tinyint with 0", kColTinyInt, 0, 0, QStringLiteral("DEF_UPDATE"),
         QStringLiteral("ALTER TABLE `product`  ADD COLUMN `prod_check_print` TINYINT DEFAULT 0 NOT NULL"),
         QStringLiteral("UPDATE `product` SET `prod_check_print` = 0 WHERE `prod_check_print` IS NULL")},
        {"long without default", kColLong, 0, QVariant(), QStringLiteral("DEF_UPDATE"),
         QStringLiteral("ALTER TABLE `product`  ADD COLUMN `prod_check_print` INTEGER DEFAULT NULL NOT NULL"),
         QStringLiteral("UPDATE `product` SET `prod_check_print` = NULL WHERE `prod_check_print` IS NULL")},
        {"text with a quoted default, own after statement", kColText, 0, QStringLiteral("'x'"),
         QStringLiteral("UPDATE t SET a = 1"),
         QStringLiteral("ALTER TABLE `product`  ADD COLUMN `prod_check_print` TEXT COLLATE NOCASE DEFAULT 'x' NOT NULL"),
         QStringLiteral("UPDATE t SET a = 1")},
        {"unknown type", 9, 0, 0, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AddColumnStatements s = BuildAddColumn(QStringLiteral("product"), QStringLiteral("prod_check_print"), c.type,
                                                     c.size, c.defaultValue, c.after);
        EXPECT_EQ(c.alter, s.alter);
        EXPECT_EQ(c.backFill, s.backFill);
    }
}

}  // namespace
