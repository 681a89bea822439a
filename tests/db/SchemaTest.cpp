// The declared schema against the files made before it: a new database makes the same tables word for
// word, and the upgrade brings a file of every older version to exactly the declared schema.
#include <QFile>
#include <gtest/gtest.h>

#include "db/TableDef.h"
#include "ReferenceSchema.h"
#include "SchemaSnapshot.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SchemaRegistry.h"
#include "db/SchemaSync.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"

#include <sqlite3.h>

namespace {

const QString kStartText = QStringLiteral("데이터베이스가 업그레이드 되었습니다.\r\n\r\n곧 업그레이드 작업이 진행 됩니다.");
const QString kDoneText = QStringLiteral("업그레이드가 완료되었습니다.");

/// Indexes declared after the reference files were made: a new database has them besides the
/// reference's, and the upgrade adds them.
const QStringList kIndexesSinceReference = {QStringLiteral("local_user_loginid"), QStringLiteral("account_date_sums"),
                                            QStringLiteral("product_info_date_sums")};

QStringList withoutLaterIndexes(QStringList indexes)
{
    indexes.removeIf([](const QString& entry) { return kIndexesSinceReference.contains(entry.section(QLatin1Char('|'), 0, 0)); });
    return indexes;
}

/// Columns whose values differ from file to file: times of the built-in rows and row 1's random password.
const QStringList kVolatile = {QStringLiteral("office_insdate"), QStringLiteral("office_editdate"),
                               QStringLiteral("local_insdate"), QStringLiteral("local_editdate"), QStringLiteral("loginpwd")};

void runOn(sqlite3* db, const QString& sql)
{
    SqliteSupport::Statement statement(db, sql, {});
    while (statement.step()) {
    }
}

/// A file as an installation holds it at a schema version. Version 3 and up: made by the program before the
/// goods, movement and master tables were declared (the reference tables only). Versions 0 to 2: made
/// by the earlier system, which had the goods, cost-record and site tables of that version (the
/// declared ones without the columns later versions added).
void makeFileOfVersion(const QString& path, int version)
{
    sqlite3* db = SqliteSupport::openConnection(path, QString(), false, true, 1000);
    for (const QString& sql : ReferenceSchema::statements())
        runOn(db, sql);
    if (version < 3) {
        for (const char* name : {"product", "product_info", "site"}) {
            const TableDef* table = SchemaRegistry::find(QString::fromLatin1(name));
            runOn(db, table->createSql(version));
            for (const BuiltInRow& row : table->builtInRows)
                runOn(db, table->insertBuiltInSql(row));
        }
    }
    runOn(db, QStringLiteral("INSERT INTO options (optname, optvalue) VALUES ('dbver', '") + QString::number(version)
                  + QStringLiteral("')"));
    sqlite3_close(db);
}

/// The shapes of the registered tables in a new database.
std::map<QString, TableShape> declaredShapes(const TestProgramFolder& folder)
{
    const QString path = folder.filePath(QStringLiteral("declared.mdb"));
    CreateNewDatabase(path, QString());
    EXPECT_TRUE(DBConnect(path, QString()));
    std::map<QString, TableShape> shapes = SchemaSnapshot();
    DBTerminate();
    return shapes;
}

class SchemaTest : public testing::Test {
protected:
    void SetUp() override { g_sAppTitle = QStringLiteral("장비자재관리"); }
    void TearDown() override { DBTerminate(); }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    TestProgramFolder folder;
};

TEST_F(SchemaTest, NewDatabaseMakesTheEarlierTablesWordForWordWithTheirBuiltInRows)
{
    makeFileOfVersion(path("reference.mdb"), kCurrentDbVersion);
    ASSERT_TRUE(DBConnect(path("reference.mdb"), QString()));
    const std::map<QString, TableShape> reference = SchemaSnapshot();
    std::map<QString, QStringList> referenceRows;
    for (const QString& table : ReferenceSchema::tableNames())
        referenceRows[table] = TableRows(table, kVolatile);
    DBTerminate();

    ASSERT_NO_THROW(CreateNewDatabase(path("new.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("new.mdb"), QString()));
    const std::map<QString, TableShape> made = SchemaSnapshot();
    for (const QString& table : ReferenceSchema::tableNames()) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(made.count(table));
        const TableShape& was = reference.at(table);
        const TableShape& now = made.at(table);
        if (was.columns.size() == now.columns.size()) {
            EXPECT_EQ(was.sql, now.sql);
            EXPECT_EQ(was.columns, now.columns);
        } else {
            // The older goods tables have since been declared with every column their readers count;
            // the columns the earlier files have stay exactly as they were.
            for (const QString& column : was.columns)
                EXPECT_TRUE(now.columns.contains(column)) << column.toStdString();
        }
        EXPECT_EQ(was.indexes, withoutLaterIndexes(now.indexes));
        EXPECT_EQ(referenceRows[table], TableRows(table, kVolatile));
    }
    // The volatile values are there all the same: audit times of the database clock, a password no one types.
    EXPECT_EQ(19, DBGetValue(QStringLiteral("SELECT local_insdate FROM local_user WHERE code = 1")).toString().size());
    EXPECT_EQ(64, DBGetValue(QStringLiteral("SELECT loginpwd FROM local_user WHERE code = 1")).toString().size());
    EXPECT_EQ(QString::number(kCurrentDbVersion),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'DBVER'")).toString());
    // Every registered table is made, and nothing else.
    EXPECT_EQ(SchemaRegistry::tables().size(), made.size());
}

struct VersionCase {
    const char* name;
    int version;
    bool messages;
};

class SchemaUpgradeToDeclared : public SchemaTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(SchemaUpgradeToDeclared, FileOfTheVersionEndsWithTheDeclaredTables)
{
    const VersionCase& c = GetParam();
    const std::map<QString, TableShape> declared = declaredShapes(folder);

    makeFileOfVersion(path("old.mdb"), c.version);
    ASSERT_TRUE(DBConnect(path("old.mdb"), QString()));
    testMessages().clear();
    ASSERT_TRUE(DBPatch());
    const std::map<QString, TableShape> upgraded = SchemaSnapshot();
    for (const TableDef& table : SchemaRegistry::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        ASSERT_TRUE(upgraded.count(table.name));
        EXPECT_EQ(declared.at(table.name).columns, upgraded.at(table.name).columns);
        EXPECT_EQ(declared.at(table.name).indexes, upgraded.at(table.name).indexes);
    }
    // Tables made by the upgrade come with their built-in rows.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code = 1")));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product"), QStringLiteral("prod_code = 1")));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client_site"), QStringLiteral("client_code = 2 AND site_code = 2")));
    EXPECT_EQ(QString::number(kCurrentDbVersion),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString());
    EXPECT_EQ(c.messages ? QStringList({kStartText, kDoneText}) : QStringList(), testMessages().boxTexts());

    testMessages().clear();
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, SchemaUpgradeToDeclared,
                         testing::Values(VersionCase{"Version0", 0, true}, VersionCase{"Version1", 1, true},
                                         VersionCase{"Version2", 2, true}, VersionCase{"Version3", 3, true},
                                         VersionCase{"Current", kCurrentDbVersion, false}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// A current file whose table lacks a declared column and index gets both, without a message.
TEST_F(SchemaTest, CurrentFileGetsAMissingColumnAndIndexSilently)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("current.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("current.mdb"), QString()));
    DBExecute(QStringLiteral("DROP INDEX product_move_date_in"), {}, DBExecOption::Raise);
    DBExecute(QStringLiteral("ALTER TABLE product_move DROP COLUMN pmove_date_end"), {}, DBExecOption::Raise);
    DBExecute(QStringLiteral("INSERT INTO product_move (prod_code) VALUES (5)"), {}, DBExecOption::Raise);
    testMessages().clear();

    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QString(), DBGetValue(QStringLiteral("SELECT pmove_date_end FROM product_move WHERE prod_code = 5")).toString());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_move_date_in'")));
}

// A current file that holds a declared index with other terms (an earlier build declared it so) gets it
// made again as declared, without a message and keeping its rows; a current one is left alone.
TEST_F(SchemaTest, CurrentFileGetsAChangedIndexMadeAgainSilently)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("current.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("current.mdb"), QString()));
    const QString textOf = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'product_move_date_in'");
    const QString declared = DBGetValue(textOf).toString();
    ASSERT_FALSE(declared.isEmpty());
    EXPECT_TRUE(FindSchemaGap().empty());
    DBExecute(QStringLiteral("DROP INDEX product_move_date_in"), {}, DBExecOption::Raise);
    DBExecute(QStringLiteral("CREATE INDEX product_move_date_in ON product_move (pmove_date_in, pmove_check)"), {},
              DBExecOption::Raise);
    DBExecute(QStringLiteral("INSERT INTO product_move (prod_code, pmove_date_in) VALUES (5, '2024-01-02')"), {},
              DBExecOption::Raise);
    ASSERT_EQ(1u, FindSchemaGap().changedIndexes.size());
    testMessages().clear();

    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(declared, DBGetValue(textOf).toString());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = 5")));
    EXPECT_TRUE(FindSchemaGap().empty());
}

// A current file is opened without the write lock: another PC's running write does not stop the start.
TEST_F(SchemaTest, CurrentFileNeedsNoWriteLock)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("current.mdb"), QString()));
    SetDBBusyTimeout(20);
    ASSERT_TRUE(DBConnect(path("current.mdb"), QString()));
    OtherPc other(path("current.mdb"));
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO options (optname, optvalue) VALUES ('other', 'pc')");
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    other.exec("ROLLBACK");
    SetDBBusyTimeout(3000);
}

// A declared index that cannot be made (another object of the file holds its name) fails the upgrade as
// a whole: the table made before it in the same upgrade is not left behind, and the version stays.
TEST_F(SchemaTest, FailingStepLeavesNothingOfTheUpgrade)
{
    makeFileOfVersion(path("old.mdb"), 2);
    ASSERT_TRUE(DBConnect(path("old.mdb"), QString()));
    DBExecute(QStringLiteral("CREATE TABLE product_info_date (x INTEGER)"), {}, DBExecOption::Raise);
    testMessages().clear();

    EXPECT_FALSE(DBPatch());
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_EQ(kStartText, testMessages().boxTexts().at(0));
    EXPECT_TRUE(testMessages().boxTexts().at(1).startsWith(QStringLiteral("Error ")));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_move'")));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'site' AND sql LIKE '%hidden%'")));
    EXPECT_EQ(QStringLiteral("2"), DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString());
}

// Users of a file made before login IDs were kept unique may share an ID: the upgrade goes on without
// the unique index (the login copes with shared IDs), and a later start makes it once the IDs differ.
TEST_F(SchemaTest, SharedLoginIdsHoldTheUniqueIndexBackWithoutFailingTheUpgrade)
{
    makeFileOfVersion(path("old.mdb"), kCurrentDbVersion);
    ASSERT_TRUE(DBConnect(path("old.mdb"), QString()));
    DBExecute(QStringLiteral("INSERT INTO local_user (code, loginid) VALUES (2, 'kim'), (3, 'KIM'), (4, ''), (5, '')"), {},
              DBExecOption::Raise);
    testMessages().clear();

    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(0, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'local_user_loginid'")));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_move'")))
        << "the rest of the upgrade ran";

    DBExecute(QStringLiteral("UPDATE local_user SET loginid = 'LEE' WHERE code = 3"), {}, DBExecOption::Raise);
    ASSERT_TRUE(DBPatch());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'local_user_loginid'")));
    // Rows without an ID stay outside it; the same ID in another case does not.
    EXPECT_NO_THROW(DBExecute(QStringLiteral("INSERT INTO local_user (loginid) VALUES ('')"), {}, DBExecOption::Raise));
    EXPECT_THROW(DBExecute(QStringLiteral("INSERT INTO local_user (loginid) VALUES ('Lee')"), {},
                           DBExecOption::Raise | DBExecOption::NoMessage),
                 AppError);
}

class HeldBackIndexTest : public SchemaTest {
protected:
    qint32 goodsCodeIndexes() { return DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_prodcode'")); }
};

// Goods codes typed twice before the unique index existed must not lock the installation out: the
// upgrade completes without the index, every later start passes without a message and without the
// write lock, and the index is made at the first start after the codes were mended.
TEST_F(HeldBackIndexTest, DuplicateGoodsCodesLeaveTheIndexOutUntilMended)
{
    makeFileOfVersion(path("old.mdb"), 2);
    SetDBBusyTimeout(20);
    ASSERT_TRUE(DBConnect(path("old.mdb"), QString()));
    DBExecute(QStringLiteral("INSERT INTO product (prod_prodcode) VALUES ('A-7'), ('a-7'), (''), ('')"), {}, DBExecOption::Raise);
    testMessages().clear();

    ASSERT_TRUE(DBPatch());
    EXPECT_EQ(QStringList({kStartText, kDoneText}), testMessages().boxTexts());
    EXPECT_EQ(QString::number(kCurrentDbVersion),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_move'")));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'site' AND sql LIKE '%hidden%'")));
    EXPECT_EQ(0, goodsCodeIndexes());

    {
        testMessages().clear();
        OtherPc other(path("old.mdb"));
        other.exec("BEGIN IMMEDIATE");
        EXPECT_TRUE(DBPatch());
        EXPECT_TRUE(testMessages().records().empty());
        other.exec("ROLLBACK");
    }

    DBExecute(
        QStringLiteral(
            "UPDATE product SET prod_prodcode = 'A-8' WHERE prod_code = (SELECT MAX(prod_code) FROM product WHERE prod_prodcode = 'A-7')"),
        {}, DBExecOption::Raise);
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(1, goodsCodeIndexes());
    SetDBBusyTimeout(3000);
}

// A duplicate written by another PC after the gap was read: the index is left out, the rest of the
// upgrade stands.
TEST_F(HeldBackIndexTest, DuplicateWrittenAfterTheGapWasReadLeavesTheIndexOut)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("current.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("current.mdb"), QString()));
    DBExecute(QStringLiteral("DROP INDEX product_prodcode"), {}, DBExecOption::Raise);
    DBExecute(QStringLiteral("DROP INDEX product_move_date_in"), {}, DBExecOption::Raise);
    const SchemaGap gap = FindSchemaGap();
    ASSERT_EQ(2u, gap.indexes.size());
    DBExecute(QStringLiteral("INSERT INTO product (prod_prodcode) VALUES ('A-7'), ('A-7')"), {}, DBExecOption::Raise);

    DBTransaction transaction;
    EXPECT_NO_THROW(CloseSchemaGap(gap));
    transaction.commit();
    EXPECT_EQ(0, goodsCodeIndexes());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sqlite_master"), QStringLiteral("name = 'product_move_date_in'")));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(SchemaTest, ExistingFileIsNeverTouched)
{
    QFile file(path("dbMain.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    try {
        CreateNewDatabase(path("dbMain.mdb"), QString());
        ADD_FAILURE() << "an existing file must be refused";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kFileExists, error.number());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("keep me"), file.readAll());
}

// A first row that fails removes the whole file: no half-made installation stays.
TEST_F(SchemaTest, FailingFirstRowRemovesTheFile)
{
    const BoundStatement broken{QStringLiteral("INSERT INTO no_such_table (a) VALUES (?)"), {1}};
    try {
        CreateNewDatabase(path("dbMain.mdb"), QString(), {broken});
        ADD_FAILURE() << "the failing row must be reported";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
    }
    EXPECT_FALSE(QFile::exists(path("dbMain.mdb")));
}

TEST_F(SchemaTest, UserColumnsOfEveryTableAreListed)
{
    std::vector<QString> found;
    for (const SchemaRegistry::UserColumn& c : SchemaRegistry::auditUserColumns())
        found.push_back(c.table + QLatin1Char('.') + c.column);
    for (const char* expected :
         {"office.office_insemp", "office.office_editemp", "local_user.local_insemp", "local_user.local_editemp",
          "product.prod_insemp", "product.prod_editemp", "product_log.prod_insemp", "product_log.prod_editemp",
          "house.house_insemp", "house.house_editemp", "bill_detail.billd_insemp", "bill_detail.billd_editemp",
          "product_move.pmove_insemp", "product_move.pmove_editemp", "product_move_log.pmove_insemp",
          "product_move_log.pmove_editemp", "product_info.pinfo_insemp", "repair.repair_editemp"}) {
        EXPECT_NE(found.end(), std::find(found.begin(), found.end(), QString::fromLatin1(expected))) << expected;
    }
    for (const QString& entry : found) {
        EXPECT_FALSE(entry.startsWith(QLatin1String("options.")) || entry.startsWith(QLatin1String("product_real.")))
            << entry.toStdString();
    }
}

// Registering a table again replaces it where it stands, so a Register function may run twice.
TEST_F(SchemaTest, RegisteringATableAgainReplacesIt)
{
    const TableDef original = *SchemaRegistry::find(QStringLiteral("HOUSE"));
    const size_t count = SchemaRegistry::tables().size();
    TableDef changed = original;
    changed.columns.push_back(IntegerColumn(QStringLiteral("house_extra")));
    SchemaRegistry::add(changed);
    EXPECT_EQ(count, SchemaRegistry::tables().size());
    EXPECT_NE(nullptr, SchemaRegistry::find(QStringLiteral("house"))->column(QStringLiteral("HOUSE_EXTRA")));
    SchemaRegistry::add(original);
    EXPECT_EQ(nullptr, SchemaRegistry::find(QStringLiteral("house"))->column(QStringLiteral("house_extra")));
    EXPECT_EQ(nullptr, SchemaRegistry::find(QStringLiteral("no_such_table")));
}

}  // namespace
