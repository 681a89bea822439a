// The goods picker and the goods lookup of the entry windows: what the picker lists, whom a choice is
// handed to and with what, and the lookup rule for no, one and several matches.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "GoodsWindowFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "goods/windows/FrmProduct_Search.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "goods/windows/GoodsLookup.h"
#include "support/ScriptedMessageService.h"
#include "support/StampedKeys.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"

namespace {

// Gives each test three goods of the user's business place and one of another. Tests either
// prepare a picker by hand through picker(), or, in the lookup class built on this one, let
// GoodsLookup decide whether a picker shows at all. A recording caller collects what is handed
// back, so a test compares the calls as text.
class GoodsPickerTest : public GoodsWindowTest {
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        pipe = ProductBuilder()
                   .name(QStringLiteral("비계 파이프"))
                   .stand(QStringLiteral("48.6"))
                   .className(QStringLiteral("자 재"))
                   .goodsCode(QStringLiteral("0000000001"))
                   .office(kOffice)
                   .insert();
        // Its name doesn't contain 비계; only its short name does. A search for 비계 that returns this
        // row has therefore looked at the short name.
        clamp = ProductBuilder()
                    .name(QStringLiteral("클램프"))
                    .alias(QStringLiteral("비계 연결"))
                    .stand(QStringLiteral("고정형"))
                    .className(QStringLiteral("자 재"))
                    .office(kOffice)
                    .insert();
        // The goods code is the only place where "tr-" can match, and it is written in capitals,
        // so it shows that case is ignored.
        truck = ProductBuilder()
                    .name(QStringLiteral("트럭"))
                    .stand(QStringLiteral("1톤"))
                    .className(QStringLiteral("경차량"))
                    .goodsCode(QStringLiteral("TR-9"))
                    .office(kOffice)
                    .insert();
        // Matches 비계 and 발판 but belongs to another business place, so the picker must never list
        // it. Its class does appear in the picker's class list.
        ProductBuilder().name(QStringLiteral("비계 발판")).className(QStringLiteral("본사자재")).office(kOffice + 1).insert();
    }

    /// The picker as a caller prepares it, not shown.
    std::unique_ptr<FrmProduct_Search> picker(QWidget* caller, const QString& text)
    {
        auto window = std::make_unique<FrmProduct_Search>();
        window->SetFormMode(caller, text, 11, 12, 13, 14);
        window->Refresh_Sheet();
        return window;
    }

    qint64 pipe = 0;
    qint64 clamp = 0;
    qint64 truck = 0;
};

// Name, short name or goods code, of the user's business place only, in key order; the built-in row
// never.
TEST_F(GoodsPickerTest, ListsMatchesOfTheBusinessPlace)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    // 비계 finds the pipe by name and the clamp by short name. An empty text lists all three goods
    // of the place. 발판 exists only in the other place and so gives the same empty result as a text
    // that occurs nowhere.
    const Case cases[] = {
        {"비계", {QStringLiteral("비계 파이프"), QStringLiteral("클램프")}},
        {"tr-", {QStringLiteral("트럭")}},
        {"", {QStringLiteral("비계 파이프"), QStringLiteral("클램프"), QStringLiteral("트럭")}},
        {"발판", {}},
        {"없음", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<FrmProduct_Search> window = picker(nullptr, QString::fromUtf8(c.text));
        EXPECT_EQ(c.names, column(window->spList(), 3));
    }
    EXPECT_TRUE(testMessages().records().empty()) << "a hidden picker says nothing";
}

TEST_F(GoodsPickerTest, GridAndClassList)
{
    std::unique_ptr<FrmProduct_Search> window = picker(nullptr, QStringLiteral("트럭"));
    EXPECT_EQ(QStringLiteral("물품검색"), window->windowTitle());
    const SpreadGrid& grid = window->spList();
    ASSERT_EQ(13, grid.MaxCols());
    ASSERT_EQ(1, grid.MaxRows());
    EXPECT_EQ(QStringList({QString::number(truck), QStringLiteral("TR-9"), QStringLiteral("트럭"), QStringLiteral("1톤")}),
              QStringList({grid.sheet().text(1, 1), grid.sheet().text(2, 1), grid.sheet().text(3, 1), grid.sheet().text(4, 1)}));
    EXPECT_EQ(QStringLiteral("고유장비"), grid.sheet().text(13, 1));
    EXPECT_EQ(QStringLiteral("물품CORD"), grid.sheet().text(2, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("반출현장"), grid.sheet().text(7, Spread::kHeader));
    // The header has two rows: kHeader is the upper one and kHeader + 1 the one below it.
    EXPECT_EQ(QStringLiteral("등급"), grid.sheet().text(8, Spread::kHeader + 1));
    // Hidden are column 1 with the key and columns 7 to 12. The view counts from 0, hence c - 1,
    // and the column number is printed if a check fails.
    for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(c == 1 || (c >= 7 && c <= 12), grid.isColumnHidden(c - 1)) << c;

    auto* classes = window->findChild<QComboBox*>(QStringLiteral("cmbCheck"));
    QStringList items;
    for (int i = 0; i < classes->count(); ++i)
        items << classes->itemText(i);
    // 본사자재 comes from the other business place, whose goods the picker doesn't list. The class
    // list thus reaches further than the rows.
    EXPECT_EQ(
        QStringList({QStringLiteral("모두보기"), QStringLiteral("경차량"), QStringLiteral("본사자재"), QStringLiteral("자 재")}),
        items)
        << "the classes of every business place";
    EXPECT_EQ(0, classes->currentIndex());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("btnRecAdd"))) << "the picker has no edit buttons";
    // The four codes passed in SetFormMode come back unchanged and in the same order.
    EXPECT_EQ((std::array<qint64, 4>{11, 12, 13, 14}), window->locationCodes());
}

// One calling window and what it should receive. If answered is false, the caller gets no call at
// all and withStand has no effect. If withStand is false, the call is made with an empty last
// value.
struct AnswerCase {
    const char* name;
    const char* caller;
    bool answered;
    bool withStand;
};

class GoodsPickerAnswers : public GoodsPickerTest, public testing::WithParamInterface<AnswerCase> {};

// The picker decides by the caller's name whether it answers and whether the specification goes
// along.
TEST_P(GoodsPickerAnswers, ChoiceByCallerAndPickerClosesInEveryCase)
{
    const AnswerCase& c = GetParam();
    GoodsCaller caller(QString::fromLatin1(c.caller));
    std::unique_ptr<FrmProduct_Search> window = picker(&caller, QStringLiteral("비계"));
    window->show();
    // The rows come in key order, so row 2 is the clamp. ChoiceValue(-1) then takes the active
    // row, while a positive number names the row itself.
    window->spList().SetActiveCell(3, 2);
    window->ChoiceValue(-1);
    QStringList expected;
    if (c.answered)
        expected << QStringLiteral("InputData(FrmProduct_Search,%1,클램프,%2)")
                        .arg(clamp)
                        .arg(c.withStand ? QStringLiteral("고정형") : QString());
    EXPECT_EQ(expected, caller.calls);
    // The picker also closes for a caller it doesn't know, so that it never stays open without
    // effect.
    EXPECT_FALSE(window->isVisible());
}

// The voucher caller is written in small letters here and in mixed case in the F5 test below. Both
// get the full answer, so the case of the name must not matter. The last entry is a window the
// picker has no answer for.
INSTANTIATE_TEST_SUITE_P(Callers, GoodsPickerAnswers,
                         testing::Values(AnswerCase{"StockEntry", "FrmProdMove_Sub", true, true},
                                         AnswerCase{"VoucherItem", "frmbill_sub_sub", true, true},
                                         AnswerCase{"PurchaseSale", "FrmProdBS_Sub", true, true},
                                         AnswerCase{"Repair", "FrmRepair_Sub", true, false},
                                         AnswerCase{"CostRecord", "FrmProdInfo_Sub", true, false},
                                         AnswerCase{"CostList", "FrmProdInfo_Admin", true, false},
                                         AnswerCase{"Other", "FrmSite_Sub", false, false}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(GoodsPickerTest, ChoiceOnEmptyGridHandsCodeZeroAndCloseHandsNothing)
{
    GoodsCaller caller(QStringLiteral("FrmProdMove_Sub"));
    std::unique_ptr<FrmProduct_Search> window = picker(&caller, QStringLiteral("없는물품"));
    window->show();
    window->ChoiceValue(-1);
    // With no row to take, a choice still makes the call, with key 0 and empty texts. A caller
    // therefore has to be ready for 0, whereas closing the picker makes no call.
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmProduct_Search,0,,)")}, caller.calls);
    EXPECT_FALSE(window->isVisible());

    caller.calls.clear();
    // Assigning the new picker destroys the first one. The recorded calls were cleared before, so
    // anything found later comes from the close button.
    window = picker(&caller, QStringLiteral("비계"));
    window->show();
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(GoodsPickerTest, F5SearchesAgainAndEnterInTheGridChooses)
{
    GoodsCaller caller(QStringLiteral("FrmBill_Sub_Sub"));
    std::unique_ptr<FrmProduct_Search> window = picker(&caller, QStringLiteral("비계"));
    // The window has to be active, because the test later asks the application which widget has
    // the focus.
    activate(*window);
    auto* input = window->findChild<QLineEdit*>(QStringLiteral("txtinput"));
    input->setFocus();
    input->setText(QStringLiteral("트"));
    QTest::keyClick(input, Qt::Key_Return);
    // The text would now find only the truck. The two rows from the first search are still there,
    // so Enter has run no query.
    EXPECT_EQ(2, window->rowCount()) << "Enter in the search box runs nothing";
    QTest::keyClick(input, Qt::Key_F5);
    EXPECT_EQ(QStringList{QStringLiteral("트럭")}, column(window->spList(), 3));
    input->setText(QStringLiteral("없는물품"));
    // Sent to whatever has the focus now, since the search before may have moved it away from the
    // text box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // Unlike the hidden picker, a visible one reports an empty result.
    EXPECT_EQ(QStringList{QStringLiteral("검색된 결과가 없습니다.")}, testMessages().floatTexts());
    input->setText(QStringLiteral("클램"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // Enter chooses only from the grid, so the focus moves there. 클램 has left the clamp as the
    // single row.
    window->spList().setFocus();
    QTest::keyClick(&window->spList(), Qt::Key_Return);
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmProduct_Search,%1,클램프,고정형)").arg(clamp)}, caller.calls);
    EXPECT_FALSE(window->isVisible());
}

// Adds an entry window as the caller of the lookup. Its name is one that gets the specification as
// well, so every answer below carries all three values.
class GoodsLookupTest : public GoodsPickerTest {
protected:
    GoodsCaller entry{QStringLiteral("FrmProdMove_Sub")};
};

TEST_F(GoodsLookupTest, OneMatchIsTakenWithoutShowingThePicker)
{
    // 파이프 occurs in one name only. No driver is queued, because no dialog is expected to open.
    EXPECT_EQ(LookupOutcome::TakenAtOnce, GoodsLookup::Run(entry, QStringLiteral("파이프")));
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmProduct_Search,%1,비계 파이프,48.6)").arg(pipe)}, entry.calls);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(GoodsLookupTest, SeveralMatchesShowThePickerModally)
{
    // Filled inside the driver and checked after the lookup returns, to show that the picker
    // opened with the text typed in the entry window.
    QString shownWith;
    DialogService::pushDriver([&](QDialog& d) {
        auto& picker = static_cast<FrmProduct_Search&>(d);
        shownWith = picker.findChild<QLineEdit*>(QStringLiteral("txtinput"))->text();
        EXPECT_EQ(2, picker.rowCount());
        // Chooses row 2 by number, without moving the active row. In key order that is the clamp.
        picker.ChoiceValue(2);
    });
    EXPECT_EQ(LookupOutcome::Shown, GoodsLookup::Run(entry, QStringLiteral("비계")));
    EXPECT_EQ(QStringLiteral("비계"), shownWith);
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmProduct_Search,%1,클램프,고정형)").arg(clamp)}, entry.calls);

    entry.calls.clear();
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    // The outcome is the same as after a choice. Shown tells only that the picker was open, so a
    // caller learns from InputData whether anything was chosen.
    EXPECT_EQ(LookupOutcome::Shown, GoodsLookup::Run(entry, QStringLiteral("비계")));
    EXPECT_TRUE(entry.calls.isEmpty()) << "닫기 leaves the box as it was";
}

TEST_F(GoodsLookupTest, NoMatchShowsTheCallersMessage)
{
    // Goods of that name do exist, but in another business place, and for the lookup that counts
    // as no match.
    EXPECT_EQ(LookupOutcome::NotFound, GoodsLookup::Run(entry, QStringLiteral("발판")));
    const ScriptedMessageService::Record box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("검색된 물품이 존재하지 않습니다."), box.text);
    EXPECT_EQ(MsgButtons::Ok, box.buttons);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_TRUE(testMessages().floatTexts().isEmpty()) << "the hidden picker says nothing";
    EXPECT_TRUE(entry.calls.isEmpty());
}

// An entry window that offers to register new goods: No ends the lookup; Yes opens the edit dialog
// with the typed name, whose save hands the new goods to the entry window.
TEST_F(GoodsLookupTest, NoMatchOfferedToRegisterNewGoods)
{
    // Each answer is set before the lookup that asks for it, as the lookup returns only once the
    // question is settled.
    testMessages().answer(vbNo);
    EXPECT_EQ(LookupOutcome::NotFound, GoodsLookup::Run(entry, QStringLiteral("발판"), GoodsLookup::WhenNotFound::OfferToCreate));
    EXPECT_EQ(QStringLiteral("검색된 물품이 존재하지 않습니다.\r\n새로 등록하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);

    testMessages().answer(vbYes);
    DialogService::pushDriver([](QDialog& d) {
        auto& edit = static_cast<FrmProduct_Sub&>(d);
        EXPECT_EQ(QStringLiteral("물품 관리 - 『신규등록』"), edit.windowTitle());
        auto* name = edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::Name));
        EXPECT_EQ(QStringLiteral("발판"), name->Text());
        // Only the specification is typed here; the name came with the lookup. Both must appear in
        // the call to the entry window.
        edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::Stand))->setText(QStringLiteral("강재"));
        edit.Save();
    });
    // The outcome says that the user took up the offer. The new goods themselves arrive through
    // InputData.
    EXPECT_EQ(LookupOutcome::CreateOffered,
              GoodsLookup::Run(entry, QStringLiteral("발판"), GoodsLookup::WhenNotFound::OfferToCreate));
    ASSERT_EQ(1, entry.calls.size());
    // The goods just saved have the highest key, which is how the test learns it.
    const qint64 key = DBGetValue(QStringLiteral("SELECT MAX(prod_code) FROM product")).toLongLong();
    // The first value names the sender. Here it is the edit dialog and not the picker, so an entry
    // window can be handed goods by either of them.
    EXPECT_EQ(QStringLiteral("InputData(FrmProduct_Sub,%1,발판,강재)").arg(key), entry.calls.first());
    // Saved under the user's business place, so the next lookup of that name can find them.
    EXPECT_EQ(kOffice, ProductRepo::byKey(key)->office_code);
}

// The picker opens after Enter in a goods box while the clerk goes on typing the quantity: an Enter typed
// before it showed, or typed on right after it showed, chooses nothing; one pressed after a pause takes
// the first row.
TEST_F(GoodsLookupTest, ThePickerTakesOnlyKeysPressedAfterTheClerkPaused)
{
    // The helper runs the lookup and supplies the key presses: Enter as the key, with the carriage
    // return as its text.
    StampedKeys::expectOnlyKeysPressedAfterItShowedAct(
        [&] { EXPECT_EQ(LookupOutcome::Shown, GoodsLookup::Run(entry, QStringLiteral("비계"))); }, Qt::Key_Return,
        QStringLiteral("\r"));
    // Exactly one call is expected over the whole run. An Enter accepted too early would add
    // another entry or choose before the pause.
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmProduct_Search,%1,비계 파이프,48.6)").arg(pipe)}, entry.calls);
}

}  // namespace
