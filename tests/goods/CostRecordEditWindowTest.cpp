// The cost record dialog: its save checks in order as a user meets them, the goods box that forgets its
// goods when its name changes, a record from before the depreciation switch, the continue loop, the
// callback to the list, Escape, the goods lookup through the goods picker and the cost-kind lookup
// through the cash book's picker.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "CostRecordWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "goods/windows/FrmProduct_Search.h"
#include "shell/SearchWindow.h"
#include "shell/WindowCalls.h"
#include "ui/DialogService.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

/// A window that opens the dialog under a name and records the calls back it receives.
class FakeCaller : public QWidget, public SyncUpdateTarget {
public:
    // The object name is what the dialog goes by when it decides whether to show the continue box
    // and whether to call back, so a test picks the caller's role through this name.
    explicit FakeCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override
    {
        // One string per call keeps both arguments and the number of calls comparable in a single
        // check; a new record is logged with mode 1, an edited one with mode 2.
        calls << QStringLiteral("SyncUpdate(%1,%2)").arg(eUpdateMode).arg(nCode);
    }
    QStringList calls;
};

// A bare window with an object name, handed to InputData and InputData2 as the sender. It lets a
// test pose as a picker, or as a window that is none, without opening a real one.
class NamedWindow : public QWidget {
public:
    explicit NamedWindow(const QString& name) { setObjectName(name); }
};

// Seeds what a valid save needs: one piece of goods and one cost kind. The tests drive the dialog
// through its child widgets, found by object name, and judge it by the stored records, the
// caller's log and the messages shown.
class CostRecordEditTest : public CostRecordWindowTest {
protected:
    void SetUp() override
    {
        CostRecordWindowTest::SetUp();
        ProductRow row;
        row.prod_name = QStringLiteral("덤프트럭");
        row.prod_stand = QStringLiteral("15톤");
        row.prod_car_number = QStringLiteral("경기12가3456");
        // GoodsLookup depends on this number: goods stored under office 3 are found by the dialog,
        // while the ones it stores under office 1 are not.
        row.office_code = 3;
        truck = ProductRepo::insert(row);
        // The blank inside this kind matters: the save test types the same word without it and
        // expects a refusal.
        AccountBuilder(QStringLiteral("장비 수리비")).insert();
    }

    /// The dialog opened by a caller of the given name, shown and active.
    std::unique_ptr<FrmProdInfo_Sub> open(FakeCaller& caller, qint32 mode, qint64 key = 0)
    {
        // The dialog is given the caller's address, so a test declares its caller before the
        // dialog. Locals are destroyed in reverse order, and the dialog then goes first.
        auto dialog = std::make_unique<FrmProdInfo_Sub>();
        dialog->SetFormMode(mode, &caller, key);
        dialog->show();
        activate(*dialog);
        return dialog;
    }
    // Index 0 is the goods name, 1 the standard, 2 the vehicle number, 3 the cost kind and 4 the
    // amount. findChild returns null for an unknown index, and the tests use the result without
    // checking it.
    static DUText* box(QWidget& d, int index) { return d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    // Index 0 is stored as 적용 and index 1 as 미적용; a dialog for a new record starts with neither
    // checked.
    static QRadioButton* option(QWidget& d, int index)
    {
        return d.findChild<QRadioButton*>(QStringLiteral("optRepay_%1").arg(index));
    }
    static QCheckBox* continueBox(QWidget& d) { return d.findChild<QCheckBox*>(QStringLiteral("chkCun")); }
    // Plays the goods picker handing back its choice. Just the code and the name are passed, so
    // the standard and vehicle number that appear afterwards must come from the stored goods,
    // looked up by code.
    void pickTruck(FrmProdInfo_Sub& d) { d.InputData(&m_goodsPicker, truck, QStringLiteral("덤프트럭"), QString()); }
    // A record with code 1 or below is not counted, so the tests can expect 0 before their first
    // save.
    static qint32 records() { return DBGetCount(QStringLiteral("product_info"), QStringLiteral("pinfo_code > 1")); }

    // Code of the seeded goods, set anew for each test in SetUp; a saved record must carry it as
    // prod_code.
    qint64 truck = 0;

private:
    // The name is what makes the dialog accept goods from this window;
    // CostKindTakenOnlyFromTheCashBooksPicker shows a sender with another name being ignored.
    NamedWindow m_goodsPicker{QStringLiteral("FrmProduct_Search")};
};

// Each save meets the first check its fields fail, in a plain box, and nothing is written until all
// pass.
TEST_F(CostRecordEditTest, SaveChecksInTheOrderAUserMeetsThem)
{
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    EXPECT_EQ(QStringLiteral("물품 관리 II - 『신규등록』"), d->windowTitle());
    EXPECT_FALSE(option(*d, 0)->isChecked());
    EXPECT_FALSE(option(*d, 1)->isChecked());
    EXPECT_EQ(QStringLiteral("0"), box(*d, 4)->Text());
    // Unticked so that the one successful save at the end closes the dialog instead of emptying it
    // for another record.
    continueBox(*d)->setChecked(false);

    const QString noGoods = QStringLiteral("물품이 정상적으로 등록되지 않았습니다.");
    // The steps build on each other in one dialog, so their order must stay: the goods picked in
    // the fourth step still hold in the fifth, where the missing choice is made and the cost kind
    // becomes the next check to fail.
    const struct {
        const char* step;
        std::function<void()> act;
        QString message;
    } steps[] = {
        {"nothing entered", [] {}, noGoods},
        {"goods name typed, not looked up", [&] { typeInto(box(*d, 0), QStringLiteral("덤프")); }, noGoods},
        {"goods picked, name then changed",
         [&] {
             pickTruck(*d);
             EXPECT_EQ(QStringLiteral("15톤"), box(*d, 1)->Text());
             EXPECT_EQ(QStringLiteral("경기12가3456"), box(*d, 2)->Text());
             // Changing the name after a pick must drop the goods behind it, or the record would
             // be saved for goods other than the ones named in the box.
             typeInto(box(*d, 0), QStringLiteral("덤프트럭2"));
             EXPECT_EQ(QString(), box(*d, 1)->Text()) << "the standard goes with the goods";
             EXPECT_EQ(QString(), box(*d, 2)->Text());
         },
         noGoods},
        {"goods picked again, no depreciation choice", [&] { pickTruck(*d); },
         QStringLiteral("감가상각 적용 여부가 선택되지 않았습니다.")},
        {"cost kind differing in a blank",
         [&] {
             QTest::mouseClick(option(*d, 0), Qt::LeftButton);
             // Differs from the seeded kind by the missing blank alone, which shows that the kind
             // is not matched loosely.
             typeInto(box(*d, 3), QStringLiteral("장비수리비"));
         },
         QStringLiteral("이력구분이 정상적으로 등록되지 않았습니다.")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Emptied for each step, so the comparison below proves that the save raised exactly one
        // box and stopped at the first failed check.
        testMessages().clear();
        s.act();
        // A step may leave the focus in the box it typed into; F2 is sent once the focus has moved
        // to the dialog itself.
        d->setFocus();
        press(*d, Qt::Key_F2);
        // Asserted rather than expected, because the lines below read the last box and need one to
        // be there.
        ASSERT_EQ(QStringList{s.message}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
        EXPECT_EQ(0, records());
        EXPECT_TRUE(d->isVisible()) << "a refused save keeps the dialog open";
    }

    testMessages().clear();
    // The goods and the depreciation choice are still in place from the steps, so correcting the
    // kind is all that the save still lacks.
    box(*d, 3)->setText(QStringLiteral("장비 수리비"));
    press(*d, Qt::Key_F2);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
    ASSERT_EQ(1, records());
    EXPECT_FALSE(d->isVisible()) << "closed without the continue box";
    // Closing hides the dialog but does not destroy it, as the test owns it, so the key of the new
    // record can still be read.
    const qint64 key = d->RecordKey();
    const std::optional<ProductInfoRow> row = ProductInfoRepo::byKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(truck, row->prod_code);
    EXPECT_EQ(QStringLiteral("장비 수리비"), row->pinfo_check);
    EXPECT_EQ(QString(), row->pinfo_date) << "an empty date is taken";
    EXPECT_EQ(0.0, row->pinfo_price) << "and so is the amount 0";
    EXPECT_EQ(QStringLiteral("적용"), row->pinfo_repay_check);
    EXPECT_EQ(QStringList{QStringLiteral("SyncUpdate(1,%1)").arg(key)}, list.calls);
    EXPECT_EQ(QStringList{QStringLiteral("자료가 저장되었습니다.")}, testMessages().floatTexts());
}

// A record from before the depreciation switch shows neither option and needs a choice to save.
TEST_F(CostRecordEditTest, RecordFromBeforeTheSwitch)
{
    // The empty repay value is what marks a record from before the switch. The other fields are
    // filled with values that can be recognised, including a line break in the remarks, to show
    // that loading alters none of them.
    const qint64 key = CostRecordBuilder(truck)
                           .kind(QStringLiteral("장비 수리비"))
                           .date(QStringLiteral("2019-05-02"))
                           .price(1234567)
                           .repay(QString())
                           .remarks(QStringLiteral("첫째 줄\n둘째 줄"))
                           .insert();
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeEdit, key);
    EXPECT_EQ(QStringLiteral("물품 관리 II - 『수정』"), d->windowTitle());
    // isVisibleTo asks whether the box would show along with the dialog, so it tells a box that
    // was hidden on purpose from one whose window is not on screen.
    EXPECT_FALSE(continueBox(*d)->isVisibleTo(d.get()));
    EXPECT_EQ(QStringLiteral("덤프트럭"), box(*d, 0)->Text());
    // The tag of the goods box holds the goods code as text; the visible name alone does not say
    // which goods are meant.
    EXPECT_EQ(QString::number(truck), box(*d, 0)->Tag());
    EXPECT_EQ(QStringLiteral("15톤"), box(*d, 1)->Text());
    EXPECT_EQ(QStringLiteral("경기12가3456"), box(*d, 2)->Text());
    EXPECT_EQ(QStringLiteral("장비 수리비"), box(*d, 3)->Text());
    EXPECT_EQ(QStringLiteral("1234567"), box(*d, 4)->Text());
    EXPECT_EQ(QStringLiteral("2019-05-02"), d->findChild<DUDateAdv*>(QStringLiteral("mbDate_0"))->Text());
    EXPECT_EQ(QStringLiteral("첫째 줄\n둘째 줄"), d->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->toPlainText());
    EXPECT_FALSE(option(*d, 0)->isChecked());
    EXPECT_FALSE(option(*d, 1)->isChecked());

    // The untouched record is refused first, so opening an old record and saving it cannot settle
    // the choice silently. Once option 1 is clicked, the same key saves.
    press(*d, Qt::Key_F2);
    EXPECT_EQ(QStringList{QStringLiteral("감가상각 적용 여부가 선택되지 않았습니다.")}, testMessages().boxTexts());
    QTest::mouseClick(option(*d, 1), Qt::LeftButton);
    press(*d, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("미적용"), ProductInfoRepo::byKey(key)->pinfo_repay_check);
    // The amount went through the text box as 1234567 and must return as the same number, although
    // the edit concerned another field.
    EXPECT_EQ(1234567.0, ProductInfoRepo::byKey(key)->pinfo_price);
    EXPECT_EQ(QStringList{QStringLiteral("SyncUpdate(2,%1)").arg(key)}, list.calls);
    EXPECT_FALSE(d->isVisible());
}

// With the continue box ticked, each save adds a record and leaves empty fields, the depreciation
// choice kept; only the list shows the box and is told.
TEST_F(CostRecordEditTest, ContinueLoopAndWhoIsTold)
{
    // Written in lower case on purpose: the dialog must recognise the list whatever the case of
    // its name.
    FakeCaller list(QStringLiteral("frmprodinfo_admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    ASSERT_TRUE(continueBox(*d)->isVisibleTo(d.get()));
    continueBox(*d)->setChecked(true);
    // Chosen once, before the loop. The second pass can pass the depreciation check just because
    // the first save left the choice standing.
    QTest::mouseClick(option(*d, 1), Qt::LeftButton);
    for (const char* amount : {"1000", "2500"}) {
        // Goods and kind are entered again in each pass since the save before emptied them;
        // without that the second save would be refused.
        pickTruck(*d);
        box(*d, 3)->setText(QStringLiteral("장비 수리비"));
        typeInto(box(*d, 4), QString::fromLatin1(amount));
        press(*d, Qt::Key_F2);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QString(), box(*d, 0)->Text());
        // A tag of 1 means that no goods are chosen. Were the old code left behind the empty name,
        // the next record could be saved for the previous goods.
        EXPECT_EQ(QStringLiteral("1"), box(*d, 0)->Tag());
        EXPECT_EQ(QString(), box(*d, 3)->Text());
        EXPECT_EQ(QStringLiteral("0"), box(*d, 4)->Text());
        EXPECT_TRUE(option(*d, 1)->isChecked()) << "the depreciation choice stays";
    }
    // Two saves give two records and two calls, counted before Escape, which is pressed here
    // merely to leave the loop.
    EXPECT_EQ(2, records());
    EXPECT_EQ(2, list.calls.size());
    press(*d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());

    // This caller is not the list. Its save is stored like the others, raising the count from 2 to
    // 3, but the dialog offers no continue box and makes no call back.
    FakeCaller other(QStringLiteral("FrmProduct_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d2 = open(other, UpdateModeNew);
    EXPECT_FALSE(continueBox(*d2)->isVisibleTo(d2.get()));
    pickTruck(*d2);
    box(*d2, 3)->setText(QStringLiteral("장비 수리비"));
    QTest::mouseClick(option(*d2, 0), Qt::LeftButton);
    press(*d2, Qt::Key_F2);
    EXPECT_EQ(3, records());
    EXPECT_EQ(QStringList(), other.calls);
    EXPECT_FALSE(d2->isVisible());
}

// Goods, kind and depreciation choice are all filled in, so F2 would have saved this record. That
// nothing is stored is therefore due to Escape and not to a failed check, and no question is asked
// on the way out.
TEST_F(CostRecordEditTest, EscapeSavesNothing)
{
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    pickTruck(*d);
    box(*d, 3)->setText(QStringLiteral("장비 수리비"));
    QTest::mouseClick(option(*d, 0), Qt::LeftButton);
    press(*d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(0, records());
    EXPECT_EQ(QStringList(), list.calls);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// The standard and the vehicle number are disabled because they follow the chosen goods; typing
// there could make them disagree with the goods behind the name.
TEST_F(CostRecordEditTest, ByteLimitsOfTheNameAndKind)
{
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    EXPECT_EQ(40, box(*d, 0)->MaxLength());
    EXPECT_EQ(30, box(*d, 3)->MaxLength());
    EXPECT_FALSE(box(*d, 1)->isEnabled());
    EXPECT_FALSE(box(*d, 2)->isEnabled());
}

// Enter in the cost-kind box asks the cash book's picker for item names containing the text: none
// gives the message, one is taken without showing the picker, several show it.
TEST_F(CostRecordEditTest, CostKindLookup)
{
    // Deliberately not in sorted order: the case with empty text expects all four names sorted,
    // from 소모품비 to 장비 수리비.
    picker.names = {QStringLiteral("장비 관리비"), QStringLiteral("장비 수리비"), QStringLiteral("유류비"),
                    QStringLiteral("소모품비")};
    // chooseWhenShown counts from 1 in the shown list, and 0 closes the picker without a choice.
    // For 장비 two names are shown, so 2 takes 장비 수리비, while 0 leaves the typed 장비 in the box. A
    // single match logs ChoiceValue(1) with no shown entry before it.
    const struct {
        const char* typed;
        int chooseWhenShown;
        QStringList log;
        const char* kind;
        QStringList boxes;
    } cases[] = {
        {"없는",
         0,
         {QStringLiteral("SetFormMode(FrmProdInfo_Sub,항목,없는)")},
         "없는",
         {QStringLiteral("검색된 항목이 존재하지 않습니다.")}},
        {"유류", 0, {QStringLiteral("SetFormMode(FrmProdInfo_Sub,항목,유류)"), QStringLiteral("ChoiceValue(1)")}, "유류비", {}},
        {"장비",
         2,
         {QStringLiteral("SetFormMode(FrmProdInfo_Sub,항목,장비)"), QStringLiteral("shown(장비 관리비|장비 수리비)"),
          QStringLiteral("ChoiceValue(2)")},
         "장비 수리비",
         {}},
        {"장비",
         0,
         {QStringLiteral("SetFormMode(FrmProdInfo_Sub,항목,장비)"), QStringLiteral("shown(장비 관리비|장비 수리비)")},
         "장비",
         {}},
        {"",
         1,
         {QStringLiteral("SetFormMode(FrmProdInfo_Sub,항목,)"), QStringLiteral("shown(소모품비|유류비|장비 관리비|장비 수리비)"),
          QStringLiteral("ChoiceValue(1)")},
         "소모품비",
         {}},
    };
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    // One dialog serves all cases, so the picker's log and the messages are emptied and the text
    // is replaced before each lookup.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        picker.log.clear();
        picker.chooseWhenShown = c.chooseWhenShown;
        testMessages().clear();
        box(*d, 3)->setText(QString::fromUtf8(c.typed));
        box(*d, 3)->setFocus();
        // The key goes to whichever widget holds the focus, since the part of the box that takes
        // typing is a child of it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(c.log, picker.log);
        EXPECT_EQ(QString::fromUtf8(c.kind), box(*d, 3)->Text());
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
    }
}

// InputData and InputData2 judge the sender by its object name. A stranger or a null sender
// changes nothing, and the cash book's picker is accepted in lower case too.
TEST_F(CostRecordEditTest, CostKindTakenOnlyFromTheCashBooksPicker)
{
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    NamedWindow stranger(QStringLiteral("FrmClient_Search"));
    NamedWindow cashBook(QStringLiteral("frmaccount_search"));
    d->InputData2(&stranger, QStringLiteral("유류비"));
    d->InputData2(nullptr, QStringLiteral("유류비"));
    EXPECT_EQ(QString(), box(*d, 3)->Text());
    d->InputData2(&cashBook, QStringLiteral("유류비"));
    EXPECT_EQ(QStringLiteral("유류비"), box(*d, 3)->Text());

    // Goods come only from the goods windows.
    d->InputData(&stranger, truck, QStringLiteral("덤프트럭"), QString());
    // Name and tag are both checked: a refused sender must leave neither the text nor a goods code
    // behind.
    EXPECT_EQ(QString(), box(*d, 0)->Text());
    EXPECT_EQ(QStringLiteral("1"), box(*d, 0)->Tag());
}

// Enter in the goods box looks the typed name up: no match leaves the name without goods, one match is
// taken at once with its standard and vehicle number, several show the picker for a choice.
TEST_F(CostRecordEditTest, GoodsLookup)
{
    ProductRow row;
    // Shares the start of its name with the seeded truck, so 덤프 matches two goods while 25톤
    // matches this one alone. It has no vehicle number, hence the empty one expected for it.
    row.prod_name = QStringLiteral("덤프트럭 25톤");
    row.prod_stand = QStringLiteral("25톤");
    row.office_code = 3;
    const qint64 bigTruck = ProductRepo::insert(row);
    ProductBuilder().name(QStringLiteral("굴삭기")).office(1).insert();  // of another business place: never found

    const struct {
        const char* typed;
        int chosenRow;  // row chosen in the shown picker, 0: closed without a choice
        const char* name;
        qint64 code;
        const char* stand;
        const char* carNumber;
        QStringList boxes;
    } cases[] = {
        {"굴삭기", -1, "굴삭기", 1, "", "", {QStringLiteral("검색된 물품이 존재하지 않습니다.")}},
        {"25톤", -1, "덤프트럭 25톤", bigTruck, "25톤", "", {}},
        {"덤프", 1, "덤프트럭", truck, "15톤", "경기12가3456", {}},
        {"덤프", 0, "덤프", 1, "", "", {}},
    };
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        testMessages().clear();
        // A row of -1 stands for a lookup that must not show the picker, so no driver is queued
        // for it.
        if (c.chosenRow >= 0) {
            // Queued before Enter is pressed, because the picker opens and is answered while that
            // key press is still being handled. The captured case stays valid for that long.
            DialogService::pushDriver([&](QDialog& picker) {
                EXPECT_EQ(2, static_cast<SearchWindow&>(picker).rowCount());
                // The four location codes must be 0, which means that the lookup does not narrow
                // the goods by location.
                EXPECT_EQ((std::array<qint64, 4>{}), static_cast<FrmProduct_Search&>(picker).locationCodes());
                if (c.chosenRow == 0) {
                    picker.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
                    return;
                }
                // Rows count from 1 here as well; row 1 of the two matches is the seeded 15톤
                // truck.
                static_cast<SearchWindow&>(picker).ChoiceValue(c.chosenRow);
            });
        }
        // A picker shown in the pass before may have taken the activation, and a box gets the
        // keyboard focus only within the active window.
        activate(*d);
        box(*d, 0)->setText(QString::fromUtf8(c.typed));
        box(*d, 0)->setFocus();
        QTest::keyClick(box(*d, 0)->findChild<QLineEdit*>(), Qt::Key_Return);
        EXPECT_EQ(QString::fromUtf8(c.name), box(*d, 0)->Text());
        // Code 1 is expected both when nothing matches and when the picker is closed without a
        // choice: the typed name stays, but no goods stand behind it.
        EXPECT_EQ(QString::number(c.code), box(*d, 0)->Tag());
        EXPECT_EQ(QString::fromUtf8(c.stand), box(*d, 1)->Text());
        EXPECT_EQ(QString::fromUtf8(c.carNumber), box(*d, 2)->Text());
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        }
    }

    // A save after the failed lookup is refused for want of goods.
    testMessages().clear();
    activate(*d);
    box(*d, 0)->setText(QStringLiteral("굴삭기"));
    // F2 is pressed inside the line edit this time and must still reach the dialog's save. Setting
    // the name without a lookup gives it no goods, so the first check refuses it.
    QTest::keyClick(box(*d, 0)->findChild<QLineEdit*>(), Qt::Key_F2);
    EXPECT_EQ(QStringList{QStringLiteral("물품이 정상적으로 등록되지 않았습니다.")}, testMessages().boxTexts());
}

// Until the cash book's picker is there, Enter in the cost-kind box leaves the typed text as it is.
TEST_F(CostRecordEditTest, CostKindLookupWithoutThePicker)
{
    // Registering an empty picker creates the state without one, and it has to be done before
    // Enter asks for it.
    RegisterAccountItemPicker({});
    FakeCaller list(QStringLiteral("FrmProdInfo_Admin"));
    std::unique_ptr<FrmProdInfo_Sub> d = open(list, UpdateModeNew);
    box(*d, 3)->setText(QStringLiteral("유류"));
    box(*d, 3)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("유류"), box(*d, 3)->Text());
    // No box appears either, unlike a lookup that ran and found nothing, which reports that no
    // item exists.
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

}  // namespace
