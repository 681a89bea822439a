/*
 * Runs the shared course of an edit window, while the derived class supplies fields, checks and
 * database work through virtual hooks. Form_Load prepares the empty fields, SetFormMode then picks
 * the mode and caller and loads a stored record, and Save checks, writes, tells the caller and
 * closes or clears for the next record. m_mode, m_key and m_caller carry the state between these
 * steps. F2 and the save button both end in Save.
 */
#include "shell/EditDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "shell/WindowParts.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

const QString kConfig = QStringLiteral("Config");

}  // namespace

EditDialog::EditDialog(EditDialogDef def, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      KeyPreview(static_cast<QWidget&>(*this)), m_def(std::move(def))
{
    setObjectName(m_def.name);
    setWindowTitle(m_def.designCaption);
    setModal(true);
    WindowParts::SetDialogSize(*this, m_def.width, m_def.height);

    m_chkCun = new QCheckBox(QStringLiteral("계속 등록하기(&N)"), this);
    m_chkCun->setObjectName(QStringLiteral("chkCun"));
    m_chkCun->hide();
    m_lblInfo = new QLabel(QStringLiteral("『 *는 필수입력』"), this);
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    m_btnSave = WindowParts::Button(this, QStringLiteral("btnSave"), QStringLiteral("저장 F2  "));
    m_btnClose = WindowParts::Button(this, QStringLiteral("btnClose"), QStringLiteral("닫기 &C   "));

    // The clicked signal comes from the user's clicks and not from setChecked, so restoring the
    // box in Form_Load does not write the setting back.
    connect(m_chkCun, &QCheckBox::clicked, this, [this](bool ticked) {
        SaveSetting(g_sAppTitle, kConfig, continueSettingKey(), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

EditDialog::~EditDialog() = default;

QString EditDialog::continueSettingKey() const
{
    return objectName().toUpper() + QStringLiteral("_CHKCUNTINUE");
}

void EditDialog::placeButtonBar(SSPanel* bar, int barWidth)
{
    for (QWidget* w : {static_cast<QWidget*>(m_chkCun), static_cast<QWidget*>(m_lblInfo), static_cast<QWidget*>(m_btnSave),
                       static_cast<QWidget*>(m_btnClose)})
        w->setParent(bar);
    m_chkCun->hide();
    WindowParts::Place(m_chkCun, 150, 150, 2100, 255);
    WindowParts::Place(m_lblInfo, 2310, 150, 2100, 255);
    // The buttons are placed from the right edge inwards. In a bar 7800 wide, with buttons 1200
    // wide, the close button would start at 6510 and the save button at 5280.
    const int closeLeft = barWidth - 90 - WindowParts::kButtonWidth;
    WindowParts::Place(m_btnClose, closeLeft, 90, WindowParts::kButtonWidth, WindowParts::kButtonHeight);
    WindowParts::Place(m_btnSave, closeLeft - 30 - WindowParts::kButtonWidth, 90, WindowParts::kButtonWidth,
                       WindowParts::kButtonHeight);
}

void EditDialog::makeTextBoxes(int count)
{
    for (int i = 0; i < count; ++i) {
        auto* box = new DUText(this);
        box->setObjectName(QStringLiteral("txtData_%1").arg(i));
        box->setIndex(i);
        txtData.push_back(box);
    }
}

// Calls virtual hooks, so it has to run from the derived constructor: during the base constructor
// the derived overrides are not yet in effect.
void EditDialog::Form_Load()
{
    SetFormStyle(this, true);
    WindowParts::CentreOnScreen(*this);
    m_mode = UpdateModeNew;
    SetMaxLengths();
    ClearFields();
    // The box starts ticked when no setting has been stored; any stored value other than "1"
    // unticks it.
    m_chkCun->setChecked(GetSetting(g_sAppTitle, kConfig, continueSettingKey(), QStringLiteral("1")) == QLatin1String("1"));
}

void EditDialog::ClearFields()
{
    // An AcceptType of 1 starts with "0" instead of an empty text.
    for (DUText* box : txtData)
        box->setText(box->AcceptType() == 1 ? QStringLiteral("0") : QString());
    if (txtBigo)
        txtBigo->clear();
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
}

void EditDialog::SetFormMode(qint32 Mode, QWidget* Frm, qint64 iCode, const QString& sName)
{
    m_mode = Mode;
    // A stored record changes only by keys typed on seeing it: what was typed before its window showed
    // (Enter on a list row and the keys behind it) was meant for the list.
    TakeOnlyKeysPressedAfterShown(*this, Mode == UpdateModeEdit);
    m_chkCun->hide();
    // A null Frm leaves an earlier caller in place.
    if (Frm)
        m_caller = Frm;
    if (Mode == UpdateModeNew) {
        setWindowTitle(m_def.newCaption);
        if (m_caller && m_caller->objectName().compare(m_def.listWindow, Qt::CaseInsensitive) == 0)
            m_chkCun->show();
        TakeName(sName);
    } else if (Mode == UpdateModeEdit) {
        setWindowTitle(m_def.editCaption);
        m_key = iCode;
        loadRecord(iCode);
    }
}

// Only an AppError is caught and shown here; any other exception passes on to the caller of
// SetFormMode.
void EditDialog::loadRecord(qint64 key)
{
    try {
        DispRec(key);
    } catch (const AppError& error) {
        ShowProcedureError(error, QStringLiteral(") in procedure DispRec of Form ") + objectName());
    }
}

SaveOutcome EditDialog::Save()
{
    if (!CheckFields())
        return SaveOutcome::Cancelled;
    const qint64 keyBefore = m_key;
    SaveOutcome outcome = SaveOutcome::Failed;
    try {
        outcome = SaveRecord();
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        outcome = SaveOutcome::Failed;
    }
    if (outcome != SaveOutcome::Saved) {
        // An insert may have stored its new key through setRecordKey before a later write failed,
        // so the old key is put back. Without this a retry would start with the key of a record
        // that was not saved.
        m_key = keyBefore;
        // Cancelled gets no message here, because the entity has already shown its own.
        if (outcome == SaveOutcome::Failed)
            MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
        return outcome;
    }
    // The caller is told before the fields are cleared, since NameText and StandText supply what
    // it receives and the name would otherwise be gone.
    notifyCaller();
    ShowFloatMsg(QStringLiteral("자료가 저장되었습니다."), 500, 1);
    // isHidden tells whether the box itself was hidden, whatever the visibility of the dialog
    // around it. Clearing for another record needs a new record, a box that SetFormMode has shown,
    // and a tick; in every other case the dialog closes.
    if (m_mode == UpdateModeNew && !m_chkCun->isHidden() && m_chkCun->isChecked()) {
        ClearFields();
        if (QWidget* first = FirstField())
            first->setFocus(Qt::OtherFocusReason);
    } else {
        accept();
    }
    return SaveOutcome::Saved;
}

void EditDialog::notifyCaller()
{
    // The QPointer turns null when the calling window is destroyed, so the save still completes
    // and nobody is told.
    if (!m_caller)
        return;
    CallSyncUpdate(m_caller, m_def.syncUpdateCallers, m_mode, m_key);
    CallInputData(m_caller, m_def.inputDataCallers, this, m_key, NameText(), StandText());
}

bool EditDialog::previewKey(QKeyEvent& event)
{
    // Ctrl and Alt combinations go on to KeyPreview, while Shift is not tested, so Shift+F2 saves
    // like F2.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && event.key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (plain && event.key() == Qt::Key_F2) {
        // As a click on 저장: the field being left runs its leaving rules, and the save goes on even
        // when a rule took the focus back (an invalid business number stays as typed).
        BeforeSave();
        // Moving the focus runs handlers that may delete this dialog. The guard is tested first,
        // so m_btnSave is not touched after that; a hidden or disabled button also stops the save.
        QPointer<EditDialog> self = this;
        focusButton(m_btnSave);
        if (self && m_btnSave->isVisible() && m_btnSave->isEnabled())
            Save();
        // The key counts as handled even when no save took place, so F2 does not travel further.
        return true;
    }
    return KeyPreview::previewKey(event);
}
