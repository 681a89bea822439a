// Table declarations and the row mapping of the repositories: what the declarations make, and the
// reads and writes a RowTable derives from one column list.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/QueryRow.h"
#include "db/RowTable.h"
#include "db/TableDef.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"

namespace {

// Compares the generated column text literally, so the order of its parts counts: type, collation,
// default, NOT NULL, PRIMARY KEY. SQLite would accept several other orders, but a change of order
// fails here.
TEST(TableDef, ColumnDeclarations)
{
    struct Case {
        const char* name;
        ColumnDef column;
        const char* declaration;
    };
    // A null default leaves out the DEFAULT clause, as the "text key" case shows, while the
    // one-argument form used for loginid gives DEFAULT ''.
    ColumnDef optionName = TextColumn(QStringLiteral("optname"), QString());
    optionName.notNull = true;
    optionName.primaryKey = true;
    // A default is SQL text that goes into the declaration as it stands, so a text default brings
    // its own quotes. The last argument of VarCharColumn does not appear in the declaration; it
    // matters to createSql, tested below.
    const Case cases[] = {
        {"key", KeyColumn(QStringLiteral("code")), "code INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"text", TextColumn(QStringLiteral("loginid")), "loginid TEXT COLLATE NOCASE DEFAULT ''"},
        {"text with a default", TextColumn(QStringLiteral("prod_check_md"), QStringLiteral("'월당'")),
         "prod_check_md TEXT COLLATE NOCASE DEFAULT '월당'"},
        {"case-sensitive text", CaseTextColumn(QStringLiteral("loginpwd")), "loginpwd TEXT DEFAULT ''"},
        {"integer", IntegerColumn(QStringLiteral("office_code"), 1), "office_code INTEGER DEFAULT 1"},
        {"double", DoubleColumn(QStringLiteral("prod_price_in")), "prod_price_in DOUBLE DEFAULT 0"},
        {"varchar of a later version", VarCharColumn(QStringLiteral("prod_check_print"), 20, 1),
         "prod_check_print VARCHAR(20) COLLATE NOCASE DEFAULT '' NOT NULL"},
        {"text key", optionName, "optname TEXT COLLATE NOCASE NOT NULL PRIMARY KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.declaration), c.column.declaration());
    }
}

// Gives a fresh TableDef by value, so a caller can change its copy. The column smp_mark is
// declared for version 2, which lets the tests tell a version 1 table from the full one.
TableDef sampleTable()
{
    // The flag of an IndexDef decides between CREATE UNIQUE INDEX and CREATE INDEX, and a last
    // text that is not empty becomes its WHERE clause. The built-in row holds SQL text: the value
    // '' is written with its quotes, the number 1 without.
    TableDef table{
        QStringLiteral("sample"),
        QStringLiteral("smp_"),
        0,
        {KeyColumn(QStringLiteral("smp_code")), TextColumn(QStringLiteral("loginid")), TextColumn(QStringLiteral("smp_goods")),
         VarCharColumn(QStringLiteral("smp_mark"), 20, 2)},
        {IndexDef{QStringLiteral("sample_login"), {QStringLiteral("UPPER(loginid)")}, true, QString()},
         IndexDef{QStringLiteral("sample_goods"), {QStringLiteral("smp_goods")}, true, QStringLiteral("smp_goods <> ''")},
         IndexDef{QStringLiteral("sample_seek"), {QStringLiteral("smp_goods"), QStringLiteral("loginid")}, false, QString()}},
        {BuiltInRow{{{QStringLiteral("smp_code"), QStringLiteral("1")}, {QStringLiteral("loginid"), QStringLiteral("''")}}}}};
    // The audit columns go in last, made from the table's own prefix: smp_ gives smp_insemp,
    // smp_insdate, smp_editemp and smp_editdate. The CREATE TABLE text expected below relies on
    // this place at the end.
    for (const ColumnDef& c : AuditColumns(table.auditPrefix))
        table.columns.push_back(c);
    return table;
}

TEST(TableDef, StatementsOfATable)
{
    const TableDef table = sampleTable();
    // For version 1 the column smp_mark is left out, because it is declared for version 2; the
    // audit columns then follow smp_goods directly.
    EXPECT_EQ(
        QStringLiteral("CREATE TABLE sample ( smp_code INTEGER PRIMARY KEY AUTOINCREMENT, loginid TEXT COLLATE NOCASE DEFAULT '',"
                       " smp_goods TEXT COLLATE NOCASE DEFAULT '', smp_insemp INTEGER DEFAULT 0,"
                       " smp_insdate TEXT COLLATE NOCASE DEFAULT '', smp_editemp INTEGER DEFAULT 0,"
                       " smp_editdate TEXT COLLATE NOCASE DEFAULT '')"),
        table.createSql(1));
    // Without a version the later column is part of the table too.
    EXPECT_TRUE(table.createSql().contains(QLatin1String(" smp_mark VARCHAR(20)")));
    EXPECT_EQ(QStringLiteral("CREATE UNIQUE INDEX sample_login ON sample (UPPER(loginid))"),
              table.createIndexSql(table.indexes[0]));
    EXPECT_EQ(QStringLiteral("CREATE UNIQUE INDEX sample_goods ON sample (smp_goods) WHERE smp_goods <> ''"),
              table.createIndexSql(table.indexes[1]));
    EXPECT_EQ(QStringLiteral("CREATE INDEX sample_seek ON sample (smp_goods, loginid)"), table.createIndexSql(table.indexes[2]));
    EXPECT_EQ(QStringLiteral("INSERT INTO sample (smp_code, loginid) VALUES (1, '')"),
              table.insertBuiltInSql(table.builtInRows[0]));
    // The lookup by SMP_MARK finds smp_mark, so it does not regard case; a failed lookup would
    // leave no column to dereference. The added column needs its DEFAULT '' because SQLite refuses
    // to add a NOT NULL column whose default is NULL.
    EXPECT_EQ(QStringLiteral("ALTER TABLE sample ADD COLUMN smp_mark VARCHAR(20) COLLATE NOCASE DEFAULT '' NOT NULL"),
              table.addColumnSql(*table.column(QStringLiteral("SMP_MARK"))));
    EXPECT_EQ(QStringList({QStringLiteral("smp_insemp"), QStringLiteral("smp_editemp")}), table.auditUserColumns());
    EXPECT_EQ(QStringLiteral("smp_code"), table.key()->name);
}

/// The sample table made on the fixture's database.
class DeclaredTableTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since exec needs the open database. The built-in row is not
        // inserted here, so the table starts empty.
        DbFixture::SetUp();
        const TableDef table = sampleTable();
        exec(table.createSql());
        // The indexes exist before the first row, so the first insert of a test is already checked
        // by them.
        for (const IndexDef& index : table.indexes)
            exec(table.createIndexSql(index));
    }
    /// Inserts a row; the failure's number, or 0 when it was written.
    long insert(const QString& loginId, const QString& goods)
    {
        try {
            // Raise turns a refused insert into an AppError whose number can be returned;
            // NoMessage keeps the expected refusals from showing a box.
            DBExecute(QStringLiteral("INSERT INTO sample (loginid, smp_goods) VALUES (?, ?)"), {loginId, goods},
                      DBExecOption::Raise | DBExecOption::NoMessage);
            return 0;
        } catch (const AppError& error) {
            return error.number();
        }
    }
};

// The unique indexes the coming tables need: a login ID unique without regard to case, a code unique
// only where it is not empty.
TEST_F(DeclaredTableTest, ExpressionAndPartialUniqueIndexes)
{
    EXPECT_EQ(0, insert(QStringLiteral("kim"), QString()));
    // Both names become KIM under UPPER(loginid), so sample_login refuses the second one. The
    // goods code is empty and cannot be the cause.
    EXPECT_EQ(DBError::kIntegrity, insert(QStringLiteral("KIM"), QString()));
    // The condition smp_goods <> '' keeps rows with an empty code out of sample_goods, so they
    // cannot collide there.
    EXPECT_EQ(0, insert(QStringLiteral("lee"), QString()));  // a second empty code
    EXPECT_EQ(0, insert(QStringLiteral("park"), QStringLiteral("0000000001")));
    // The login ID is new, so the refusal comes from the code that park already holds.
    EXPECT_EQ(DBError::kIntegrity, insert(QStringLiteral("choi"), QStringLiteral("0000000001")));
}

/// A row struct of the sample table.
struct SampleRow {
    qint64 smp_code = 0;
    QString loginid;
    QString smp_goods;
    double smp_amount = 0;
    // Starts at 1, like the column's default. A test below uses this to tell a column that was not
    // queried from one that gave NULL.
    qint64 smp_office = 1;
    QString smp_mark;
    AuditStamps audit;
};

// The table is built on the first call and shared by the tests from then on. It is const and holds
// the mapping, not rows, so tests do not influence one another through it.
const RowTable<SampleRow>& sampleRows()
{
    // The TableDef is passed without columns; RowTable fills them in from the field list and adds
    // the audit columns from the prefix. A field with {} in place of a member is declared in the
    // table but is neither read nor written through the row.
    static const RowTable<SampleRow> table{TableDef{QStringLiteral("sample_rows"), QStringLiteral("smp_"), 0, {}, {}, {}},
                                           {{KeyColumn(QStringLiteral("smp_code")), &SampleRow::smp_code},
                                            {TextColumn(QStringLiteral("loginid")), &SampleRow::loginid},
                                            {TextColumn(QStringLiteral("smp_goods")), &SampleRow::smp_goods},
                                            {DoubleColumn(QStringLiteral("smp_amount")), &SampleRow::smp_amount},
                                            {[] {
                                                 ColumnDef c = IntegerColumn(QStringLiteral("smp_office"), 1);
                                                 // Insert writes this column and update leaves it
                                                 // alone: a row inserted with 3 and updated with 5
                                                 // still reads 3.
                                                 c.insertOnly = true;
                                                 return c;
                                             }(),
                                             &SampleRow::smp_office},
                                            {[] {
                                                 ColumnDef c =
                                                     TextColumn(QStringLiteral("smp_mark"), QStringLiteral("'unmarked'"));
                                                 // Neither insert nor update writes this column, but
                                                 // reads fill the member, so what a caller puts in
                                                 // smp_mark does not reach the table.
                                                 c.notWritten = true;
                                                 return c;
                                             }(),
                                             &SampleRow::smp_mark},
                                            {TextColumn(QStringLiteral("smp_unmapped"), QStringLiteral("'kept'")), {}}},
                                           &SampleRow::audit};
    return table;
}

class RowTableTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(sampleRows().table().createSql());
        // The user code that insert and update stamp into the audit columns; the tests look for
        // this 7.
        g_nUserCode = 7;
    }
    void TearDown() override
    {
        // The user code is a global that outlives the fixture, so it is put back for the tests
        // that follow.
        g_nUserCode = 0;
        DbFixture::TearDown();
    }
};

TEST_F(RowTableTest, DeclarationComesFromTheFieldsAndThePrefix)
{
    QStringList names;
    for (const ColumnDef& c : sampleRows().table().columns)
        names.append(c.name);
    // The columns stand in the order of the field list, the unmapped and unwritten ones included,
    // with the four audit columns after them.
    EXPECT_EQ(QStringList({QStringLiteral("smp_code"), QStringLiteral("loginid"), QStringLiteral("smp_goods"),
                           QStringLiteral("smp_amount"), QStringLiteral("smp_office"), QStringLiteral("smp_mark"),
                           QStringLiteral("smp_unmapped"), QStringLiteral("smp_insemp"), QStringLiteral("smp_insdate"),
                           QStringLiteral("smp_editemp"), QStringLiteral("smp_editdate")}),
              names);
}

TEST_F(RowTableTest, InsertStampsTheRowAndReadsBackEveryValue)
{
    SampleRow row;
    row.loginid = QStringLiteral("O'Brien \"%\"");
    row.smp_amount = 1234.5;
    row.smp_office = 3;
    // Set on purpose to a value the insert must not write; the read below finds the default
    // 'unmarked' instead.
    row.smp_mark = QStringLiteral("marked");
    const qint64 key = sampleRows().insert(row);
    EXPECT_EQ(1, key);
    // Insert also writes the new key into the caller's row, which is what lets a later update or
    // remove find it.
    EXPECT_EQ(key, row.smp_code);
    EXPECT_EQ(7, row.audit.insEmp);
    // A stamp such as 2001-01-01 00:00:00 is 19 characters: 10 for the date, a space, 8 for the
    // time.
    EXPECT_EQ(19, row.audit.insDate.size());

    const std::optional<SampleRow> read = sampleRows().byKey(key);
    ASSERT_TRUE(read);
    EXPECT_EQ(row.loginid, read->loginid);
    EXPECT_EQ(1234.5, read->smp_amount);
    EXPECT_EQ(3, read->smp_office);
    // An insert stamps the editing user as well as the inserting one.
    EXPECT_EQ(7, read->audit.editEmp);
    EXPECT_EQ(row.audit.insDate, read->audit.insDate);
    // An empty text is stored as the empty text, not as a missing value; an unmapped column and a column
    // that the insert does not write keep their defaults, and the latter is read back.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sample_rows"), QStringLiteral("smp_goods = '' AND smp_unmapped = 'kept'")));
    EXPECT_EQ(QStringLiteral("unmarked"), read->smp_mark);
    // A key without a row gives an empty optional, not an exception.
    EXPECT_FALSE(sampleRows().byKey(key + 1));
}

TEST_F(RowTableTest, UpdateKeepsTheInsertOnlyAndUnwrittenColumnsAndStamps)
{
    SampleRow row;
    row.smp_office = 3;
    sampleRows().insert(row);
    // Changes the stored row behind the back of the row struct, which still holds its old insert
    // stamp and mark. Had update written these columns, the values set here would be gone.
    exec(QStringLiteral(
        "UPDATE sample_rows SET smp_insdate = '2001-01-01 00:00:00', smp_unmapped = 'other', smp_mark = 'set apart'"));

    // A different user than at the insert, so that the two stamps can be told apart: insEmp must
    // stay 7 and editEmp become 9.
    g_nUserCode = 9;
    row.smp_goods = QStringLiteral("changed");
    row.smp_office = 5;
    row.smp_mark = QString();
    EXPECT_EQ(1, sampleRows().update(row));
    const std::optional<SampleRow> read = sampleRows().byKey(row.smp_code);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("changed"), read->smp_goods);
    EXPECT_EQ(3, read->smp_office);
    EXPECT_EQ(7, read->audit.insEmp);
    EXPECT_EQ(QStringLiteral("2001-01-01 00:00:00"), read->audit.insDate);
    EXPECT_EQ(9, read->audit.editEmp);
    EXPECT_EQ(QStringLiteral("set apart"), read->smp_mark);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("sample_rows"), QStringLiteral("smp_unmapped = 'other'")));

    EXPECT_EQ(1, sampleRows().remove(row.smp_code));
    // Updating a row that is gone gives a count of 0 and does not throw, so a caller learns of it
    // from the returned number.
    EXPECT_EQ(0, sampleRows().update(row));
}

// Rows read from a query of some columns, or with missing values, leave the other members at their
// initial values instead of failing.
TEST_F(RowTableTest, PartialQueriesAndMissingValues)
{
    exec(QStringLiteral("INSERT INTO sample_rows (loginid, smp_amount, smp_office, smp_insemp) VALUES ('a', NULL, NULL, NULL)"));
    const std::vector<SampleRow> rows =
        sampleRows().query(QStringLiteral("SELECT smp_code, smp_amount, smp_office, smp_insemp FROM sample_rows"));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(1, rows[0].smp_code);
    // The table holds 'a' here, but the query did not ask for the column, so the member keeps its
    // initial empty text.
    EXPECT_EQ(QString(), rows[0].loginid);
    EXPECT_EQ(0.0, rows[0].smp_amount);
    // A column that is queried and NULL sets the member to 0; had the column been left out of the
    // query, the initial 1 would have stayed.
    EXPECT_EQ(0, rows[0].smp_office);
    EXPECT_EQ(0, rows[0].audit.insEmp);
}

/// Every member of a row, as text.
QStringList membersOf(const SampleRow& row)
{
    // Turns a row into texts so that whole rows compare with == and print readably on a failure.
    // Seventeen significant digits tell any two different doubles apart. A member added to
    // SampleRow must be added here too, or the comparison of the two ways of reading passes it
    // over.
    return {QString::number(row.smp_code),
            row.loginid,
            row.smp_goods,
            QString::number(row.smp_amount, 'g', 17),
            QString::number(row.smp_office),
            row.smp_mark,
            QString::number(row.audit.insEmp),
            row.audit.insDate,
            QString::number(row.audit.editEmp),
            row.audit.editDate};
}

/// The rows forEach hands on, read whole first or straight from the engine.
std::vector<QStringList> readRows(const QString& sql, bool streamed, int* count = nullptr)
{
    // Declared outside the if so that the scope, once made, lasts through the forEach below; it
    // ends with this function, and later reads are whole again.
    std::optional<StreamedReads> scope;
    if (streamed)
        scope.emplace();
    std::vector<QStringList> rows;
    const int n = sampleRows().forEach(sql, {}, [&rows](const SampleRow& row) { rows.push_back(membersOf(row)); });
    if (count)
        *count = n;
    return rows;
}

// Rows read straight from the engine are the rows of the whole read, field for field, whatever kind of
// value the query gives a member (missing values, numbers for texts, texts and bytes for numbers).
TEST_F(RowTableTest, StreamedReadsGiveTheRowsOfAWholeRead)
{
    exec(QStringLiteral(
        "INSERT INTO sample_rows (loginid, smp_goods, smp_amount, smp_office, smp_insemp, smp_insdate, smp_editemp,"
        " smp_editdate) VALUES ('김철수', '', 12.25, 3, 7, '2024-01-02 09:00:00', 8, '2024-02-03 10:00:00')"));
    struct Case {
        const char* name;
        const char* sql;
        int rows;
    };
    // The check after the loop picks "other kinds of value" by its index 2, so a case put before
    // it shifts that index. In the case with names in other case, the second SELECT takes its
    // column names from the first, as UNION ALL does, so 'b' goes to loginid and 9 to smp_code.
    const Case cases[] = {
        {"every column", "SELECT * FROM sample_rows", 1},
        {"missing values",
         "SELECT NULL AS smp_code, NULL AS loginid, NULL AS smp_goods, NULL AS smp_amount, NULL AS smp_office, NULL AS smp_mark,"
         " NULL AS smp_insemp, NULL AS smp_insdate, NULL AS smp_editemp, NULL AS smp_editdate",
         1},
        {"other kinds of value",
         "SELECT '12' AS smp_code, 42 AS loginid, X'ED959C' AS smp_goods, '12.5abc' AS smp_amount, 7.5 AS smp_office,"
         " 2.25 AS smp_mark, '3' AS smp_insemp, 20240102 AS smp_insdate, X'3132' AS smp_editemp, -0.5 AS smp_editdate",
         1},
        {"names in other case, some columns only", "SELECT LOGINID, Smp_Code FROM sample_rows UNION ALL SELECT 'b', 9", 2},
        {"no rows", "SELECT * FROM sample_rows WHERE 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that a count that was not set cannot pass for the 0 of the case without
        // rows.
        int wholeCount = -1;
        int streamedCount = -1;
        const std::vector<QStringList> whole = readRows(QString::fromUtf8(c.sql), false, &wholeCount);
        const std::vector<QStringList> streamed = readRows(QString::fromUtf8(c.sql), true, &streamedCount);
        EXPECT_EQ(c.rows, int(whole.size()));
        EXPECT_EQ(c.rows, wholeCount);
        EXPECT_EQ(whole, streamed);
        EXPECT_EQ(c.rows, streamedCount);
    }
    // The loop shows that both ways of reading agree; these literal values show that what they
    // agree on is right.
    EXPECT_EQ(QStringList({"1", "김철수", "", "12.25", "3", "unmarked", "7", "2024-01-02 09:00:00", "8", "2024-02-03 10:00:00"}),
              readRows(QStringLiteral("SELECT * FROM sample_rows"), true).at(0));
    // The text '12.5abc' gives 0, although SQLite's own conversion would take the leading 12.5: a
    // text that is not a number as a whole counts as none. The number 42 becomes a text, and the
    // bytes are read as text.
    EXPECT_EQ(QStringList({"12", "42", "한", "0"}), readRows(QString::fromUtf8(cases[2].sql), true).at(0).mid(0, 4));
}

// A read that the engine fails part way (an integer overflow of the third row only): read straight from
// the engine, the rows before it have been handed on; either way the failure passes on with the statement
// and the statement is gone afterwards (the table can be dropped). What the rows' function throws passes
// on as it is.
TEST_F(RowTableTest, StreamedReadsFailingPartWay)
{
    for (int i = 0; i < 4; ++i) {
        SampleRow row;
        sampleRows().insert(row);
    }
    // For key 3 the sum is 0 - 9223372036854775807 - 1, the lowest 64-bit integer, whose abs()
    // SQLite refuses as an overflow. Keys 1 and 2 go below that range, where SQLite goes on in
    // floating point, and key 4 gives -9223372036854775807, which has a positive counterpart. The
    // order by the primary key needs no sorting, so rows 1 and 2 come out before the failure.
    const QString failing = QStringLiteral(
        "SELECT smp_code, abs(smp_code - 3 - 9223372036854775807 - 1) AS overflow FROM sample_rows ORDER BY smp_code");
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "whole");
        std::optional<StreamedReads> scope;
        if (streamed)
            scope.emplace();
        QStringList codes;
        try {
            sampleRows().forEach(failing, {}, [&codes](const SampleRow& row) { codes << QString::number(row.smp_code); });
            ADD_FAILURE() << "the read must fail";
        } catch (const DBQueryError& error) {
            EXPECT_EQ(failing, error.statement());
            EXPECT_FALSE(error.description().isEmpty());
        }
        // A whole read fails before it hands on its first row, so its list stays empty; a streamed
        // one has already given out keys 1 and 2. A caller that streams must be able to drop what
        // it received.
        EXPECT_EQ(streamed ? QStringList({"1", "2"}) : QStringList(), codes);

        codes.clear();
        EXPECT_THROW(sampleRows().forEach(sampleRows().selectSql(), {},
                                          [&codes](const SampleRow& row) {
                                              codes << QString::number(row.smp_code);
                                              throw AppError(5, QStringLiteral("stop"));
                                          }),
                     AppError);
        // The exception from the first row ends the read in both ways, so key 2 is not handed on.
        EXPECT_EQ(QStringList({"1"}), codes);
    }
    {
        const StreamedReads scope;
        try {
            sampleRows().forEach(QStringLiteral("SELECT * FROM no_such_table"), {}, [](const SampleRow&) {});
            ADD_FAILURE() << "the read must fail";
        } catch (const DBQueryError& error) {
            EXPECT_EQ(DBError::kNotFound, error.number());
        }
        try {
            sampleRows().forEach(sampleRows().selectSql(), {},
                                 [](const SampleRow&) { throw AppError(5, QStringLiteral("stop")); });
        } catch (const DBQueryError&) {
            ADD_FAILURE() << "a failure of the rows' function is no failed query";
        } catch (const AppError& error) {
            EXPECT_EQ(5, error.number());
        }
    }
    // SQLite refuses to drop a table while a statement is still reading it, so this succeeds only
    // if the broken-off reads above left none open.
    exec(QStringLiteral("DROP TABLE sample_rows"));
    EXPECT_TRUE(testMessages().records().empty());
}

// Failures are thrown with the statement, never shown, so the caller decides what the user sees.
TEST_F(RowTableTest, FailuresAreThrownAndShowNothing)
{
    exec(QStringLiteral("DROP TABLE sample_rows"));
    SampleRow row;
    EXPECT_THROW(sampleRows().insert(row), AppError);
    try {
        sampleRows().byKey(1);
        ADD_FAILURE() << "the read must fail";
    } catch (const DBQueryError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
        // The read names its columns in the order of the field list and does not use SELECT *.
        EXPECT_TRUE(error.statement().startsWith(QLatin1String("SELECT smp_code, loginid")));
    }
    EXPECT_TRUE(testMessages().records().empty());

    // The caller shows the read's failure as the query service would.
    try {
        sampleRows().byKey(1);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    // Must come after the check for no records above, since this box is the first one. It also
    // covers the case that byKey did not throw: no box would be shown, and the count would be 0.
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(
        testMessages().lastBox().text.startsWith(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.\rSELECT smp_code")));
    EXPECT_EQ(QStringLiteral("Query"), testMessages().lastBox().title);
}

}  // namespace
