// The copy of a product under the next code of the twenty-digit series.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "movements/rules/ProductCopy.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/TransactionWatch.h"
#include "support/builders/ProductBuilder.h"

namespace {

// The text of the last box after a failed copy; FailuresWriteNothing expects it behind the box
// that names the cause.
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

// Gives the tests one source product whose columns hold recognisable values, and whose print mark
// and insert stamp are set apart from the insert. The tests pass its key to CopyProduct, then read
// source and copy back through ProductRepo::byKey or count the product rows to see that a refused
// copy left nothing.
class ProductCopyTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_nUserCode = 7;
        // The current office, 3, differs from the source's 5, so the 5 expected in the copy can
        // only come from the source row.
        g_nOfficeCode = 3;
        ProductRow row;
        row.office_code = 5;
        row.prod_name = QStringLiteral("굴착기 'A'");
        row.prod_stand = QStringLiteral("0.7m3");
        // A code from the ten-digit series: the first copy still gets number 1, not 42.
        row.prod_prodcode = QStringLiteral("0000000041");
        row.prod_buy_date = QStringLiteral("2020-01-15");
        row.prod_price_in = 61000;
        row.prod_price_remainder = 32000;
        row.prod_check_md = QStringLiteral("일당");
        row.prod_check_car = QStringLiteral("차량");
        row.prod_car_repay_remainder = 31000;
        row.prod_car_ppprev_year = 12.5;
        row.prod_car_agency = QStringLiteral("대리점");
        row.prod_bigo = QStringLiteral("첫 줄\r\n둘째 줄");
        source = ProductRepo::insert(row);
        ProductRepo::setPrintMark(source, QStringLiteral("표시"));
        // Moves the source's insert stamp back to 2001 and to employee 2. Otherwise source and
        // copy could be written within the same second and the comparison of their insert times
        // would prove nothing.
        exec(QStringLiteral("UPDATE product SET prod_insemp = 2, prod_insdate = '2001-01-01 00:00:00' WHERE prod_code = ?"),
             {source});
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }
    // Counts the whole table, which holds one row besides the source: a test that adds nothing
    // expects 2.
    qint32 goodsRows() { return DBGetCount(QStringLiteral("product")); }

    qint64 source = 0;
};

// The series runs on its own, whatever ten-digit codes exist: 1, then 2, with 19 leading zeros.
TEST_F(ProductCopyTest, CopiesGetTheNextTwentyDigitCodes)
{
    const qint64 first = CopyProduct(source);
    const qint64 second = CopyProduct(source);
    ASSERT_GT(first, source);
    ASSERT_GT(second, first);
    EXPECT_EQ(QStringLiteral("00000000000000000001"), ProductRepo::byKey(first)->prod_prodcode);
    EXPECT_EQ(QStringLiteral("00000000000000000002"), ProductRepo::byKey(second)->prod_prodcode);
    // A higher twenty-digit code moves the series on: the next copy takes the highest code plus
    // one, ...890 to ...891, and not the free number 3.
    ProductBuilder().goodsCode(QStringLiteral("12345678901234567890")).insert();
    EXPECT_EQ(QStringLiteral("12345678901234567891"), ProductRepo::byKey(CopyProduct(source))->prod_prodcode);
    EXPECT_TRUE(testMessages().records().empty());
}

// The copy keeps every column of its source, its business place included, with a new key, code and
// audit stamps, and no print mark.
TEST_F(ProductCopyTest, CopyKeepsTheSourceButKeyCodeStampsAndPrintMark)
{
    const qint64 key = CopyProduct(source);
    const ProductRow original = *ProductRepo::byKey(source);
    const ProductRow copy = *ProductRepo::byKey(key);
    EXPECT_EQ(5, copy.office_code);
    EXPECT_EQ(original.prod_name, copy.prod_name);
    EXPECT_EQ(original.prod_stand, copy.prod_stand);
    EXPECT_EQ(original.prod_buy_date, copy.prod_buy_date);
    EXPECT_EQ(original.prod_price_in, copy.prod_price_in);
    EXPECT_EQ(original.prod_price_remainder, copy.prod_price_remainder);
    EXPECT_EQ(original.prod_check_md, copy.prod_check_md);
    EXPECT_EQ(original.prod_check_one, copy.prod_check_one);
    EXPECT_EQ(original.prod_check_car, copy.prod_check_car);
    EXPECT_EQ(original.prod_car_repay_remainder, copy.prod_car_repay_remainder);
    EXPECT_EQ(original.prod_car_ppprev_year, copy.prod_car_ppprev_year);
    EXPECT_EQ(original.prod_car_agency, copy.prod_car_agency);
    EXPECT_EQ(original.prod_bigo, copy.prod_bigo);
    EXPECT_EQ(QStringLiteral("표시"), original.prod_check_print);
    // The source does carry a mark, as the line above checks, so the empty value here means the
    // copy dropped it.
    EXPECT_EQ(QString(), copy.prod_check_print);
    EXPECT_EQ(7, copy.audit.insEmp);
    EXPECT_EQ(7, copy.audit.editEmp);
    EXPECT_NE(original.audit.insDate, copy.audit.insDate);
    // Nineteen characters is the length of a full date and time such as 2001-01-01 00:00:00.
    EXPECT_EQ(19, copy.audit.insDate.size());
}

TEST_F(ProductCopyTest, MissingSourceGivesMinusOneSilently)
{
    // No product has this key, since the source is the newest row when the copy is asked for.
    EXPECT_EQ(-1, CopyProduct(source + 100));
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(2, goodsRows());
}

// An exhausted series and a refused insert write nothing and say so, never while holding the lock.
TEST_F(ProductCopyTest, FailuresWriteNothing)
{
    // Created before the first copy, so that the boxes of both failures below are watched.
    TransactionWatch watch;
    // Twenty nines are the end of the series: one more would need twenty-one digits.
    ProductBuilder().goodsCode(QStringLiteral("99999999999999999999")).insert();
    EXPECT_EQ(-1, CopyProduct(source));
    EXPECT_EQ(QStringList({QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(product.prod_prodcode)"),
                           kSaveFailed}),
              testMessages().boxTexts());
    // The row present from the start, the source and the product with the nines; no copy.
    EXPECT_EQ(3, goodsRows());

    // Without the nines the series has a next code again, so the second attempt gets as far as the
    // insert, which the trigger then refuses.
    exec(QStringLiteral("DELETE FROM product WHERE prod_prodcode = '99999999999999999999'"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    testMessages().clear();
    EXPECT_EQ(-1, CopyProduct(source));
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error ")));
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    EXPECT_EQ(2, goodsRows());
    EXPECT_EQ(QStringList(), watch.shownInsideTransaction());
}

}  // namespace
