// The repair list and dialog: the list's office, state, period and goods-name filters (the name matched
// as typed), deleting, the dialog's checks in order with their focus, the price typed with separators,
// the finished box, a finished repair without end date saved unchanged, and the continue path.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "RepairWindowFixture.h"
#include "bills/repo/RepairRepo.h"
#include "bills/windows/FrmRepair_Sub.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/RepairBuilder.h"

namespace {

enum { ColKey = 1, ColCheck, ColGoodsKey, ColGoodsCode, ColGoodsName, ColFirmKey, ColFirmName, ColStart, ColEnd, ColPrice, ColPerson };

class NamedWindow : public QWidget {
public:
    explicit NamedWindow(const QString& name) { setObjectName(name); }
};

class RepairTest : public RepairWindowTest {
protected:
    static DUText* box(QWidget& d, int index) { return d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    static DUDateAdv* date(QWidget& d, int index) { return d.findChild<DUDateAdv*>(QStringLiteral("mbDate_%1").arg(index)); }
    static QCheckBox* finished(QWidget& d) { return d.findChild<QCheckBox*>(QStringLiteral("chkEnd")); }
    static QString total(QWidget& list) { return list.findChild<DUText*>(QStringLiteral("txtPriceSum"))->Text(); }
    /// The dialog made, set and shown as the list does it, active.
    static std::unique_ptr<FrmRepair_Sub> open(QWidget* caller, qint32 mode, qint64 key = 0)
    {
        auto dialog = std::make_unique<FrmRepair_Sub>();
        dialog->SetFormMode(mode, caller, key);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        (void)Readiness::active(dialog.get());
        return dialog;
    }
    void pick(FrmRepair_Sub& d, qint64 goods, qint64 firm)
    {
        d.InputData(&m_goodsPicker, goods, QStringLiteral("수중펌프"), QString());
        d.InputData(&m_clientPicker, firm, QStringLiteral("대한정비"), QString());
    }
    static void typeInto(QWidget* box, const QString& text)
    {
        box->setFocus();
        QCoreApplication::processEvents();
        TypeText(QApplication::focusWidget(), text);
    }

    NamedWindow m_goodsPicker{QStringLiteral("FrmProduct_Search")};
    NamedWindow m_clientPicker{QStringLiteral("FrmClient_Search")};
};

// The list shows the repairs of the user's place whose goods and firm exist, filtered by state, start
// period and a goods-name text taken as typed, with the total of the listed prices.
TEST_F(RepairTest, ListFilters)
{
    const qint64 a = RepairBuilder(pump, shop).dates("2024-01-10", "2024-01-20").price(120000).check("완료").insert();
    const qint64 b = RepairBuilder(drill, works).dates("2024-03-05", "").price(30000).person("김기사").insert();
    const qint64 c = RepairBuilder(pump, works).dates("2023-12-30", "").price(5000).insert();
    RepairBuilder(pump, shop).office(1).insert();           // another business place
    RepairBuilder(pump, 9999).insert();                     // its firm is gone
    FrmRepair_Admin& list = openList();
    SpreadGrid& grid = list.spList();
    EXPECT_EQ((QStringList{QString::number(a), QString::number(b)}), column(grid, ColKey));  // 2024 so far
    EXPECT_EQ((QStringList{"완료", ""}), column(grid, ColCheck));
    EXPECT_EQ((QStringList{"P-001", "D-002"}), column(grid, ColGoodsCode));
    EXPECT_EQ((QStringList{"대한정비", "서울기계"}), column(grid, ColFirmName));
    EXPECT_EQ(QStringLiteral("150000"), total(list));
    for (int hidden : {0, 2, 5})
        EXPECT_TRUE(grid.isColumnHidden(hidden)) << hidden;

    auto* ignore = list.findChild<QCheckBox*>(QStringLiteral("chkTerm"));
    auto* state = list.findChild<QComboBox*>(QStringLiteral("cmbSelect"));
    auto* name = list.findChild<DUText*>(QStringLiteral("txtInput"));
    const struct {
        bool ignorePeriod;
        int state;
        const char* text;
        QList<qint64> keys;
        const char* total;
    } cases[] = {
        {true, 0, "", {a, b, c}, "155000"},
        {true, 1, "", {b, c}, "35000"},
        {true, 2, "", {a}, "120000"},
        {true, 0, "펌프", {a, c}, "125000"},
        {true, 0, "%_", {b}, "30000"},
        {true, 0, "_형", {b}, "30000"},
        {true, 0, "펌%", {}, "0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ignore->setChecked(k.ignorePeriod);
        state->setCurrentIndex(k.state);
        name->setText(QString::fromUtf8(k.text));
        press(list, Qt::Key_F5);
        QStringList keys;
        for (qint64 key : k.keys)
            keys << QString::number(key);
        EXPECT_EQ(keys, column(grid, ColKey));
        EXPECT_EQ(QString::fromLatin1(k.total), total(list));
    }
}

// Delete: nothing to delete, No, Yes; the total follows.
TEST_F(RepairTest, DeleteAsksAndRemovesTheRow)
{
    FrmRepair_Admin& list = openList();
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList{QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요.")}, testMessages().boxTexts());

    const qint64 a = RepairBuilder(pump, shop).price(1000).insert();
    const qint64 b = RepairBuilder(drill, shop).price(2000).insert();
    press(list, Qt::Key_F5);
    list.spList().SetActiveCell(2, 2);
    testMessages().answer(vbNo);
    press(list, Qt::Key_F4);
    EXPECT_EQ(2, repairs());
    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    EXPECT_EQ(1, repairs());
    EXPECT_EQ((QStringList{QString::number(a)}), column(list.spList(), ColKey));
    EXPECT_FALSE(RepairRepo::byKey(b));
    EXPECT_EQ(QStringLiteral("1000"), total(list));
}

// The checks of a save in the order a user meets them, each with its field focused; a name typed
// without a lookup, or changed after one, is refused; nothing is written until both are looked up.
TEST_F(RepairTest, SaveChecksInOrderWithTheirFocus)
{
    NamedWindow list(QStringLiteral("FrmRepair_Admin"));
    std::unique_ptr<FrmRepair_Sub> d = open(&list, UpdateModeNew);
    EXPECT_EQ(QStringLiteral("수리 관리 - 『신규등록』"), d->windowTitle());
    d->findChild<QCheckBox*>(QStringLiteral("chkCun"))->setChecked(false);
    const QString noItem = QStringLiteral("물품선택이 정상적으로 되지 않았습니다.");
    const QString noFirm = QStringLiteral("업체명이 정상적으로 되지 않았습니다.");
    const struct {
        const char* step;
        std::function<void()> act;
        QString message;
        int focused;
    } steps[] = {
        {"nothing entered", [] {}, noItem, 0},
        {"item typed exactly, not looked up", [&] { typeInto(box(*d, 0), QStringLiteral("수중펌프")); }, noItem, 0},
        {"item looked up, firm typed", [&] {
             d->InputData(&m_goodsPicker, pump, QStringLiteral("수중펌프"), QString());
             typeInto(box(*d, 1), QStringLiteral("대한정비"));
         }, noFirm, 1},
        {"firm looked up, item then changed", [&] {
             d->InputData(&m_clientPicker, shop, QStringLiteral("대한정비"), QString());
             typeInto(box(*d, 0), QStringLiteral("2"));
         }, noItem, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        testMessages().clear();
        s.act();
        press(*d, Qt::Key_F2);
        ASSERT_EQ(QStringList{s.message}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_TRUE(box(*d, s.focused)->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box(*d, s.focused));
        EXPECT_EQ(0, repairs());
    }
    testMessages().clear();
    d->InputData(&m_goodsPicker, pump, QStringLiteral("수중펌프"), QString());
    press(*d, Qt::Key_F2);
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
    ASSERT_EQ(1, repairs());
    const std::optional<RepairListRow> saved = RepairRepo::byKey(d->RecordKey());
    EXPECT_EQ(pump, saved->repair.preal_code);
    EXPECT_EQ(shop, saved->repair.client_code);
    EXPECT_EQ(3, saved->repair.office_code);
    EXPECT_EQ(QString(), saved->repair.repair_start_date) << "a date box never entered stays empty";
    EXPECT_FALSE(d->isVisible());
}

// The price box is an amount: typed with separators it is the whole amount.
TEST_F(RepairTest, PriceAsTyped)
{
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"12000", 12000}, {"12,000", 12000}, {"1,234,567", 1234567}, {"", 0}};
    NamedWindow list(QStringLiteral("FrmRepair_Admin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<FrmRepair_Sub> d = open(&list, UpdateModeNew);
        pick(*d, pump, shop);
        DUText* price = box(*d, 3);
        price->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        press(*d, Qt::Key_F2);
        ASSERT_GT(d->RecordKey(), 1);
        EXPECT_EQ(c.stored, RepairRepo::byKey(d->RecordKey())->repair.repair_price);
    }
}

// The finished box: a click fills an empty end date with today, unticking keeps it; a finished repair
// stored without end date opens and saves without inventing one.
TEST_F(RepairTest, FinishedBoxAndTheEndDate)
{
    NamedWindow list(QStringLiteral("FrmRepair_Admin"));
    const qint64 key = RepairBuilder(pump, shop).dates("2024-03-01", "").check("완료").person("'박' 기사").insert();
    {
        std::unique_ptr<FrmRepair_Sub> d = open(&list, UpdateModeEdit, key);
        EXPECT_TRUE(finished(*d)->isChecked());
        EXPECT_EQ(QString(), date(*d, 1)->Text());
        EXPECT_EQ(QStringLiteral("수중펌프"), box(*d, 0)->Text());
        EXPECT_EQ(QStringLiteral("대한정비"), box(*d, 1)->Text());
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isHidden());
        press(*d, Qt::Key_F2);
        EXPECT_FALSE(d->isVisible());
    }
    std::optional<RepairListRow> row = RepairRepo::byKey(key);
    EXPECT_EQ(QString(), row->repair.repair_end_date);
    EXPECT_EQ(RepairRepo::kFinished, row->repair.repair_check);
    EXPECT_EQ(pump, row->repair.preal_code);
    EXPECT_EQ(shop, row->repair.client_code);
    EXPECT_EQ(QStringLiteral("'박' 기사"), row->repair.repair_empname);

    std::unique_ptr<FrmRepair_Sub> d = open(&list, UpdateModeEdit, key);
    QTest::mouseClick(finished(*d), Qt::LeftButton);  // unticks; the empty end date takes today
    EXPECT_EQ(QStringLiteral("2024-03-15"), date(*d, 1)->Text());
    QTest::mouseClick(finished(*d), Qt::LeftButton);
    QTest::mouseClick(finished(*d), Qt::LeftButton);
    EXPECT_FALSE(finished(*d)->isChecked());
    press(*d, Qt::Key_F2);
    row = RepairRepo::byKey(key);
    EXPECT_EQ(QString(), row->repair.repair_check);
    EXPECT_EQ(QStringLiteral("2024-03-15"), row->repair.repair_end_date);
}

// The continue path from the list: three saves, three rows appended, the finished box kept ticked with
// an empty end date for the next repair.
TEST_F(RepairTest, ContinuedSavesAppendToTheList)
{
    FrmRepair_Admin& list = openList();
    DialogService::pushDriver([this](QDialog& dialog) {
        auto& d = static_cast<FrmRepair_Sub&>(dialog);
        auto* cont = d.findChild<QCheckBox*>(QStringLiteral("chkCun"));
        EXPECT_FALSE(cont->isHidden());
        cont->setChecked(true);
        for (int i = 0; i < 3; ++i) {
            pick(d, i == 1 ? drill : pump, shop);
            if (i == 0)
                QTest::mouseClick(finished(d), Qt::LeftButton);
            else
                date(d, 1)->setText(QString());
            box(d, 3)->setText(QString::number(1000 * (i + 1)));
            d.Save();
            EXPECT_TRUE(finished(d)->isChecked());
            EXPECT_EQ(QString(), date(d, 1)->Text());
        }
        d.reject();
    });
    press(list, Qt::Key_F2);
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_EQ(3, repairs());
    EXPECT_EQ(3, list.spList().MaxRows());
    EXPECT_EQ((QStringList{"완료", "완료", "완료"}), column(list.spList(), ColCheck));
    EXPECT_EQ((QStringList{"2024-03-15", "", ""}), column(list.spList(), ColEnd));
    EXPECT_EQ(3, list.spList().ActiveRow());
    EXPECT_EQ(QStringLiteral("6000"), total(list));
}

// Enter in the item and firm boxes: one match is taken at once; none offers to register, and No leaves
// the typed text unchosen.
TEST_F(RepairTest, LookupsOnEnter)
{
    const struct {
        int box;
        const char* typed;
        const char* name;
        const char* offer;
    } cases[] = {
        {0, "수중", "수중펌프", nullptr},
        {1, "서울", "서울기계", nullptr},
        {0, "없는물품", "없는물품", "검색된 물품이 존재하지 않습니다.\r\n새로 등록하시겠습니까?"},
        {1, "없는업체", "없는업체", "검색된 거래처가 존재하지 않습니다.\r\n새로 등록하시겠습니까?"},
    };
    NamedWindow list(QStringLiteral("FrmRepair_Admin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<FrmRepair_Sub> d = open(&list, UpdateModeNew);
        testMessages().clear();
        if (c.offer)
            testMessages().answer(vbNo);
        typeInto(box(*d, c.box), QString::fromUtf8(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QString::fromUtf8(c.name), box(*d, c.box)->Text());
        if (c.offer) {
            EXPECT_EQ(QStringList{QString::fromUtf8(c.offer)}, testMessages().boxTexts());
            EXPECT_EQ(QStringLiteral("1"), box(*d, c.box)->Tag());
        } else {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty());
            EXPECT_EQ(QString::number(c.box == 0 ? pump : works), box(*d, c.box)->Tag());
        }
    }
}

}  // namespace
