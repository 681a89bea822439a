/*
 * Collects a goods name, an end and a start date, two rates and a fee basis, and starts a batch
 * change of fee terms with them. Save() drives the whole path: it asks for confirmation, takes the
 * fields as one entry, has FeeTermChange check and run it, and shows the outcome. The dialog stays
 * open after a run, so another can follow. Its result label belongs to the last run and is cleared
 * as soon as a field changes.
 */
#include "movements/windows/FrmProdMove_Change.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/MessageService.h"
#include "core/modMsgBox.h"
#include "movements/rules/Depreciation.h"
#include "shell/FormBars.h"
#include "shell/WindowParts.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

constexpr int kWidth = 8610;
constexpr int kHeight = 2700;
// These captions are also data: EntryOf passes the text of the chosen option on as the fee basis,
// so rewording one changes what the run receives.
const QString kBases[3] = {QStringLiteral("일당"), QStringLiteral("월당"), QStringLiteral("미적용")};

// Groups the digits in the Korean manner, so 1234 becomes "1,234".
QString countText(int pairs)
{
    return QLocale(QLocale::Korean).toString(pairs);
}

}  // namespace

// Meant for a run that was saved: it does not look at the saved flag, and Save() calls it only
// after testing that flag. Zero pairs is a success in which no stock matched.
QString FrmProdMove_Change::CompletionText(const FeeChangeResult& result)
{
    if (result.pairs == 0)
        return QStringLiteral("만료일자에 재고가 있는 해당 물품이 없어 변경된 내용이 없습니다.");
    return QStringLiteral("일당, 월당, 사용료 적용의 일괄 변경이 완료되었습니다.\r\n(출고 후 다시 입고 처리한 재고: ")
           + countText(result.pairs) + QStringLiteral("건)");
}

// The failure test comes first, because a pair count means nothing for a run that was not saved. A
// saved run with 0 pairs reads "변경할 재고 없음", one with 12 pairs "일괄 변경 완료 (12건)".
QString FrmProdMove_Change::ResultText(const FeeChangeResult& result)
{
    if (!result.saved)
        return QStringLiteral("일괄 변경 실패 (변경된 내용 없음)");
    if (result.pairs == 0)
        return QStringLiteral("변경할 재고 없음");
    return QStringLiteral("일괄 변경 완료 (") + countText(result.pairs) + QStringLiteral("건)");
}

FrmProdMove_Change::FrmProdMove_Change(QWidget* parent) : QDialog(parent), KeyPreview(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("FrmProdMove_Change"));
    setWindowTitle(QStringLiteral("물품 정보 일괄 변경 (계절에 따라 일당, 월당이 바뀌는 경우만 사용)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildFields();
    SetFormStyle(this, true);
    WindowParts::CentreOnScreen(*this);
    // Has to follow buildFields, since it writes to the controls created there.
    ClearFields();
}

void FrmProdMove_Change::buildFields()
{
    for (int i = 0; i < 3; ++i) {
        txtData[i] = new DUText(this);
        txtData[i]->setObjectName(QStringLiteral("txtData_%1").arg(i));
        txtData[i]->setIndex(i);
    }
    // Only the two rates get the input type and the conversion; box 0 holds the goods name. The
    // index is captured by value, because the loop variable is gone when the signal arrives.
    for (int i : {1, 2}) {
        txtData[i]->setAcceptType(1);
        txtData[i]->setShowSeparate(true);
        connect(txtData[i], &DUText::LostFocus, this, [this, i] { feeLeft(i); });
    }
    for (int i = 0; i < 2; ++i) {
        mbDate[i] = new DUDateAdv(this);
        mbDate[i]->setObjectName(QStringLiteral("mbDate_%1").arg(i));
    }
    // The options share a parent of their own, as Qt makes auto-exclusive radio buttons exclude
    // each other among siblings. They start at 0, 1200 and 2400, and the last ends at 3550, within
    // the 3600 given to the line below.
    auto* options = new QWidget(this);
    for (int i = 0; i < 3; ++i) {
        optPrice[i] = new QRadioButton(kBases[i], options);
        optPrice[i]->setObjectName(QStringLiteral("optPrice_%1").arg(i));
        WindowParts::Place(optPrice[i], i * 1200, 0, 1150, FormBars::kFieldHeight);
    }

    const int innerWidth = WindowParts::DialogInnerWidth(kWidth);
    FormBars bars(this, innerWidth);
    bars.beginBar(QStringLiteral("pnlBar_0"));
    bars.line(QStringLiteral("*물 품 명"), txtData[0]);
    bars.line(QStringLiteral("*만료일자"), mbDate[0], QStringLiteral("*시작일자"), mbDate[1], 1650);
    bars.line(QStringLiteral(" 일    당"), txtData[1], QStringLiteral(" 월    당"), txtData[2]);
    bars.line(QStringLiteral(" 사용료적용"), options, 3600);
    bars.endBar();

    const int buttonBar = 555;
    SSPanel* bottom = bars.fixedBar(QStringLiteral("pnlBar_1"), buttonBar);
    auto* note = new QLabel(QStringLiteral("『 *는 필수입력』"), bottom);
    note->setObjectName(QStringLiteral("lblInfo"));
    WindowParts::Place(note, 150, 150, 2100, 255);
    lblResult = new QLabel(bottom);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    QFont bold = lblResult->font();
    bold.setBold(true);
    lblResult->setFont(bold);
    btnSave = WindowParts::Button(bottom, QStringLiteral("btnSave"), QStringLiteral("저장 F2  "));
    btnClose = WindowParts::Button(bottom, QStringLiteral("btnClose"), QStringLiteral("닫기 &C   "));
    // The bottom bar is laid out from the right: the close button, then 30 twips, then the save
    // button.
    const int closeLeft = bars.barWidth() - 90 - WindowParts::kButtonWidth;
    WindowParts::Place(btnClose, closeLeft, 90, WindowParts::kButtonWidth, WindowParts::kButtonHeight);
    WindowParts::Place(btnSave, closeLeft - 30 - WindowParts::kButtonWidth, 90, WindowParts::kButtonWidth,
                       WindowParts::kButtonHeight);
    // The result takes the space between the note, which ends at 150 + 2100 = 2250, and the save
    // button, with 60 twips free on either side.
    WindowParts::Place(lblResult, 2310, 150, closeLeft - 30 - WindowParts::kButtonWidth - 60 - 2310, 255);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    bindKey(Qt::Key_F2, btnSave);
    WindowParts::SetDialogSize(*this, kWidth, kHeight);
    // Must come after SetDialogSize, because it freezes whatever size the dialog has at this
    // moment.
    setFixedSize(size());

    // The result of the last run describes the fields it ran with: an edit takes it away.
    const auto clearResult = [this] { lblResult->clear(); };
    // Name, rates, dates and options are all connected, so the label cannot outlive the input it
    // describes. A new input field needs the same connection.
    for (DUText* box : txtData)
        connect(box, &DUText::Change, this, clearResult);
    for (DUDateAdv* date : mbDate)
        connect(date, &DUDateAdv::Change, this, clearResult);
    for (QRadioButton* option : optPrice)
        connect(option, &QRadioButton::toggled, this, clearResult);

    // Tab order: top to bottom, left to right, then the buttons.
    WindowParts::SetTabOrder(txtData[0], mbDate[0], mbDate[1], txtData[1], txtData[2], optPrice[0], optPrice[1], optPrice[2],
                             btnSave, btnClose);
}

void FrmProdMove_Change::ClearFields()
{
    txtData[0]->setText(QString());
    txtData[1]->setText(QStringLiteral("0"));
    txtData[2]->setText(QStringLiteral("0"));
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
    for (QRadioButton* option : optPrice) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the moment. Afterwards no option is chosen.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

// Derives the other rate from the one just left: index 1 is daily and fills monthly, otherwise
// monthly fills daily. It hangs on LostFocus rather than Change, so writing the partner box does
// not convert straight back.
void FrmProdMove_Change::feeLeft(int index)
{
    if (index == 1)
        txtData[2]->setText(ConvertDayMonthPrice(FeeField::Daily, txtData[1]->Text()));
    else
        txtData[1]->setText(ConvertDayMonthPrice(FeeField::Monthly, txtData[2]->Text()));
}

FeeTermChange::Entry FrmProdMove_Change::EntryOf() const
{
    FeeTermChange::Entry entry;
    entry.name = txtData[0]->Text();
    // The end date stands first on screen, so index 0 is the end and index 1 the start.
    entry.dateEnd = mbDate[0]->Text();
    entry.dateStart = mbDate[1]->Text();
    // With no option chosen, basis keeps its initial value.
    for (QRadioButton* option : optPrice) {
        if (option->isChecked())
            entry.basis = option->text();
    }
    entry.priceDay = DUTextFormat::LeadingValue(txtData[1]->Text());
    entry.priceMonth = DUTextFormat::LeadingValue(txtData[2]->Text());
    return entry;
}

// Returns no value when the question is not answered with Yes or the entry does not pass the
// check. Once the run has started, its result is returned even if nothing was saved, so a caller
// must also look at the saved flag.
std::optional<FeeChangeResult> FrmProdMove_Change::Save()
{
    // A question without icon, Yes the default.
    if (messageService().showMessage({FeeTermChange::ConfirmText(), g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbYes})
        != vbYes)
        return std::nullopt;
    // One snapshot serves both the check and the run, so what was checked is what is written.
    const FeeTermChange::Entry entry = EntryOf();
    if (FeeTermChange::CheckEntry(entry))
        return std::nullopt;
    const FeeChangeResult result = FeeTermChange::Run(entry);
    // The run shows its own failure; a change that went through says so, in a box that stays until the
    // user closes it, and the dialog keeps the result in view.
    lblResult->setText(ResultText(result));
    // The label is set before this box opens, so the result already stands in the dialog behind
    // it.
    if (result.saved)
        MsgInfo(CompletionText(result));
    return result;
}

// Escape closes like the close button, also with Shift held, but not with Ctrl or Alt. Returning
// true marks the key as handled; other keys go to KeyPreview, where F2 is bound to the save
// button.
bool FrmProdMove_Change::previewKey(QKeyEvent& event)
{
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && event.key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return KeyPreview::previewKey(event);
}
