// The program's sums of values read from rows (db/EngineTotal.h) against the engine's own TOTAL() of the
// same values in the same order, bit for bit: texts as the engine reads them as numbers, blanks, nulls,
// reals whose sum depends on how it is added, and whole numbers past 2^53 and past 64 bits.
#include <gtest/gtest.h>

#include <QVariant>
#include <cstring>
#include <vector>

#include "db/DBTransaction.h"
#include "db/EngineTotal.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"

namespace {

class EngineTotalTest : public DbFixture {};

QVariant text(const char* t)
{
    return QVariant(QString::fromUtf8(t));
}

TEST_F(EngineTotalTest, SumsAsTheEnginesTotal)
{
    const QVariant null;
    const struct {
        const char* name;
        std::vector<QVariant> values;
    } cases[] = {
        {"texts by their leading number", {text("1,000"), text("12abc"), text("abc"), text("-3.5e1x")}},
        {"whole-number texts", {text("12"), text(" 7 "), text("-0"), text("+5")}},
        {"whole-number texts past 2^53", {text("9007199254740993"), text("-9007199254740992")}},
        {"a whole-number text past 64 bits", {text("99999999999999999999"), qint64(1)}},
        {"blanks", {text(""), text(" "), qint64(3)}},
        {"a blob", {QVariant(QByteArray("12")), qint64(1)}},
        {"nulls only", {null, null}},
        {"nulls among numbers", {qint64(1), null, 2.5, null}},
        {"nothing", {}},
        {"tenths", {0.1, 0.2, 0.3}},
        {"ten tenths", std::vector<QVariant>(10, QVariant(0.1))},
        {"a small value between large ones", {1e16, 1.0, -1e16}},
        {"cancelling thirds", {1.0 / 3, 2.0 / 3, -1.0 / 3, 1e-17}},
        {"beyond the largest number", {1e308, 1e308, -1e308}},
        {"a negative zero", {-0.0}},
        {"whole numbers past 2^53", {qint64(9007199254740993), qint64(1), qint64(-9007199254740992)}},
        {"whole numbers past 64 bits", {qint64(9223372036854775807), qint64(1), qint64(-2)}},
        {"the smallest whole number less one", {qint64(-9223372036854775807LL - 1), qint64(-1), qint64(5)}},
        {"a real after whole numbers past 2^53", {qint64(9007199254740993), 0.5, qint64(9007199254740993)}},
    };
    // A column of no type keeps each value as given; a column of the ledger's type turns a text that reads
    // as a number into that number as it is written.
    exec(QStringLiteral("CREATE TABLE plain (k INTEGER PRIMARY KEY, g INTEGER, v)"));
    exec(QStringLiteral("CREATE TABLE typed (k INTEGER PRIMARY KEY, g INTEGER, v DOUBLE)"));
    DBTransaction transaction;
    for (size_t g = 0; g < std::size(cases); ++g) {
        for (const QVariant& v : cases[g].values) {
            exec(QStringLiteral("INSERT INTO plain (g, v) VALUES (?, ?)"), {qint64(g), v});
            exec(QStringLiteral("INSERT INTO typed (g, v) VALUES (?, ?)"), {qint64(g), v});
        }
    }
    transaction.commit();
    for (const char* table : {"plain", "typed"}) {
        for (size_t g = 0; g < std::size(cases); ++g) {
            SCOPED_TRACE(std::string(table) + ": " + cases[g].name);
            EngineTotal ours;
            DBQueryRows(QStringLiteral("SELECT v FROM %1 WHERE g = ? ORDER BY k").arg(QString::fromLatin1(table)), {qint64(g)},
                        [&ours](const QueryRow& row) { ours.add(EngineNumber::of(row, 0)); });
            // The table has no index but its key: the engine adds its rows in the order of the key.
            const double engine =
                DBGetValue(QStringLiteral("SELECT TOTAL(v) FROM %1 WHERE g = ?").arg(QString::fromLatin1(table)), {qint64(g)})
                    .toDouble();
            const double sum = ours.value();
            EXPECT_EQ(0, std::memcmp(&engine, &sum, sizeof sum)) << "engine " << engine << ", ours " << sum;
        }
    }
}

// The engine's reading of single values, as a sum of one shows it: a text wholly a whole number is that
// whole number, any other text its leading number.
TEST_F(EngineTotalTest, TextsCountByTheirNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1,000", 1}, {"12abc", 12}, {"", 0}, {"abc", 0}, {" 12 ", 12}, {"1e3", 1000}, {"-2.5", -2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EngineTotal total;
        DBQueryRows(QStringLiteral("SELECT ?"), {text(c.text)},
                    [&total](const QueryRow& row) { total.add(EngineNumber::of(row, 0)); });
        EXPECT_EQ(c.value, total.value());
    }
}

}  // namespace
