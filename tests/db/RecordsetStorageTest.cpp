#include <gtest/gtest.h>

#include "support/DbFixture.h"
#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"

namespace {

class RecordsetStorageTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE mv (k INTEGER PRIMARY KEY, name TEXT, qty DOUBLE, note TEXT, raw BLOB)"));
    }
};

// The current row's values are reused for the next row: a value a caller kept must not change with it.
TEST_F(RecordsetStorageTest, ValuesKeptByCallerSurviveMovingOn)
{
    exec(QStringLiteral("INSERT INTO mv (k, name, qty, note, raw) VALUES (1, '첫째 행', 1.5, 'a', 'a')"));
    exec(QStringLiteral("INSERT INTO mv (k, name, qty, note, raw) VALUES (2, 'second', NULL, 'b', 12)"));
    exec(QStringLiteral("INSERT INTO mv (k, name, qty, note, raw) VALUES (3, NULL, 3, 'c', 2.5)"));
    Recordset rs;
    ASSERT_EQ(3, DBOpenRecordset(rs, QStringLiteral("SELECT name, qty, note, raw FROM mv ORDER BY k")));
    const QVariant keptVariant = rs.field("name");
    const QString keptText = rs.field("name").toString();
    rs.moveNext();
    EXPECT_EQ(QStringLiteral("첫째 행"), keptVariant.toString());
    EXPECT_EQ(QStringLiteral("첫째 행"), keptText);
    EXPECT_EQ(QStringLiteral("second"), rs.field("name").toString());
    EXPECT_TRUE(rs.field("qty").isNull());
    EXPECT_EQ(QVariant(qlonglong(12)), rs.field("raw"));  // a column whose kind changes between rows
    rs.moveNext();
    EXPECT_TRUE(rs.field("name").isNull());
    EXPECT_DOUBLE_EQ(3.0, rs.field("qty").toDouble());
    EXPECT_EQ(QMetaType::Double, rs.field("qty").typeId());
    EXPECT_EQ(QStringLiteral("c"), rs.field("note").toString());
    EXPECT_EQ(QVariant(2.5), rs.field("raw"));
    rs.moveFirst();
    EXPECT_EQ(QVariant(QStringLiteral("a")), rs.field("raw"));
    EXPECT_EQ(QStringLiteral("첫째 행"), rs.field(0).toString());
    EXPECT_DOUBLE_EQ(1.5, rs.field(1).toDouble());
}

// Results far larger than one storage block, and a single value larger than a block, read back whole.
TEST_F(RecordsetStorageTest, LargeResultsAndLargeValues)
{
    const QString big = QString(3 * 1024 * 1024 / 3, QChar(0xAC00));  // about 3 MB in UTF-8
    const QByteArray blob(2 * 1024 * 1024 + 7, '\x01');
    {
        DBTransaction transaction;
        for (int k = 1; k <= 30000; ++k) {
            const QString note = k == 15000 ? big : QStringLiteral("note %1").arg(k);
            exec(QStringLiteral("INSERT INTO mv (k, name, qty, note, raw) VALUES (?, ?, ?, ?, ?)"),
                 {k, QStringLiteral("이름%1").arg(k), k * 0.5, note, k == 20000 ? QVariant(blob) : QVariant()});
        }
        transaction.commit();
    }
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the released blocks
        Recordset rs;
        ASSERT_EQ(30000, DBOpenRecordset(rs, QStringLiteral("SELECT k, name, qty, note, raw FROM mv ORDER BY k")));
        int k = 0;
        int wrong = 0;
        while (!rs.eof()) {
            ++k;
            const QString expectedNote = k == 15000 ? big : QStringLiteral("note %1").arg(k);
            wrong += rs.field("k").toInt() != k || rs.field("name").toString() != QStringLiteral("이름%1").arg(k)
                     || rs.field("qty").toDouble() != k * 0.5 || rs.field("note").toString() != expectedNote
                     || (k == 20000 ? rs.field("raw").toByteArray() != blob : !rs.field("raw").isNull());
            rs.moveNext();
        }
        EXPECT_EQ(30000, k);
        EXPECT_EQ(0, wrong);
        rs.moveFirst();
        rs.find("k", 29999);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(QStringLiteral("note 29999"), rs.field("note").toString());
    }
}

// Row starts are kept in blocks of their own: a result with more rows than one such block holds reads
// back every row in order, also across the boundary, and again after a second query reused the storage.
TEST_F(RecordsetStorageTest, ResultsWithMoreRowsThanOneIndexBlock)
{
    constexpr int kRows = 140000;  // one index block holds 131072 row starts
    exec(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?)"
                        " INSERT INTO mv (k, name, qty) SELECT k, 'row ' || k, k * 0.25 FROM n"),
         {kRows});
    for (int pass = 0; pass < 2; ++pass) {
        Recordset rs;
        ASSERT_EQ(kRows, DBOpenRecordset(rs, QStringLiteral("SELECT k, name, qty FROM mv ORDER BY k")));
        int k = 0;
        int wrong = 0;
        for (; !rs.eof(); rs.moveNext()) {
            ++k;
            wrong += rs.field("k").toInt() != k || rs.field("name").toString() != QStringLiteral("row %1").arg(k)
                     || rs.field("qty").toDouble() != k * 0.25;
        }
        EXPECT_EQ(kRows, k);
        EXPECT_EQ(0, wrong);
        rs.moveFirst();
        for (const int wanted : {131072, 131073, 131071, kRows}) {
            rs.moveFirst();
            rs.find("k", wanted);
            ASSERT_FALSE(rs.eof()) << wanted;
            EXPECT_EQ(QStringLiteral("row %1").arg(wanted), rs.field("name").toString());
        }
    }
}

// Every column named in several spellings, row after row, more spellings than the name table keeps:
// each lookup finds its own column, whichever names share a slot or are left out of the table.
TEST_F(RecordsetStorageTest, ManyNamesInManySpellingsFindTheirColumns)
{
    constexpr int kColumns = 40;
    QStringList select;
    for (int c = 0; c < kColumns; ++c)
        select.append(QStringLiteral("k * %1 AS col_%1").arg(c + 1));
    for (int k = 1; k <= 3; ++k)
        exec(QStringLiteral("INSERT INTO mv (k) VALUES (?)"), {k});
    Recordset rs;
    ASSERT_EQ(3, DBOpenRecordset(rs, QStringLiteral("SELECT ") + select.join(QStringLiteral(", "))
                                         + QStringLiteral(" FROM mv ORDER BY k")));
    std::vector<QString> lower;
    std::vector<QString> upper;
    std::vector<QByteArray> latin;
    for (int c = 0; c < kColumns; ++c) {
        lower.push_back(QStringLiteral("col_%1").arg(c + 1));
        upper.push_back(QStringLiteral("COL_%1").arg(c + 1));
        latin.push_back(QStringLiteral("Col_%1").arg(c + 1).toLatin1());
    }
    for (int k = 1; !rs.eof(); ++k, rs.moveNext()) {
        int wrong = 0;
        for (int c = 0; c < kColumns; ++c) {
            const qlonglong expected = qlonglong(k) * (c + 1);
            wrong += rs.field(lower[size_t(c)]).toLongLong() != expected;
            wrong += rs.field(upper[size_t(c)]).toLongLong() != expected;
            wrong += rs.field(QLatin1StringView(latin[size_t(c)])).toLongLong() != expected;
            wrong += rs.field(QUtf8StringView(latin[size_t(c)])).toLongLong() != expected;
        }
        EXPECT_EQ(0, wrong) << "row " << k;
        EXPECT_THROW(rs.field("col_41"), AppError);
        EXPECT_THROW(rs.field(QStringLiteral("col_")), AppError);
    }
}

TEST_F(RecordsetStorageTest, NamesInAnyFormAndHangulAliases)
{
    exec(QStringLiteral("INSERT INTO mv (k, name) VALUES (1, 'x')"));
    Recordset rs;
    ASSERT_EQ(1, DBOpenRecordset(rs, QStringLiteral("SELECT k AS 번호, name, name AS Name2 FROM mv")));
    EXPECT_EQ(qlonglong(1), rs.field("번호").toLongLong());
    EXPECT_EQ(qlonglong(1), rs.field(QStringLiteral("번호")).toLongLong());
    EXPECT_EQ(QStringLiteral("x"), rs.field(QLatin1StringView("NAME")).toString());
    EXPECT_EQ(QStringLiteral("x"), rs.field(u"name2").toString());
    EXPECT_EQ(1, rs.fieldIndex("Name"));
    EXPECT_EQ(-1, rs.fieldIndex("nam"));
    QString temporary = QStringLiteral("name");
    EXPECT_EQ(QStringLiteral("x"), rs.field(temporary).toString());
    temporary = QStringLiteral("k");  // the same buffer now holds another name
    EXPECT_EQ(-1, rs.fieldIndex(temporary));
    EXPECT_THROW(rs.field(temporary), AppError);
}

}  // namespace
