// The goods table's declaration and repository: the built-in row, the defaults of a new record, the
// uniqueness of the visible goods code.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/modDBMS_comn.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "support/DbFixture.h"
#include "support/StatementRecorder.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ProductBuilder.h"

namespace {

class ProductRepoTest : public DbFixture {
protected:
    /// Inserts a row with a goods code; the failure's number, or 0 when it was written.
    long insertCode(const QString& code)
    {
        try {
            ProductRow row;
            row.prod_prodcode = code;
            ProductRepo::insert(row);
            return 0;
        } catch (const AppError& error) {
            return error.number();
        }
    }
};

TEST_F(ProductRepoTest, BuiltInRowStandsForNoGoods)
{
    const std::optional<ProductRow> none = ProductRepo::byKey(1);
    ASSERT_TRUE(none);
    EXPECT_EQ(QStringLiteral("없음"), none->prod_name);
    EXPECT_EQ(QString(), none->prod_prodcode);
    EXPECT_EQ(QString(), none->prod_check_one) << "no goods is no unit of unique equipment";
    EXPECT_EQ(1, none->office_code);
}

// A new record left at its defaults, whether written by the repository or by a statement that names
// only some columns, stores the same values.
TEST_F(ProductRepoTest, NewRecordDefaults)
{
    ProductRow fresh;
    fresh.prod_name = QStringLiteral("비계");
    const qint64 viaRepository = ProductRepo::insert(fresh);
    exec(QStringLiteral("INSERT INTO product (prod_name) VALUES ('비계')"));
    const qint64 viaStatement = DBGetIdentity();

    for (const qint64 key : {viaRepository, viaStatement}) {
        SCOPED_TRACE(key);
        const std::optional<ProductRow> row = ProductRepo::byKey(key);
        ASSERT_TRUE(row);
        EXPECT_EQ(QStringLiteral("월당"), row->prod_check_md);
        EXPECT_EQ(QStringLiteral("고유장비"), row->prod_check_one);
        EXPECT_EQ(QStringLiteral("무"), row->prod_car_check_trouble);
        EXPECT_EQ(QString(), row->prod_check_car);
        EXPECT_EQ(QString(), row->prod_check_print);
        EXPECT_EQ(0.0, row->prod_price_in);
        EXPECT_EQ(0.0, row->prod_car_ppprev_year);
    }
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product"), QStringLiteral("prod_check_print IS NULL OR prod_price_day IS NULL")));
}

TEST_F(ProductRepoTest, EveryColumnIsWrittenAndReadBack)
{
    ProductRow row;
    row.prod_classname = QStringLiteral("측량기");
    row.prod_prodcode = QStringLiteral("0000000041");
    row.prod_buy_date = QStringLiteral("2011-11-30");
    row.prod_price_in = 1500000.5;
    row.prod_car_agency = QStringLiteral("대리점 \"갑\"");
    const qint64 key = ProductRepo::insert(row);
    const std::optional<ProductRow> read = ProductRepo::byKey(key);
    ASSERT_TRUE(read);
    EXPECT_EQ(row.prod_classname, read->prod_classname);
    EXPECT_EQ(row.prod_prodcode, read->prod_prodcode);
    EXPECT_EQ(row.prod_buy_date, read->prod_buy_date);
    EXPECT_EQ(row.prod_price_in, read->prod_price_in);
    EXPECT_EQ(row.prod_car_agency, read->prod_car_agency);
}

// Only the goods list's own statement sets the print mark: an insert never writes it and a save of the
// record keeps it, whatever the row struct holds.
TEST_F(ProductRepoTest, PrintMarkIsWrittenByItsOwnStatementOnly)
{
    ProductRow row;
    row.prod_check_print = QStringLiteral("표시");
    const qint64 key = ProductRepo::insert(row);
    EXPECT_EQ(QString(), ProductRepo::byKey(key)->prod_check_print);

    EXPECT_EQ(1, ProductRepo::setPrintMark(key, QStringLiteral("표시")));
    ProductRow edited = *ProductRepo::byKey(key);
    edited.prod_check_print = QString();
    edited.prod_name = QStringLiteral("바뀐 이름");
    EXPECT_EQ(1, ProductRepo::update(edited));
    const std::optional<ProductRow> read = ProductRepo::byKey(key);
    EXPECT_EQ(QStringLiteral("표시"), read->prod_check_print);
    EXPECT_EQ(QStringLiteral("바뀐 이름"), read->prod_name);
    EXPECT_EQ(0, ProductRepo::setPrintMark(key + 1, QStringLiteral("표시")));
}

// The goods code is unique over the table, letter case not significant, where it is not empty.
TEST_F(ProductRepoTest, GoodsCodeIsUniqueWhenNotEmpty)
{
    ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    struct Case {
        const char* code;
        long result;
    };
    const Case cases[] = {{"A-7", DBError::kIntegrity}, {"a-7", DBError::kIntegrity}, {"A-8", 0}, {"", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, insertCode(QString::fromUtf8(c.code)));
    }
}

// Every table and column that the delete checks of goods, sites, clients and users count exists in a new
// database (a missing one would make every such deletion fail), and a row naming the key is found.
TEST_F(ProductRepoTest, ColumnsTheDeleteChecksCountExist)
{
    struct Case {
        const char* table;
        const char* column;
        bool text;
    };
    const Case cases[] = {
        {"bill_detail", "preal_code", false},
        {"house", "prod_code", false},
        {"product", "prod_prodcode", true},
        {"product_info", "prod_code", false},
        {"product_log", "prod_code", false},
        {"product_log", "prod_prodcode", true},
        {"product_move", "prod_code", false},
        {"repair", "preal_code", false},
        {"house", "house_out_site_code", false},
        {"house", "house_in_client_code", false},
        {"house", "house_insemp", false},
        {"bill_detail", "billd_editemp", false},
        {"product_log", "prod_insemp", false},
        {"product_move_log", "pmove_out_client", false},
        {"product_move_log", "pmove_in_site", false},
        {"product_move_log", "pmove_editemp", false},
        {"repair", "client_code", false},
        {"repair", "repair_insemp", false},
    };
    int logRows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        const QVariant key = c.text ? QVariant(QStringLiteral("4242")) : QVariant(4242);
        EXPECT_FALSE(CheckInUse(table, column, key, c.text, QStringLiteral("물품"), false));
        if (table == QLatin1String("product_move_log"))  // log rows are told apart by their movement key
            exec(QStringLiteral("INSERT INTO product_move_log (pmove_code, ") + column + QStringLiteral(") VALUES (?, ?)"),
                 {++logRows, key});
        else
            exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + column + QStringLiteral(") VALUES (?)"), {key});
        EXPECT_TRUE(CheckInUse(table, column, key, c.text, QStringLiteral("물품"), false));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace

// The next code of a series is a seek, also for the twenty-digit copy series among the ten-digit goods
// codes: the draw names the code's length, and an index on the length and the code serves it.
TEST_F(ProductRepoTest, CodeSeriesDrawsAreServedByAnIndex)
{
    for (qint16 length : {qint16(10), qint16(20)}) {
        SCOPED_TRACE(length);
        const NewCodeSeries series = ProductRepo::codeSeries(length);
        QStringList statements;
        {
            StatementRecorder recorder;
            DBGetNewCode(series.table, series.column, series.totalLength, series.prefix, series.extraCondition,
                         series.extraValues);
            statements = recorder.statements;
        }
        ASSERT_EQ(1, statements.size());
        Recordset rs;
        ASSERT_GT(DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statements.first()), 0);
        for (; !rs.eof(); rs.moveNext()) {
            const QString detail = rs.field("detail").toString();
            // The length is the index's first term: the walk stays within codes of the series' length.
            EXPECT_TRUE(detail.startsWith(QLatin1String("SEARCH product USING"))) << detail.toStdString();
            EXPECT_TRUE(detail.contains(QLatin1String("(<expr>=?"))) << detail.toStdString();
        }
    }
}
