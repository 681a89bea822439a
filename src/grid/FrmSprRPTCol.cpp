/*
 * Shows a grid's visible columns as a tick list and stores the ticks in an ini file. SetParam
 * fills the list and belongs before the dialog is shown, since the itemChanged handler counts
 * ticks as changes only while the window is visible. Each item carries its grid column number
 * under kColumnRole, which ties a list row to its key in the file. A tick sets m_changed, a
 * completed save clears it, and done asks before closing while it is set.
 */
#include "grid/FrmSprRPTCol.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "ui/Twips.h"

namespace {

constexpr int kColumnRole = Qt::UserRole;

// Grids of one window share its file, so their names must differ for their choices to stay apart.
QString sectionOf(const SpreadGrid& grid)
{
    return grid.Name() + QStringLiteral("_RPTCOL");
}

}  // namespace

FrmSprRPTCol::FrmSprRPTCol(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSprRPTCol"));
    setWindowTitle(QStringLiteral("보고서용 컬럼설정"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(4245), Twips::toPixelsY(6585));

    m_chkAll = new QCheckBox(QStringLiteral("전체(&A)"), this);
    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    m_chkAll->setGeometry(Twips::toPixelRect(90, 135, 960, 225));

    m_cmdSave = new QPushButton(QStringLiteral("저장(&S)"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->setGeometry(Twips::toPixelRect(1710, 45, 1230, 420));
    m_cmdSave->setAutoDefault(false);
    m_cmdClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(Twips::toPixelRect(2970, 45, 1230, 420));
    m_cmdClose->setAutoDefault(false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(Twips::toPixelRect(45, 540, 4155, 5685));
    QFont listFont(QStringLiteral("굴림"));
    listFont.setPointSizeF(9.75);
    m_list->setFont(listFont);

    m_label = new QLabel(QStringLiteral("- 체크한 컬럼만 보고서에 나타납니다."), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(Twips::toPixelRect(90, 6345, 4065, 195));

    connect(m_chkAll, &QCheckBox::clicked, this, &FrmSprRPTCol::chkAll_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &FrmSprRPTCol::cmdSave_Click);
    // Esc and the close box reject the dialog, as cmdClose does.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Ticks made before the window shows (by SetParam) are no change of the user's.
    connect(m_list, &QListWidget::itemChanged, this, [this] {
        if (isVisible())
            m_changed = true;
    });
}

void FrmSprRPTCol::SetParam(QWidget* Frm, SpreadGrid* sp)
{
    m_form = Frm;
    m_grid = sp;
    // The old list goes even when an argument is null, so no items of an earlier grid remain.
    m_list->clear();
    if (!sp || !Frm)
        return;
    // ColHidden and Text take no position: they work on the grid's current Row and Col, so setCol
    // has to come first in each pass. Row 0 is the header row.
    sp->setRow(0);
    for (int i = 1; i <= sp->MaxCols(); ++i) {
        sp->setCol(i);
        if (sp->ColHidden())
            continue;
        auto* item = new QListWidgetItem(sp->Text(), m_list);
        item->setData(kColumnRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    const QString file = FormIniPath(Frm->objectName());
    if (!QFile::exists(file))
        return;
    const QString section = sectionOf(*sp);
    // Keys come from the stored column number, not the list row: with column 2 hidden, rows 0 and
    // 1 use the keys "1" and "3".
    for (int n = 0; n < m_list->count(); ++n) {
        QListWidgetItem* item = m_list->item(n);
        const QString key = QString::number(item->data(kColumnRole).toInt());
        const QString stored = PrivateProfile::GetPrivateProfileString(section, key, QStringLiteral("1"), file);
        // Only the first character decides: "1" ticks the item, while "0" or an empty value
        // unticks it. The default "1" covers a column that has no key yet.
        item->setCheckState(stored.left(1) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    }
}

void FrmSprRPTCol::chkAll_Click(bool checked)
{
    for (int n = 0; n < m_list->count(); ++n)
        m_list->item(n)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Set here as well because itemChanged is not raised for items that already had the wanted
    // state.
    m_changed = true;
}

void FrmSprRPTCol::cmdSave_Click()
{
    // Either pointer is null once its object is destroyed or done has run; nothing is saved then
    // and the dialog stays as it is.
    if (!m_form || !m_grid)
        return;
    // The profile writer does not create folders, so this must come before the first write.
    ProgramFolder::ensureFolder(QStringLiteral("FormIni"));
    const QString file = FormIniPath(m_form->objectName());
    const QString section = sectionOf(*m_grid);
    // Each pass rewrites the file for one key. If the third write fails, the first two keys are
    // already stored, and m_changed stays set.
    for (int n = 0; n < m_list->count(); ++n) {
        const QListWidgetItem* item = m_list->item(n);
        const QString value = item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
        if (!PrivateProfile::WritePrivateProfileString(section, QString::number(item->data(kColumnRole).toInt()), value, file)) {
            ShowProcedureError(75, QStringLiteral("Path/File access error"),
                               QStringLiteral(") in procedure cmdSave_Click of Form FrmSprRPTCol\r\n") + file);
            return;
        }
    }
    MsgPlain(QStringLiteral("저장을 완료하였습니다."));
    // Must be cleared before accept, which runs done and would otherwise ask about unsaved
    // changes.
    m_changed = false;
    accept();
}

void FrmSprRPTCol::done(int result)
{
    // Returning without QDialog::done keeps the window open, with both pointers intact so that a
    // save still works.
    if (m_changed && MsgYesNo(QStringLiteral("수정된 내용이 저장되지 않았습니다. 그래도, 닫으시겠습니까?"), {}, false) != vbYes)
        return;
    m_form = nullptr;
    m_grid = nullptr;
    QDialog::done(result);
}

void FrmSprRPTCol::showEvent(QShowEvent* event)
{
    // The window is centred again at each show, on the part of the screen left free by task bars.
    // A 300 x 400 window in a 1920 x 1040 area at the origin goes to 959 - 149 = 810 and 519 - 199
    // = 320.
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
