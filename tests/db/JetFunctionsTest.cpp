/*
 * Checks the text, number and choice functions that SQL statements take over from an earlier
 * engine, as the program's connection answers them. One table of cases runs whole statements and
 * compares value and type; another calls the numeric rule directly, without a database. A third
 * test puts the same texts through both paths, so the SQL function and the C++ rule cannot drift
 * apart on them. The rest covers refused arguments and LEFT used as function and join keyword in
 * one statement.
 */
#include <gtest/gtest.h>

#include "support/DbFixture.h"
#include "core/AppError.h"
#include "db/JetFunctions.h"
#include "db/modMDB_Func.h"

namespace {

using JetFunctionsTest = DbFixture;

// Each expression as a statement of the system writes it, and what the earlier engine answered.
TEST_F(JetFunctionsTest, ExpressionsReadAsTheSystemWritesThem)
{
    struct Case {
        const char* sql;
        QVariant expected;  // an invalid QVariant means null
    };
    // Lengths count characters, not UTF-8 bytes: LEFT('한글이름', 2) gives two syllables. True is -1,
    // and ISNUMERIC(NULL) is 0 where LEFT, LEN and UCASE pass the null on. QString() is a valid
    // variant, so RIGHT('ab', 0) is checked as an empty text, not as null.
    const Case cases[] = {
        {"SELECT LEFT('2011-11-05', 7)", QStringLiteral("2011-11")},
        {"SELECT LEFT('한글이름', 2)", QStringLiteral("한글")},
        {"SELECT LEFT('ab', 5)", QStringLiteral("ab")},
        {"SELECT LEFT(NULL, 2)", QVariant()},
        {"SELECT RIGHT('2024030512', 2)", QStringLiteral("12")},
        {"SELECT RIGHT('가나다', 2)", QStringLiteral("나다")},
        {"SELECT RIGHT('ab', 0)", QString()},
        {"SELECT MID('abcdef', 2, 3)", QStringLiteral("bcd")},
        {"SELECT MID('abcdef', 5)", QStringLiteral("ef")},
        {"SELECT LEN('중기사업소')", qlonglong(5)},
        {"SELECT LEN(12345)", qlonglong(5)},
        {"SELECT LEN(NULL)", QVariant()},
        {"SELECT ISNUMERIC('0012')", qlonglong(-1)},
        {"SELECT ISNUMERIC(' -1,234.5 ')", qlonglong(-1)},
        {"SELECT ISNUMERIC('1E3')", qlonglong(-1)},
        {"SELECT ISNUMERIC('&HFF')", qlonglong(-1)},
        {"SELECT ISNUMERIC('A1')", qlonglong(0)},
        {"SELECT ISNUMERIC('')", qlonglong(0)},
        {"SELECT ISNUMERIC('.')", qlonglong(0)},
        {"SELECT ISNUMERIC(NULL)", qlonglong(0)},
        {"SELECT ISNUMERIC(42)", qlonglong(-1)},
        {"SELECT UCASE('admin한')", QStringLiteral("ADMIN한")},
        {"SELECT LCASE('ADMIN')", QStringLiteral("admin")},
        {"SELECT UCASE(NULL)", QVariant()},
        {"SELECT IIF(1 = 1, 'yes', 'no')", QStringLiteral("yes")},
        {"SELECT IIF(NULL, 'yes', 'no')", QStringLiteral("no")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs;
        ASSERT_EQ(1, DBOpenRecordset(rs, QString::fromUtf8(c.sql)));
        const QVariant actual = rs.field(0);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(actual.isNull()) << actual.toString().toStdString();
        } else {
            // QVariant compares numbers across numeric types, so equality alone would let a double
            // 5 pass for the whole number 5.
            EXPECT_EQ(c.expected.typeId(), actual.typeId());
            EXPECT_EQ(c.expected, actual);
        }
    }
}

// The earlier engine's reading of a text as a number, case by case (codes, typed amounts, exponents).
TEST(IsNumericTextTest, ReadsNumbersAsTheEarlierEngineDid)
{
    struct Case {
        const char* text;
        bool numeric;
    };
    // A comma needs a digit before it: "1,2" counts, ",12" does not. A point may stand at either
    // end but not alone, an exponent (E or D) needs whole digits after it, and "&O18" fails
    // because 8 is no octal digit.
    const Case cases[] = {
        {"0", true},        {"0012", true},  {" 12 ", true}, {"+7", true},   {"-1,234.5", true},   {"1,2", true},
        {",12", false},     {"1.", true},    {".5", true},   {".", false},   {"1.2.3", false},     {"1E3", true},
        {"1e-3", true},     {"2D+4", true},  {"2d4", true},  {"1E", false},  {"E3", false},        {".E3", false},
        {"1.5E3.0", false}, {"1,5e2", true}, {"&HFF", true}, {"&hff", true}, {"&O17", true},       {"&O18", false},
        {"&H", false},      {"A1", false},   {"1A", false},  {"", false},    {"   ", false},       {"12 34", false},
        {"１２", false},    {"1-", false},   {"--1", false}, {"1e+", false}, {"0000000000", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.numeric, JetFunctions::isNumericText(QString::fromUtf8(c.text))) << c.text;
}

// The function inside a statement gives the same answers, also for texts that are plain digits (read
// without conversion) and texts that are not.
TEST_F(JetFunctionsTest, IsNumericInAStatementMatchesTheTextRule)
{
    // "007a" starts like a plain number and "９" is a digit outside ASCII; neither may pass as
    // plain digits.
    const char* const texts[] = {"0012", "12 ", "1E3", "&H1F", "A1", "", "1.5", "９", "007a"};
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        EXPECT_EQ(JetFunctions::isNumericText(value) ? -1 : 0, DBGetValue(QStringLiteral("SELECT ISNUMERIC(?)"), {value}).toInt())
            << text;
    }
}

TEST_F(JetFunctionsTest, NegativeCountIsInvalidCall)
{
    // A count may be zero or exceed the text, but not be negative; MID's positions start at 1, so
    // 0 is refused too.
    EXPECT_THROW(DBGetValue(QStringLiteral("SELECT LEFT('abc', -1)")), AppError);
    EXPECT_THROW(DBGetValue(QStringLiteral("SELECT MID('abc', 0)")), AppError);
}

TEST_F(JetFunctionsTest, MonthFilterAndLeftJoinLiveTogether)
{
    exec(QStringLiteral("CREATE TABLE mv (d TEXT COLLATE NOCASE, k INTEGER)"));
    exec(QStringLiteral("CREATE TABLE kd (k INTEGER, n TEXT)"));
    for (const char* date : {"2011-11-01", "2011-11-30", "2011-12-01", ""})
        exec(QStringLiteral("INSERT INTO mv (d, k) VALUES (?, 1)"), {QString::fromUtf8(date)});
    // Of the four dates, 2011-11-01 and 2011-11-30 shorten to 2011-11, giving 2. The table kd is
    // empty, so the rows survive only because the join is an outer one.
    EXPECT_EQ(qlonglong(2), DBGetValue(QStringLiteral("SELECT COUNT(*) FROM mv AS m LEFT JOIN kd AS k ON m.k = k.k"
                                                      " WHERE 1=1 AND LEFT(m.d, 7) = ?"),
                                       {QStringLiteral("2011-11")})
                                .toLongLong());
    // The null QString must be bound as an empty text: as an SQL NULL, the comparison would match
    // no row instead of the blank date.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("mv"), QStringLiteral("d = ?"), {QString()}));
}

}  // namespace
