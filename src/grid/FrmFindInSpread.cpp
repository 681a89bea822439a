/*
 * Searches a bound grid for the typed text, starting at the active cell, and moves the active cell
 * to the match. SetFormInit has to supply the grid and the column range first, because
 * cmdFind_Click returns at once without a grid. Rows and columns are counted from 1 in the
 * searches, while isColumnHidden takes an index from 0, hence the c - 1 in its calls. On closing,
 * done copies the inputs to g_kept, and the next constructor fills its widgets from there, so the
 * values outlive the dialog object.
 */
#include "grid/FrmFindInSpread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "ui/Twips.h"

namespace {

struct Kept {
    QString text;
    int direction = 0;
    bool sameAll = false;
};
Kept g_kept;

}  // namespace

FrmFindInSpread::FrmFindInSpread(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFindInSpread"));
    setWindowTitle(QStringLiteral("찾기"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(4800), Twips::toPixelsY(1635));

    auto* label0 = new QLabel(QStringLiteral("찾을 내용(&F):"), this);
    label0->setObjectName(QStringLiteral("Label1_0"));
    label0->setGeometry(Twips::toPixelRect(180, 180, 1140, 195));
    m_txtFindWd = new QLineEdit(this);
    m_txtFindWd->setObjectName(QStringLiteral("txtFindWd"));
    m_txtFindWd->setGeometry(Twips::toPixelRect(1395, 135, 3300, 330));
    // Lets eventFilter see the edit's focus events without a QLineEdit subclass.
    m_txtFindWd->installEventFilter(this);
    label0->setBuddy(m_txtFindWd);

    auto* label1 = new QLabel(QStringLiteral("검색 방향(&D):"), this);
    label1->setObjectName(QStringLiteral("Label1_1"));
    label1->setGeometry(Twips::toPixelRect(180, 585, 1140, 195));
    m_cboFindDir = new QComboBox(this);
    m_cboFindDir->setObjectName(QStringLiteral("cboFindDir"));
    m_cboFindDir->addItems({QStringLiteral("행(가로방향)"), QStringLiteral("열(세로방향)")});
    m_cboFindDir->setGeometry(Twips::toPixelRect(1395, 540, 1770, 300));
    label1->setBuddy(m_cboFindDir);

    m_chkSameAll = new QCheckBox(QStringLiteral("완전일치(&A)"), this);
    m_chkSameAll->setObjectName(QStringLiteral("chkSameAll"));
    m_chkSameAll->setGeometry(Twips::toPixelRect(3330, 585, 1320, 240));

    m_cmdFind = new QPushButton(QStringLiteral("다음 찾기(&N)"), this);
    m_cmdFind->setObjectName(QStringLiteral("cmdFind"));
    m_cmdFind->setGeometry(Twips::toPixelRect(2160, 1035, 1230, 420));
    m_cmdFind->setDefault(true);
    m_cmdFind->setAutoDefault(true);
    m_cmdClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(Twips::toPixelRect(3465, 1035, 1230, 420));
    // With autoDefault off, cmdClose does not take over the default role when it gets the focus,
    // so cmdFind stays the default button.
    m_cmdClose->setAutoDefault(false);
    connect(m_cmdFind, &QPushButton::clicked, this, &FrmFindInSpread::cmdFind_Click);
    // Esc and the close box reject the dialog, as cmdClose does.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    m_cboFindDir->setCurrentIndex(0);
    m_txtFindWd->setText(g_kept.text);
    m_cboFindDir->setCurrentIndex(g_kept.direction);
    m_chkSameAll->setChecked(g_kept.sameAll);
}

void FrmFindInSpread::SetFormInit(SpreadGrid* sp, int MinCol, int MaxCol)
{
    m_grid = sp;
    // The searches begin after a given column, so the first column is lowered by one: MinCol -1
    // gives 0, MinCol 3 gives 2.
    m_searchStart = (MinCol == -1 ? 1 : MinCol) - 1;
    // MaxCols is read once here; columns added to the grid later are outside the range until the
    // next call.
    m_lastCol = MaxCol == -1 ? (sp ? sp->MaxCols() : 0) : MaxCol;
}

bool FrmFindInSpread::eventFilter(QObject* watched, QEvent* event)
{
    // The selection waits for the event loop, because a mouse press that gives the focus would
    // place the cursor afterwards and undo an immediate selectAll.
    if (watched == m_txtFindWd && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_txtFindWd, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

int FrmFindInSpread::searchRowVisible(int row, int after, const QString& text, int flag) const
{
    // With matches in hidden column 2 and visible column 5, the first call gives 2, the next
    // starts after 2 and gives 5.
    int c = m_grid->SearchRow(row, after, m_lastCol, text, flag);
    // A match in a hidden column is passed over: the search goes on after it in the same row.
    while (c != -1 && m_grid->isColumnHidden(c - 1))
        c = m_grid->SearchRow(row, c, m_lastCol, text, flag);
    return c;
}

void FrmFindInSpread::cmdFind_Click()
{
    // The QPointer is null before SetFormInit, after done, and once the grid has been destroyed.
    if (!m_grid)
        return;
    const int r0 = m_grid->ActiveRow();
    const int c0 = m_grid->ActiveCol();
    const int n = m_grid->MaxRows();
    const QString text = m_txtFindWd->text();
    const int flag = m_chkSameAll->isChecked() ? Spread::SearchEqual : Spread::SearchPartial;
    int foundCol = -1;
    int foundRow = -1;
    if (m_cboFindDir->currentIndex() == 0) {
        // Starting after the active column makes repeated clicks move on instead of finding the
        // same cell again.
        foundCol = searchRowVisible(r0, c0, text, flag);
        foundRow = r0;
        for (int r = r0 + 1; foundCol == -1 && r <= n; ++r) {
            foundCol = searchRowVisible(r, m_searchStart, text, flag);
            foundRow = r;
        }
        // The wrap ends with the active row itself, this time from its first column, to cover the
        // cells the first call skipped. With row 3 active of 5, the order is 3 (rest), 4, 5, 1, 2,
        // 3.
        for (int r = 1; foundCol == -1 && r <= r0; ++r) {
            foundCol = searchRowVisible(r, m_searchStart, text, flag);
            foundRow = r;
        }
        if (foundCol == -1)
            foundRow = -1;
    } else {
        // The column direction mirrors the row search: the rest of the active column, the columns
        // to its right, then from the first column back to the active one, now from the top.
        foundRow = m_grid->SearchCol(c0, r0, n, text, flag);
        foundCol = c0;
        for (int c = c0 + 1; foundRow == -1 && c <= m_lastCol; ++c) {
            if (m_grid->isColumnHidden(c - 1))
                continue;
            foundRow = m_grid->SearchCol(c, 0, n, text, flag);
            foundCol = c;
        }
        for (int c = m_searchStart + 1; foundRow == -1 && c <= c0; ++c) {
            if (m_grid->isColumnHidden(c - 1))
                continue;
            foundRow = m_grid->SearchCol(c, 0, n, text, flag);
            foundCol = c;
        }
        if (foundRow == -1)
            foundCol = -1;
    }
    // The wrap can end on the active cell when no other searched cell matches; that counts as not
    // found, and the active cell stays put.
    if (foundCol == -1 || (foundCol == c0 && foundRow == r0)) {
        MsgInfo(QStringLiteral("일치하는 데이터가 없습니다."), QStringLiteral("검색실패"));
        return;
    }
    m_grid->SetActiveCell(foundCol, foundRow);
    m_grid->setTopRow(foundRow);
}

void FrmFindInSpread::done(int result)
{
    // The cmdClose button, Esc and the close box all arrive here through reject, so the inputs are
    // kept whichever way the dialog closes.
    g_kept.text = m_txtFindWd->text();
    g_kept.direction = m_cboFindDir->currentIndex();
    g_kept.sameAll = m_chkSameAll->isChecked();
    // A dialog that is shown again needs a new SetFormInit before it can search.
    m_grid = nullptr;
    QDialog::done(result);
}

void FrmFindInSpread::resetKeptValues()
{
    g_kept = Kept();
}
