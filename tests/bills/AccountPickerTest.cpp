// The picker of categories and items: which column it shows, which window it answers and how, and the
// road of a new installation: an item typed into the cash book, picked in the cost record dialog, saved.
#include <QPushButton>
#include <QRadioButton>

#include "AccountWindowFixture.h"
#include "bills/windows/AccountInput.h"
#include "bills/windows/FrmAccount_Search.h"
#include "controls/DUText.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "shell/WindowCalls.h"
#include "support/ScriptedMessageService.h"
#include "support/StampedKeys.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

/// A window under a given name that records the answers of the picker.
class Caller : public QWidget, public AccountInputTarget, public AccountItemInputTarget {
public:
    explicit Caller(const QString& name) { setObjectName(name); }
    void InputData(QWidget* frmTemp, const QString& sSelect, const QString& sInputString) override
    {
        calls << QStringLiteral("InputData(%1,%2,%3)").arg(frmTemp->objectName(), sSelect, sInputString);
    }
    void InputData2(QWidget* frmTemp, const QString& sName) override
    {
        calls << QStringLiteral("InputData2(%1,%2)").arg(frmTemp->objectName(), sName);
    }
    QStringList calls;
};

class AccountPickerTest : public AccountWindowTest {
protected:
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        AccountBuilder(QStringLiteral("유류비")).category(QStringLiteral("경비")).insert();
        AccountBuilder(QStringLiteral("장비 수리비")).category(QStringLiteral("경비")).insert();
        AccountBuilder(QStringLiteral("임대료")).category(QStringLiteral("매 출 액")).insert();
    }
};

// The answer by the caller's name: the cash book gets the kind and the value, the cost record dialog the
// value alone, any other window nothing; the picker closes in every case. Enter, a double-click and
// 선택 hand over the same row; a header double-click and 닫기 hand over nothing.
TEST_F(AccountPickerTest, AnswersByCallerAndByTheWayOfChoosing)
{
    enum class Way { Enter, DoubleClick, Select, HeaderDoubleClick, Close };
    const struct {
        const char* caller;
        const char* kind;
        Way way;
        QStringList calls;
    } cases[] = {
        {"frmaccount_edit", "구분", Way::Enter, {"InputData(FrmAccount_Search,구분,매 출 액)"}},
        {"FrmAccount_Edit", "항목", Way::DoubleClick, {"InputData(FrmAccount_Search,항목,임대료)"}},
        {"FrmProdInfo_Sub", "항목", Way::Select, {"InputData2(FrmAccount_Search,임대료)"}},
        {"FrmProdInfo_Sub", "항목", Way::HeaderDoubleClick, {}},
        {"FrmAccount_Edit", "구분", Way::Close, {}},
        {"FrmProdInfo_Admin", "항목", Way::Enter, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + " " + c.kind);
        Caller caller(QString::fromLatin1(c.caller));
        FrmAccount_Search picker;
        picker.SetFormMode(&caller, QString::fromUtf8(c.kind), QString());
        picker.Refresh_Sheet();
        picker.show();
        QCoreApplication::processEvents();
        SpreadGrid& grid = picker.spList();
        ASSERT_EQ(c.kind == std::string("구분") ? 2 : 3, grid.MaxRows());
        grid.SetActiveCell(1, 2);
        switch (c.way) {
        case Way::Enter:
            grid.SetFocus();
            QTest::keyClick(&grid, Qt::Key_Return);
            break;
        case Way::DoubleClick: emit grid.DblClick(2, 2); break;
        case Way::Select: picker.findChild<QPushButton*>(QStringLiteral("btnSel"))->click(); break;
        case Way::HeaderDoubleClick: emit grid.DblClick(2, 0); break;
        case Way::Close: picker.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); break;
        }
        EXPECT_EQ(c.calls, caller.calls);
        EXPECT_EQ(c.way != Way::HeaderDoubleClick, picker.isHidden());
    }
}

// The picker opens over the cash book's cell while the clerk may go on typing: an Enter typed before it
// showed, or typed on right after it showed, chooses nothing; one pressed after a pause hands over the
// first row.
TEST_F(AccountPickerTest, TakesOnlyKeysPressedAfterTheClerkPaused)
{
    Caller caller(QStringLiteral("FrmAccount_Edit"));
    FrmAccount_Search picker;
    picker.SetFormMode(&caller, QStringLiteral("항목"), QString());
    picker.Refresh_Sheet();
    StampedKeys::expectOnlyKeysPressedAfterItShowedAct([&] { picker.showModal(); }, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(QStringList{QStringLiteral("InputData(FrmAccount_Search,항목,유류비)")}, caller.calls);
}

// The kind decides the column shown and searched; another kind lists nothing.
TEST_F(AccountPickerTest, KindChoosesTheColumn)
{
    Caller caller(QStringLiteral("FrmAccount_Edit"));
    const struct {
        const char* kind;
        bool categoryHidden;
        bool itemHidden;
        QStringList category;
        QStringList item;
    } cases[] = {
        {"구분", false, true, {"경비"}, {""}},
        {"항목", true, false, {"", ""}, {"유류비", "장비 수리비"}},
        {"거래처", false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FrmAccount_Search picker;
        picker.SetFormMode(&caller, QString::fromUtf8(c.kind), QStringLiteral("비"));
        picker.Refresh_Sheet();
        EXPECT_EQ(c.categoryHidden, picker.spList().isColumnHidden(0));
        EXPECT_EQ(c.itemHidden, picker.spList().isColumnHidden(1));
        EXPECT_EQ(c.category, column(picker.spList(), 1));
        EXPECT_EQ(c.item, column(picker.spList(), 2));
    }
    EXPECT_TRUE(testMessages().floatTexts().isEmpty()) << "an unseen search says nothing";
}

// A new installation: no cost kind can be saved until the cash book holds the item; then Enter in the
// cost-kind box finds it through the picker and the record is saved.
TEST_F(AccountPickerTest, NewInstallationRecordsACostThroughTheCashBook)
{
    exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
    RegisterAccountSearchAsItemPicker();
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).office(3).insert();

    FrmAccount_Edit& book = openBook();
    typeCell(book, 4, 1, QStringLiteral("타이어 교체비"));
    ASSERT_EQ(1, entries());

    Caller list(QStringLiteral("FrmProdInfo_Admin"));
    Caller goodsPicker(QStringLiteral("FrmProduct_Search"));
    FrmProdInfo_Sub dialog;
    dialog.SetFormMode(UpdateModeNew, &list, 0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    (void)QTest::qWaitForWindowActive(&dialog, 1000);
    dialog.InputData(&goodsPicker, truck, QStringLiteral("덤프트럭"), QString());
    dialog.findChild<QRadioButton*>(QStringLiteral("optRepay_1"))->setChecked(true);
    auto* kind = dialog.findChild<DUText*>(QStringLiteral("txtData_3"));
    kind->setFocus();
    QCoreApplication::processEvents();
    TypeText(QApplication::focusWidget(), QStringLiteral("타이어"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("타이어 교체비"), kind->Text());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());

    dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_info"), QStringLiteral("pinfo_code > 1 AND pinfo_check = ?"),
                            {QStringLiteral("타이어 교체비")}));
    RegisterAccountItemPicker({});
}

}  // namespace
