// The cost record list "물품 관리 II": opening without a query, the filters from its boxes, the total
// of the stored amounts after a query, a save and a delete, the records a save shows whatever the
// filters, the delete that stops at an unexpected error, the goods box's callback, print and Excel.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "CostRecordWindowFixture.h"
#include "bills/repo/AccountRepo.h"
#include "controls/DUDateAdv.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "goods/Register.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"
#include "core/MessageService.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/EditDialog.h"
#include "shell/SearchWindow.h"
#include "shell/frmMain.h"
#include "support/RecordingPreview.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"
#include "ui/cFpPreview.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

namespace {

const QString kNothingFound = QStringLiteral("검색된 결과가 없습니다.");

/// A window standing for another window by its name (the goods picker answering, say).
class NamedWindow : public QWidget {
public:
    explicit NamedWindow(const QString& name) { setObjectName(name); }
};

// Reaches the list's controls by object name at the moment of use, so nothing is held across a
// close and reopen. The helpers do not check for a missing control: after renaming one in the
// window, total() would dereference null instead of failing an expectation.
class CostRecordListTest : public CostRecordWindowTest {
protected:
    // One control holds both ends of the period: Text1() is the start, Text2() the end.
    static DUTerm* period(QWidget& list) { return list.findChild<DUTerm*>(QStringLiteral("mbDate")); }
    static QCheckBox* ignorePeriod(QWidget& list) { return list.findChild<QCheckBox*>(QStringLiteral("chkTerm")); }
    static QComboBox* kinds(QWidget& list) { return list.findChild<QComboBox*>(QStringLiteral("cmbSelect")); }
    // The box carries the goods name in Text() and the key of the picked goods in Tag(). A name
    // that was merely typed has the Tag "1".
    static DUText* goods(QWidget& list) { return list.findChild<DUText*>(QStringLiteral("txtInput")); }
    // The total as text, without thousands separators: 1235567 and not 1,235,567.
    static QString total(QWidget& list) { return list.findChild<DUText*>(QStringLiteral("txtPriceSum"))->Text(); }
    static QStringList comboItems(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
};

TEST_F(CostRecordListTest, OpensEmptyUntilTheFirstQuery)
{
    // The two records differ in day and kind. Both kinds must be in the combo at opening, though
    // the period the list opens with covers just the record of 15 March.
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).insert();
    const qint64 today =
        CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).kind(QStringLiteral("유류비")).price(30000).insert();
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-14")).kind(QStringLiteral("감가상각")).insert();

    FrmProdInfo_Admin& list = openList();
    EXPECT_EQ(QStringLiteral("물품 관리 II"), list.windowTitle());
    EXPECT_EQ(0, list.spList().MaxRows());
    EXPECT_EQ(QStringList(), testMessages().floatTexts()) << "opening is silent";
    EXPECT_EQ(QStringLiteral("0"), total(list));
    // The kinds come sorted behind the entry for all of them: 유류비 was inserted first, yet it
    // stands last.
    EXPECT_EQ((QStringList{QStringLiteral("모두보기"), QStringLiteral("감가상각"), QStringLiteral("유류비")}),
              comboItems(kinds(list)));
    EXPECT_EQ(QStringLiteral("모두보기"), kinds(list)->currentText());
    // Both ends open on the same day, so the first query lists the records of that one day.
    EXPECT_EQ(QStringLiteral("2024-03-15"), period(list)->Text1());
    EXPECT_EQ(QStringLiteral("2024-03-15"), period(list)->Text2());
    EXPECT_FALSE(ignorePeriod(list)->isChecked());
    EXPECT_EQ(QString(), goods(list)->Text());

    // The record of 14 March stays out, and the total is the 30000 of the one row listed, which
    // also becomes the active row.
    press(list, Qt::Key_F5);
    EXPECT_EQ(keys({today}), column(list.spList(), 1));
    EXPECT_EQ(QStringLiteral("30000"), total(list));
    EXPECT_EQ(1, list.spList().ActiveRow());
    EXPECT_EQ(QStringList(), testMessages().floatTexts());
}

// With no stored record the combo still has its entry for all kinds, which the query relies on as
// the neutral choice.
TEST_F(CostRecordListTest, WithoutRecordsTheQueryFindsNothing)
{
    FrmProdInfo_Admin& list = openList();
    EXPECT_EQ(QStringList{QStringLiteral("모두보기")}, comboItems(kinds(list)));
    EXPECT_EQ(QStringLiteral("모두보기"), kinds(list)->currentText());
    press(list, Qt::Key_F5);
    EXPECT_EQ(QStringList{kNothingFound}, testMessages().floatTexts());
    EXPECT_EQ(0, list.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("0"), total(list));
}

// While "nothing found" shows, the grid on screen is empty and the total is 0: the rows and the total
// of the query before are gone (the grid paints again before the message).
TEST_F(CostRecordListTest, TheEmptyResultIsOnScreenBeforeItsMessage)
{
    // Records the screen as the floating message appears.
    class ScreenAtMessage final : public MessageService {
    public:
        // Boxes go straight through to the recording service; just the floating message is of
        // interest here.
        int showMessage(const MessageRequest& request) override { return testMessages().showMessage(request); }
        // The screen is read before the text is passed on, that is, at the moment the user would
        // see the message. Passing it on keeps floatTexts() usable in the expectations.
        void showFloatMessage(const QString& text, int delayMs) override
        {
            // updatesEnabled() is false while a widget's painting is held back, so true here means
            // the emptied grid can reach the screen.
            seen = {list->spList().updatesEnabled(), list->spList().MaxRows(), total(*list)};
            testMessages().showFloatMessage(text, delayMs);
        }
        // The starting values cannot satisfy the expectations: if no message came, painting would
        // be false, the rows -1 and the total a null string instead of "0".
        struct Seen {
            bool painting = false;
            int rows = -1;
            QString total;
        } seen;
        // Has to be set before the service is installed, as showFloatMessage() dereferences it
        // unchecked.
        FrmProdInfo_Admin* list = nullptr;
    };
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).insert();
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).price(30000).insert();
    FrmProdInfo_Admin& list = openList();
    // A first query with a result is needed: on a list that was empty all along, 0 rows and a
    // total of 0 would prove nothing about clearing.
    press(list, Qt::Key_F5);
    ASSERT_EQ(1, list.spList().MaxRows());
    ASSERT_EQ(QStringLiteral("30000"), total(list));

    ScreenAtMessage screen;
    screen.list = &list;
    // The service is a local object, so the one before must be put back before the test ends. No
    // ASSERT may stand between the two calls, since its early return would leave the application
    // pointing at a dead object.
    MessageService* before = setMessageService(&screen);
    goods(list)->setText(QStringLiteral("없는 물품"));
    press(list, Qt::Key_F5);
    setMessageService(before);
    EXPECT_EQ(QStringList{kNothingFound}, testMessages().floatTexts());
    EXPECT_TRUE(screen.seen.painting);
    EXPECT_EQ(0, screen.seen.rows);
    EXPECT_EQ(QStringLiteral("0"), screen.seen.total);
}

// What the boxes ask of the next query, step by step as a user sets them; the total follows the rows.
TEST_F(CostRecordListTest, FiltersFromTheBoxes)
{
    // The amounts 100, 20, 3 and 4000 occupy different decimal places, so a total tells which
    // records went into it: 103 can only be the first and the third.
    const qint64 crane = ProductBuilder().name(QStringLiteral("크레인")).insert();
    const qint64 mixer = ProductBuilder().name(QStringLiteral("믹서 트럭")).insert();
    const qint64 first =
        CostRecordBuilder(crane).date(QStringLiteral("2024-01-01")).kind(QStringLiteral("유류비")).price(100).insert();
    const qint64 last = CostRecordBuilder(crane).date(QStringLiteral("2024-01-31")).price(20).insert();
    const qint64 after =
        CostRecordBuilder(mixer).date(QStringLiteral("2024-02-01")).kind(QStringLiteral("유류비")).price(3).insert();
    // A record without a date lies in no period; it shows once the period is ignored, and then
    // ahead of the dated record of the same goods.
    const qint64 undated = CostRecordBuilder(mixer).date(QString()).price(4000).insert();

    FrmProdInfo_Admin& list = openList();
    NamedWindow picker(QStringLiteral("FrmProduct_Search"));
    // The steps build on each other: the boxes stay as the step before left them, so the order of
    // the rows matters. "one kind" expects the record of February because the period is still
    // ignored from the step above it.
    const struct {
        const char* step;
        std::function<void()> set;
        // The keys in the order of the grid, not of insertion: the mixer's records come before the
        // crane's, and within the same goods the earlier date comes first.
        QStringList listed;
        const char* total;
        /// The boxes the query shows.
        QStringList boxes = {};
    } steps[] = {
        {"January",
         [&] {
             // The records lie exactly on the two ends, so the step also shows that both days
             // belong to the period. 100 + 20 gives 120; the record of 1 February stays out.
             period(list)->setText1(QStringLiteral("2024-01-01"));
             period(list)->setText2(QStringLiteral("2024-01-31"));
         },
         keys({first, last}), "120"},
        // A period that starts after it ends is refused with its message; the list stays as it was.
        {"reversed period",
         [&] {
             // The dates stay reversed for the rest of the table. The next step ignores the period
             // and expects no box, so the check of the order applies only while the period counts.
             period(list)->setText1(QStringLiteral("2024-02-01"));
             period(list)->setText2(QStringLiteral("2024-01-01"));
         },
         keys({first, last}),
         "120",
         {QStringLiteral("조회기간의 시작일자가 종료일자보다 늦습니다.")}},
        {"period ignored: undated records too", [&] { QTest::mouseClick(ignorePeriod(list), Qt::LeftButton); },
         keys({undated, after, first, last}), "4123"},
        {"one kind", [&] { kinds(list)->setCurrentIndex(kinds(list)->findText(QStringLiteral("유류비"))); }, keys({after, first}),
         "103"},
        {"every kind again", [&] { kinds(list)->setCurrentIndex(0); }, keys({undated, after, first, last}), "4123"},
        {"goods name typed without Enter", [&] { typeInto(goods(list), QStringLiteral("트럭")); }, keys({undated, after}),
         "4003"},
        {"goods picked", [&] { list.InputData(&picker, crane, QStringLiteral("크레인"), QString()); }, keys({first, last}),
         "120"},
        // Typing over the picked name drops the picked item: the text alone filters again.
        {"picked name typed over", [&] { typeInto(goods(list), QStringLiteral("트럭")); }, keys({undated, after}), "4003"},
    };
    // Each step sets its boxes, runs one query and compares the rows, the total and the messages
    // of that query.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Without this the refusal of the reversed period would still be among the boxes of the
        // later steps.
        testMessages().clear();
        s.set();
        // Moves the focus out of the box just used, so a name typed without Enter has to count for
        // the query merely by the user leaving the box.
        list.spList().setFocus();
        press(list, Qt::Key_F5);
        EXPECT_EQ(s.listed, column(list.spList(), 1));
        EXPECT_EQ(QString::fromLatin1(s.total), total(list));
        // Each step of the table lists something, so this expects silence throughout; the other
        // branch serves a step that lists nothing.
        EXPECT_EQ(s.listed.isEmpty() ? QStringList{kNothingFound} : QStringList(), testMessages().floatTexts());
        EXPECT_EQ(s.boxes, testMessages().boxTexts());
    }
}

TEST_F(CostRecordListTest, IgnoringThePeriodIsKeptAtEveryClick)
{
    {
        // The block ends the life of the reference together with the window, so nothing below can
        // touch the closed list by mistake.
        FrmProdInfo_Admin& list = openList();
        QTest::mouseClick(ignorePeriod(list), Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("FrmProdInfo_Admin"), QStringLiteral("기간무시")));
        QTest::mouseClick(ignorePeriod(list), Qt::LeftButton);
        EXPECT_EQ(QStringLiteral("0"), GetSetting(g_sAppTitle, QStringLiteral("FrmProdInfo_Admin"), QStringLiteral("기간무시")));
        // The third click leaves the setting at "1". The box opens unchecked by default, so
        // reopening after the second click could not show that the setting is read.
        QTest::mouseClick(ignorePeriod(list), Qt::LeftButton);
        list.CloseWindow();
    }
    FrmProdInfo_Admin& again = openList();
    EXPECT_TRUE(ignorePeriod(again)->isChecked());
}

// The grid's columns, and the total summed from the stored amounts: the shown texts carry separators,
// which would read as 1 each.
TEST_F(CostRecordListTest, ColumnsAndTheTotalOfStoredAmounts)
{
    // Inserted through the repository because the specification and the car number are wanted in
    // the grid as well.
    ProductRow row;
    row.prod_name = QStringLiteral("덤프트럭");
    row.prod_stand = QStringLiteral("15톤");
    row.prod_car_number = QStringLiteral("경기12가3456");
    const qint64 truck = ProductRepo::insert(row);
    const qint64 big = CostRecordBuilder(truck)
                           .date(QStringLiteral("2024-03-15"))
                           .kind(QStringLiteral("장비 수리비(차량 건설기계)"))
                           .price(1234567)
                           .repay(QStringLiteral("적용"))
                           .remarks(QStringLiteral("엔진 교체"))
                           .insert();
    // Makes the total 1234567 + 1000 = 1235567. Summed from the shown texts "1,234,567" and
    // "1,000", read as 1 each, it would be 2.
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).price(1000).insert();

    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    const SpreadGrid& grid = list.spList();
    QStringList headers;
    // The sheet counts columns from 1 and keeps the headers in row 0; text() takes the column
    // first, then the row.
    for (int c = 1; c <= grid.MaxCols(); ++c)
        headers << grid.sheet().text(c, 0);
    EXPECT_EQ((QStringList{QStringLiteral("이력 code"), QStringLiteral("물품 code"), QStringLiteral("물 품 명"),
                           QStringLiteral("규    격"), QStringLiteral("차량번호"), QStringLiteral("이력구분"),
                           QStringLiteral("등록일자"), QStringLiteral("지불비용"), QStringLiteral("감가상각"),
                           QStringLiteral("비    고")}),
              headers);
    // isColumnHidden() counts from 0, unlike the sheet: 0 and 1 are the two code columns, which
    // text() reaches as 1 and 2. Hidden columns keep their texts, and the tests read the record
    // keys from there.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(2));
    ASSERT_EQ(2, grid.MaxRows());
    QStringList first;
    for (int c = 1; c <= 10; ++c)
        first << grid.sheet().text(c, 1);
    EXPECT_EQ(
        (QStringList{QString::number(big), QString::number(truck), QStringLiteral("덤프트럭"), QStringLiteral("15톤"),
                     QStringLiteral("경기12가3456"), QStringLiteral("장비 수리비(차량 건설기계)"), QStringLiteral("2024-03-15"),
                     QStringLiteral("1234567"), QStringLiteral("적용"), QStringLiteral("엔진 교체")}),
        first);
    // The separators exist in the display text alone; text() of the same cell gives the plain
    // amount checked above.
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.sheet().displayText(8, 1));
    EXPECT_EQ(QStringLiteral("1235567"), total(list));
}

// A saved record shows as the last row whatever the filters, and the total takes it in; an edited one
// is rewritten in place.
TEST_F(CostRecordListTest, SavedRecordsShowWhateverTheFilters)
{
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).insert();
    const qint64 crane = ProductBuilder().name(QStringLiteral("크레인")).insert();
    AccountBuilder(QStringLiteral("유류비")).insert();
    // The edit further down relies on this record's 적용: the dialog must open with the first of the
    // two depreciation choices set.
    const qint64 march =
        CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).price(500).repay(QStringLiteral("적용")).insert();

    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    ASSERT_EQ(keys({march}), column(list.spList(), 1));

    NamedWindow goodsPicker(QStringLiteral("FrmProduct_Search"));
    QString caption;
    bool continueShown = false;
    // The driver has to be queued before the key press, because it runs while the press is still
    // being handled: when press() returns, the dialog has been filled and saved. It writes to
    // locals of the test by reference, which is sound as long as it runs within the test.
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        auto* chkCun = d.findChild<QCheckBox*>(QStringLiteral("chkCun"));
        // isVisibleTo() asks whether the box would show along with the dialog, so the answer does
        // not depend on the dialog being on screen at that moment.
        continueShown = chkCun->isVisibleTo(&d);
        chkCun->setChecked(false);
        activate(d);
        // The cast is unchecked and holds because F2 in the list opens this dialog. The goods come
        // in by the same callback the picker uses, with the name of the picker as the caller.
        static_cast<FrmProdInfo_Sub&>(d).InputData(&goodsPicker, crane, QStringLiteral("크레인"), QString());
        typeInto(d.findChild<DUText*>(QStringLiteral("txtData_3")), QStringLiteral("유류비"));
        // Lies outside the one-day period of 15 March, and the goods are not the truck, so a
        // repeated query would not list this record.
        d.findChild<DUDateAdv*>(QStringLiteral("mbDate_0"))->setText(QStringLiteral("2023-12-31"));
        typeInto(d.findChild<DUText*>(QStringLiteral("txtData_4")), QStringLiteral("70000"));
        QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("optRepay_1")), Qt::LeftButton);
        // F2 means something else in each window: in the list it opens the dialog for a new
        // record, in the dialog it saves.
        press(d, Qt::Key_F2);
    });
    press(list, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("물품 관리 II - 『신규등록』"), caption);
    EXPECT_TRUE(continueShown);
    ASSERT_EQ(2, list.spList().MaxRows()) << "outside the period and of other goods, still shown";
    // The new key is known only from the grid, where it stands in the hidden first column of the
    // added row.
    const qint64 added = list.spList().sheet().text(1, 2).toLongLong();
    EXPECT_EQ(QStringLiteral("크레인"), list.spList().sheet().text(3, 2));
    EXPECT_EQ(QStringLiteral("2023-12-31"), list.spList().sheet().text(7, 2));
    EXPECT_EQ(QStringLiteral("미적용"), list.spList().sheet().text(9, 2));
    EXPECT_EQ(2, list.spList().ActiveRow());
    // The total takes in the new amount without a query: 500 + 70000 = 70500.
    EXPECT_EQ(QStringLiteral("70500"), total(list));
    EXPECT_EQ(QStringList{QStringLiteral("자료가 저장되었습니다.")}, testMessages().floatTexts());

    // Editing the first row: depreciation and amount change in place.
    list.spList().SetActiveCell(3, 1);
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        continueShown = d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisibleTo(&d);
        activate(d);
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("optRepay_0"))->isChecked());
        QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("optRepay_1")), Qt::LeftButton);
        auto* price = d.findChild<DUText*>(QStringLiteral("txtData_4"));
        price->setText(QString());
        typeInto(price, QStringLiteral("900"));
        d.findChild<DUText*>(QStringLiteral("txtData_3"))->setText(QStringLiteral("유류비"));
        press(d, Qt::Key_F2);
    });
    list.spList().setFocus();
    QTest::keyClick(&list.spList(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("물품 관리 II - 『수정』"), caption);
    EXPECT_FALSE(continueShown);
    // Both rows keep their places and the added one is still there, which a query with the present
    // period would have dropped.
    EXPECT_EQ((keys({march, added})), column(list.spList(), 1));
    EXPECT_EQ(QStringLiteral("미적용"), list.spList().sheet().text(9, 1));
    EXPECT_EQ(QStringLiteral("900"), list.spList().sheet().text(8, 1));
    // The old amount goes out and the new one comes in: 70500 - 500 + 900 = 70900.
    EXPECT_EQ(QStringLiteral("70900"), total(list));
    // Read back from the database, so the change is known to be stored and not merely shown in the
    // grid.
    EXPECT_EQ(QStringLiteral("미적용"), ProductInfoRepo::byKey(march)->pinfo_repay_check);
}

TEST_F(CostRecordListTest, DeleteTakesTheAmountOutOfTheTotal)
{
    const qint64 truck = ProductBuilder().insert();
    const qint64 a = CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).price(1000).insert();
    const qint64 b = CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).price(234).insert();
    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    ASSERT_EQ(keys({a, b}), column(list.spList(), 1));

    // Answers are given ahead, because the question comes up and is answered inside the key press.
    testMessages().answer(vbNo);
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("삭제"), testMessages().lastBox().title);
    EXPECT_EQ(vbYes, testMessages().lastBox().defaultAnswer);
    // A No leaves the rows and the total of 1000 + 234 = 1234 untouched.
    EXPECT_EQ(keys({a, b}), column(list.spList(), 1));
    EXPECT_EQ(QStringLiteral("1234"), total(list));

    testMessages().clear();
    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    // The first row was active, so record a goes and its 1000 leaves the total: 1234 - 1000 = 234.
    EXPECT_EQ(keys({b}), column(list.spList(), 1));
    EXPECT_FALSE(ProductInfoRepo::byKey(a));
    EXPECT_EQ(QStringLiteral("234"), total(list));
    EXPECT_EQ(QStringList{QStringLiteral("자료를 삭제하였습니다.")}, testMessages().floatTexts());
    // The focus is back in the grid after the question, so the next key acts on the list again.
    EXPECT_EQ(&list.spList(), QApplication::focusWidget());
}

// A delete the database refuses stops there and says so: the row and the total stay.
TEST_F(CostRecordListTest, DeleteStopsAtAnUnexpectedError)
{
    const qint64 key = CostRecordBuilder(ProductBuilder().insert()).date(QStringLiteral("2024-03-15")).price(800).insert();
    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    // The trigger makes SQLite abort any delete on the table, while reading still works. It is
    // created after the query, when the row is already listed.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON product_info BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    testMessages().clear();
    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    const QStringList boxes = testMessages().boxTexts();
    // The boxes are, in order, the question, the database error and the refusal naming the key.
    // The count is asserted because at(1) and at(2) must not run past the end of a shorter list.
    ASSERT_EQ(3, boxes.size());
    EXPECT_TRUE(boxes.at(1).startsWith(QStringLiteral("Error "))) << boxes.at(1).toStdString();
    EXPECT_EQ(QStringLiteral("코드[%1]에 해당하는 자료를 삭제할 수 없습니다.").arg(key), boxes.at(2));
    // The message that reports a finished delete must not follow a failed one.
    EXPECT_EQ(QStringList(), testMessages().floatTexts());
    EXPECT_EQ(keys({key}), column(list.spList(), 1));
    EXPECT_EQ(QStringLiteral("800"), total(list));
}

// Both actions stop at their hint before asking or opening anything, so neither an answer nor a
// dialog driver is prepared here.
TEST_F(CostRecordListTest, EditAndDeleteOnAnEmptyList)
{
    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F4);
    QTest::mouseClick(list.findChild<chameleonButton*>(QStringLiteral("btnRecEdit")), Qt::LeftButton);
    EXPECT_EQ((QStringList{QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."),
                           QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요.")}),
              testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("0"), total(list));
}

// The goods box takes goods only from the goods picker and the goods dialog, the name before the key
// (a change of the name resets the key).
TEST_F(CostRecordListTest, GoodsBoxAnswersOnlyTheGoodsWindows)
{
    FrmProdInfo_Admin& list = openList();
    const struct {
        const char* caller;
        bool taken;
    } cases[] = {{"FrmProduct_Search", true}, {"FRMPRODUCT_SUB", true}, {"FrmClient_Search", false}, {"FrmProdInfo_Sub", false}};
    // The key differs from case to case (41, 42, 43, 44), so one left over from the case before
    // cannot pass for the new one.
    qint64 code = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // Sets the Tag back to "1" as well, which is what a refused caller must leave behind.
        goods(list)->setText(QStringLiteral("typed"));
        NamedWindow caller(QString::fromLatin1(c.caller));
        list.InputData(&caller, ++code, QStringLiteral("굴삭기"), QStringLiteral("규격"));
        EXPECT_EQ(c.taken ? QStringLiteral("굴삭기") : QStringLiteral("typed"), goods(list)->Text());
        // Were the key stored before the name, the change of the name would reset 41 to "1" and
        // this would fail for the accepted windows.
        EXPECT_EQ(c.taken ? QString::number(code) : QStringLiteral("1"), goods(list)->Tag());
    }
    // A call without a caller is ignored too; the box still holds the text typed for the last,
    // refused case.
    list.InputData(nullptr, 99, QStringLiteral("x"), QString());
    EXPECT_EQ(QStringLiteral("typed"), goods(list)->Text());
}

// Enter in the goods box looks the name up through the goods picker: no match says so and leaves the
// text alone, one match is taken at once, several show the picker; a taken item narrows the query to it.
TEST_F(CostRecordListTest, GoodsBoxLooksGoodsUpOnEnter)
{
    // The name of the first crane is contained in that of the second: "크레인" finds both and brings
    // up the picker, "50톤" finds one.
    const qint64 crane = ProductBuilder().name(QStringLiteral("크레인")).office(3).insert();
    const qint64 bigCrane = ProductBuilder().name(QStringLiteral("크레인 50톤")).office(3).insert();
    const qint64 small = CostRecordBuilder(crane).date(QStringLiteral("2024-03-15")).price(10).insert();
    const qint64 big = CostRecordBuilder(bigCrane).date(QStringLiteral("2024-03-15")).price(200).insert();

    FrmProdInfo_Admin& list = openList();
    // The third case tells key and text apart: the box reads "크레인", which also occurs in "크레인
    // 50톤", yet only the small crane's record is listed, because the query goes by the picked key.
    const struct {
        const char* typed;
        int chosenRow;  // row chosen in the shown picker; -1: the picker is not shown
        const char* name;
        qint64 code;
        QStringList boxes;
        QStringList listed;
    } cases[] = {
        {"굴삭기", -1, "굴삭기", 1, {QStringLiteral("검색된 물품이 존재하지 않습니다.")}, {}},
        {"50톤", -1, "크레인 50톤", bigCrane, {}, keys({big})},
        {"크레인", 1, "크레인", crane, {}, keys({small})},
        {"크레인", 2, "크레인 50톤", bigCrane, {}, keys({big})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.chosenRow));
        testMessages().clear();
        // A driver is queued only where the picker is expected to show; it stands for the user
        // choosing that row.
        if (c.chosenRow > 0)
            DialogService::pushDriver([&](QDialog& picker) { static_cast<SearchWindow&>(picker).ChoiceValue(c.chosenRow); });
        goods(list)->setText(QString::fromUtf8(c.typed));
        goods(list)->setFocus();
        // The key goes to the line edit inside the box, the widget that takes the typing.
        QTest::keyClick(goods(list)->findChild<QLineEdit*>(), Qt::Key_Return);
        EXPECT_EQ(QString::fromUtf8(c.name), goods(list)->Text());
        EXPECT_EQ(QString::number(c.code), goods(list)->Tag());
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        EXPECT_EQ(0, list.spList().MaxRows()) << "the filter takes effect at the next query";
        testMessages().clear();
        list.spList().setFocus();
        press(list, Qt::Key_F5);
        EXPECT_EQ(c.listed, column(list.spList(), 1));
        // Empties the grid for the next case, whose check for 0 rows before the query would
        // otherwise meet the rows of this one.
        list.spList().setMaxRows(0);
    }
}

TEST_F(CostRecordListTest, MainWindowOpensOneListAndBringsItBack)
{
    // The registry is shared by the whole process, so it is emptied before the windows are
    // registered and again at the end, leaving nothing for other tests.
    ChildWindowRegistry::clear();
    RegisterGoodsWindows();
    auto* window = new frmMain;
    window->show();
    QAction* item = window->findChild<QAction*>(QStringLiteral("mnuBasic_Prod_Info"));
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->isEnabled());

    item->trigger();
    QMdiSubWindow* open = window->findChildWindow(QStringLiteral("FrmProdInfo_Admin"));
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(QStringLiteral("물품 관리 II"), open->widget()->windowTitle());
    // Minimized first, so that the second trigger has something to bring back: it must restore and
    // activate the same subwindow instead of adding another.
    open->showMinimized();
    item->trigger();
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_EQ(open, window->mdiArea()->activeSubWindow());
    EXPECT_FALSE(open->isMinimized());

    open->close();
    // Lets work put off by the close be done before the subwindows are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    // Leaves the delete below as the one owner of the window's end; with the attribute set, a
    // close would have Qt delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

// The grid's bar lies below the total's and fills the rest of the window at any size; the total's bar
// keeps its size.
TEST_F(CostRecordListTest, ResizingFillsTheWindowBelowTheTotal)
{
    // Distances are checked in twips turned into pixels. At 96 dpi a pixel is 15 twips, so the
    // margin of 60 twips is 4 pixels: in a list 500 pixels high the grid should end near 496.
    FrmProdInfo_Admin& list = openList();
    QWidget* totalBar = list.findChild<QWidget*>(QStringLiteral("pnlTop1"));
    ASSERT_NE(nullptr, totalBar);
    // Taken before the first resize, as the size that both window sizes must leave alone.
    const QSize totalSize = totalBar->size();
    for (const QSize size : {QSize(1300, 800), QSize(800, 500)}) {
        SCOPED_TRACE(size.width());
        // The list sits inside a parent window, so that one is resized and the list follows when
        // the events are processed.
        list.parentWidget()->resize(size);
        QCoreApplication::processEvents();
        const SpreadGrid& grid = list.spList();
        // The grid's own position is relative to its direct parent; mapped to the list it can be
        // compared with the list's width and height.
        const QRect gridRect(grid.mapTo(&list, QPoint(0, 0)), grid.size());
        EXPECT_GE(gridRect.top(), totalBar->geometry().bottom()) << "the grid stays below the total";
        EXPECT_NEAR(Twips::toPixelsY(Twips::fromPixelsY(list.height()) - 60), gridRect.bottom(), Twips::toPixelsY(60));
        EXPECT_NEAR(Twips::toPixelsX(Twips::fromPixelsX(list.width()) - 60), gridRect.right(), Twips::toPixelsX(60));
        EXPECT_EQ(totalSize, totalBar->size());
        // The close button keeps its distance from the right edge: 30 + 1155 = 1185 twips are 79
        // pixels at 96 dpi, so x is 721 in a list 800 wide. One pixel is left for rounding.
        EXPECT_NEAR(Twips::toPixelsX(Twips::fromPixelsX(list.width()) - 30 - 1155),
                    list.findChild<QWidget*>(QStringLiteral("btnClose"))->x(), 1);
    }
}

TEST_F(CostRecordListTest, PrintAndExcelWithTheListsArguments)
{
    // The global owns the recorder and the raw pointer merely looks into it, so the calls must be
    // read before the reset below destroys it.
    g_objFpPreview = std::make_unique<RecordingPreview>();
    auto* preview = static_cast<RecordingPreview*>(g_objFpPreview.get());
    FrmProdInfo_Admin& list = openList();

    // No query has run yet, so printing is expected to go through with an empty list, unlike the
    // export to Excel.
    press(list, Qt::Key_F7);
    EXPECT_EQ(QStringList({QStringLiteral("spList|FrmProdInfo_Admin|물품 관리 II|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16")}),
              preview->calls);
    g_objFpPreview.reset();

    list.spList().setFocus();
    press(list, Qt::Key_F8);
    EXPECT_EQ(QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요."), testMessages().lastBox().text);

    CostRecordBuilder(ProductBuilder().insert()).date(QStringLiteral("2024-03-15")).insert();
    press(list, Qt::Key_F5);
    // The No ends the export at its question, so the test does not go on to Excel itself.
    testMessages().answer(vbNo);
    // Puts the focus on the grid first, so that finding it on the Excel button afterwards is due
    // to this F8 and not to the earlier one.
    list.spList().setFocus();
    press(list, Qt::Key_F8);
    EXPECT_EQ(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(list.findChild<chameleonButton*>(QStringLiteral("btnExcel")), QApplication::focusWidget());
}

}  // namespace
