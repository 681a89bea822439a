// The delete of a movement list: refused by the row's kind and for the built-in row, asked, and ended
// at the first failure with its messages; only the movement row goes, its log rows stay.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/MovementDelete.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using namespace MovementKind;

const QString kAppTitle = QStringLiteral("장비자재관리");
const QString kQuestion = QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?");
const QString kStockKinds = QStringLiteral("입고, 출고가 아닌 자료는 삭제할 수 없습니다.");

// Both lists are built at start-up in the order they are defined, so kStockKinds has to stay above
// the list that takes its text.
const MovementDelete::ListKinds kStockList{{kIn, kOut}, kStockKinds, QStringLiteral("FrmProdMove_Admin")};
const MovementDelete::ListKinds kTradeList{
    {kPurchase, kSale}, QStringLiteral("매입, 매출이 아닌 자료는 삭제할 수 없습니다."), QStringLiteral("FrmProdBS_Admin")};

// Gives each test one goods row for its movements to refer to, and a known application title to
// compare the message boxes with.
class MovementDeleteTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = kAppTitle;
        product = ProductBuilder().insert();
    }
    void TearDown() override
    {
        // The title is a global that outlives the fixture, so it is reset here and does not carry
        // over into the next test.
        AppState::reset();
        DbFixture::TearDown();
    }
    bool exists(qint64 code) { return MovementRepo::byKey(code).has_value(); }

    qint64 product = 0;
};

// Every case must return false with exactly one box, the refusal itself. A question shown before
// or after it would lengthen the list of texts and fail the comparison, which is why no answer is
// scripted.
TEST_F(MovementDeleteTest, RefusedBeforeTheQuestion)
{
    const qint64 purchase = MovementBuilder(product).kind(kPurchase).insert();
    struct Case {
        const char* name;
        QString rowKind;
        qint64 code;
        // A reference, so the table must point at lists that outlive it, as the two constants
        // above do.
        const MovementDelete::ListKinds& list;
        QString message;
        MsgIcon icon;
    };
    // Each case leaves one reason to refuse. The third passes kIn with the code of a stored
    // purchase: the trade list would accept the stored kind, so the refusal has to come from the
    // kind passed in. The fourth passes a kind the stock list accepts, which leaves code 1 as the
    // only cause.
    const Case cases[] = {
        {"empty list", QString(), 0, kStockList, kStockKinds, MsgIcon::None},
        {"a purchase in the stock list", kPurchase, purchase, kStockList, kStockKinds, MsgIcon::None},
        {"a stock-in in the purchase list", kIn, purchase, kTradeList, kTradeList.otherKindText, MsgIcon::None},
        {"the built-in row", kIn, 1, kStockList,
         QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."), MsgIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the boxes of the case before, so that the comparison with a single text holds for
        // this call alone.
        testMessages().clear();
        EXPECT_FALSE(MovementDelete::RecDelete(c.rowKind, c.code, c.list));
        ASSERT_EQ(QStringList({c.message}), testMessages().boxTexts());
        EXPECT_EQ(c.icon, testMessages().lastBox().icon);
        EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
    }
    EXPECT_TRUE(exists(purchase));
    EXPECT_TRUE(exists(1));
}

// No keeps the row; Yes deletes the movement and leaves its log rows.
TEST_F(MovementDeleteTest, AskedThenDeleted)
{
    MovementRow row = MovementBuilder(product).kind(kIn).to(10, 20).row();
    // Saved through SaveMovement because that write also adds the log row, under this fee start
    // date; it also fills in row.pmove_code, which the deletes below use.
    row.pmove_date_access = QStringLiteral("2024-03-01");
    ASSERT_TRUE(SaveMovement(row, UpdateModeNew).saved);

    testMessages().answer(vbNo);
    EXPECT_FALSE(MovementDelete::RecDelete(kIn, row.pmove_code, kStockList));
    const ScriptedMessageService::Record question = testMessages().lastBox();
    EXPECT_EQ(kQuestion, question.text);
    EXPECT_EQ(QStringLiteral("삭제"), question.title);
    EXPECT_EQ(vbYes, question.defaultAnswer);
    EXPECT_TRUE(exists(row.pmove_code));

    testMessages().clear();
    testMessages().answer(vbYes);
    EXPECT_TRUE(MovementDelete::RecDelete(kIn, row.pmove_code, kStockList));
    // The question is the only box: a delete that succeeds reports nothing further.
    EXPECT_EQ(QStringList({kQuestion}), testMessages().boxTexts());
    EXPECT_FALSE(exists(row.pmove_code));
    // One save under one date made one log row, and it is still counted after its movement is
    // gone.
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {row.pmove_code}));

    const qint64 sale = MovementBuilder(product).kind(kSale).from(10, 20).to(1, 1).insert();
    testMessages().answer(vbYes);
    EXPECT_TRUE(MovementDelete::RecDelete(kSale, sale, kTradeList));
    EXPECT_FALSE(exists(sale));
}

// A row another PC deleted meanwhile, and a delete the database refuses: the warning with the code, and
// nothing after it.
TEST_F(MovementDeleteTest, FailureStopsTheDelete)
{
    const qint64 gone = MovementBuilder(product).kind(kOut).from(10, 20).to(1, 1).insert();
    // Leaves a code that passes the checks on kind and built-in row, so the question is still
    // asked and the failure comes from the delete itself.
    ASSERT_EQ(1, MovementRepo::remove(gone));
    testMessages().answer(vbYes);
    EXPECT_FALSE(MovementDelete::RecDelete(kOut, gone, kStockList));
    // Deleting a row that does not exist is no SQL error, so no "Error" box stands between the
    // question and the warning.
    EXPECT_EQ(QStringList({kQuestion, QStringLiteral("코드[") + QString::number(gone)
                                          + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다.")}),
              testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);

    const qint64 kept = MovementBuilder(product).kind(kIn).insert();
    // Created only now, since the trigger would also have refused the removal that sets up the
    // first half. RAISE(ABORT) makes the DELETE statement fail with the given text.
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON product_move BEGIN SELECT RAISE(ABORT, 'delete refused'); END"));
    testMessages().clear();
    testMessages().answer(vbYes);
    EXPECT_FALSE(MovementDelete::RecDelete(kIn, kept, kStockList));
    const QStringList boxes = testMessages().boxTexts();
    // Three boxes in order: question, database error, warning with the code. The size is asserted
    // first because at(1) and at(2) need those entries to exist.
    ASSERT_EQ(3, boxes.size());
    EXPECT_TRUE(boxes.at(1).startsWith(QStringLiteral("Error "))) << boxes.at(1).toStdString();
    EXPECT_TRUE(boxes.at(1).contains(QStringLiteral("delete refused")));
    EXPECT_EQ(QStringLiteral("코드[") + QString::number(kept) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."),
              boxes.at(2));
    EXPECT_TRUE(exists(kept));
}

}  // namespace
