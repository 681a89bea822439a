/*
 * Shows the printed pages of the grid in g_objPrintSheet and drives them from a bar of buttons.
 * Form_Activate is the central step: it renumbers the page-number column where the grid needs one,
 * binds the page view to the grid and refreshes the counter, once at construction and again after
 * a dialog opened from here closes. Button presses all pass through ButtonCellClicked, which moves
 * the view and then decides whether Next and Previous stay enabled. Because the grid itself is
 * changed while the window is open, done and the destructor both take the column out, and
 * m_unloaded keeps Form_Activate from putting it back.
 */
#include "grid/print/FrmSPPrint_Preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "grid/SpreadGrid.h"
#include "grid/print/FrmSPPrint_PageSetup.h"
#include "grid/print/FrmSPPrint_PrintDlg.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintIcons.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"

namespace {

// The mark by which the added column is recognised: numberPages inserts one only if column 1 lacks
// it, and removePageNumberColumn deletes column 1 only if it has it.
const QString kMergeColTag = QStringLiteral("MERGE_COL");

struct BarButton {
    int col;
    const char* name;
    const char* caption;
    int picture;
};
// In the order shown on the bar. The pictures are those of the enabled state; when disabled, Next
// changes from 7 to 8 and Previous from 3 to 4.
const BarButton kButtons[] = {
    {FrmSPPrint_Preview::ColNext, "cmdNext", "Next", 7},    {FrmSPPrint_Preview::ColPrevious, "cmdPrevious", "Previous", 3},
    {FrmSPPrint_Preview::ColZoom, "cmdZoom", "Zoom", 1},    {FrmSPPrint_Preview::ColPrint, "cmdPrint", "Print", 6},
    {FrmSPPrint_Preview::ColSetup, "cmdSetup", "Setup", 9}, {FrmSPPrint_Preview::ColClose, "cmdClose", "Close", 10},
};

}  // namespace

FrmSPPrint_Preview::FrmSPPrint_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSPPrint_Preview"));
    setWindowTitle(QStringLiteral("스프레드 인쇄 미리보기"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(Twips::toPixelsX(9195), Twips::toPixelsY(7665));
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SetupToolbar();
    layout->addWidget(m_bar);
    m_view = new SpreadPageView(this);
    layout->addWidget(m_view, 1);
    SpreadPrint::setPreviewView(m_view);
    // Connected only now, since UpdatePageCount needs both the counter label from SetupToolbar and
    // the view.
    connect(m_view, &SpreadPageView::PageChanged, this, &FrmSPPrint_Preview::UpdatePageCount);

    // Loading.
    m_bPrintedOK = false;
    // The preview opens with Previous disabled; a move forward by Next enables it.
    DisableButton(ColPrevious, 4);
    ApplyPreviewZoom(g_nPrintZoomType);
    if (g_objPrintSheet && SpreadPrintJob::PrintPageCount(*g_objPrintSheet) == 1)
        DisableButton(ColNext, 8);
    // Comes last, as it works through the view and the counter created above.
    Form_Activate();
}

FrmSPPrint_Preview::~FrmSPPrint_Preview()
{
    // Covers a window destroyed without done having run. After done the tag is gone and the call
    // does nothing.
    removePageNumberColumn();
    // The registered view is cleared only if it is still this window's, so that another preview's
    // registration survives.
    if (SpreadPrint::previewView() == m_view)
        SpreadPrint::setPreviewView(nullptr);
}

void FrmSPPrint_Preview::SetupToolbar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("fpSpread1"));
    m_bar->setAutoFillBackground(true);
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    m_bar->setPalette(pal);
    m_bar->setFixedHeight(Twips::toPixelsY(615));
    QFont barFont(QStringLiteral("MS Sans Serif"));
    barFont.setPointSize(10);
    barFont.setBold(false);
    m_bar->setFont(barFont);
    // The bar's tips: black on light yellow, in the small dialog font.
    m_bar->setStyleSheet(
        QStringLiteral("QToolTip { background-color: #FFFFC0; color: black; font-family: \"MS Sans Serif\"; font-size: 8pt; }"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(Twips::toPixelsX(300) / 3);
    for (const BarButton& b : kButtons) {
        // The counter goes in just before Close, with a stretch on either side: it floats in the
        // free space and Close ends up at the right edge.
        if (b.col == ColClose) {
            m_counter = new QLabel(m_bar);
            m_counter->setObjectName(QStringLiteral("lblPageCount"));
            m_counter->setMinimumWidth(Twips::toPixelsX(1800));
            m_counter->setAlignment(Qt::AlignCenter);
            row->addStretch(1);
            row->addWidget(m_counter);
            row->addStretch(1);
        }
        auto* button = new QToolButton(m_bar);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QLatin1String(b.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(false);
        button->setMinimumHeight(Twips::toPixelsY(615) - 8);
        connect(button, &QToolButton::clicked, this, [this, col = b.col] { ButtonCellClicked(col); });
        m_buttons[b.col] = button;
        row->addWidget(button);
        // Must follow the entry into m_buttons, because setButtonPicture looks the button up with
        // at(), which throws for an unknown column.
        EnableButton(b.col, b.picture);
    }
}

void FrmSPPrint_Preview::setButtonPicture(int col, int picture, bool enabled)
{
    QToolButton* button = m_buttons.at(col);
    // The picture given is the one shown in either state: a disabled button shows its own picture.
    QIcon icon;
    const QPixmap pm = SpreadPrintIcons::barPicture(picture);
    icon.addPixmap(pm, QIcon::Normal);
    // Without a picture of its own for the disabled state, Qt would draw a greyed version of the
    // normal one.
    icon.addPixmap(pm, QIcon::Disabled);
    button->setIcon(icon);
    button->setEnabled(enabled);
    button->setToolTip(enabled ? button->text() : QString());
}

void FrmSPPrint_Preview::DisableButton(int col, int picture)
{
    setButtonPicture(col, picture, false);
}

void FrmSPPrint_Preview::EnableButton(int col, int picture)
{
    setButtonPicture(col, picture, true);
}

bool FrmSPPrint_Preview::isButtonEnabled(int col) const
{
    // A column without a button counts as disabled, so ButtonCellClicked ignores it and textTip
    // gives an empty text.
    const auto it = m_buttons.find(col);
    return it != m_buttons.end() && it->second->isEnabled();
}

QString FrmSPPrint_Preview::textTip(int col) const
{
    if (col == ColCounter)
        return m_counter->text();
    return isButtonEnabled(col) ? m_buttons.at(col)->text() : QString();
}

void FrmSPPrint_Preview::Form_Activate()
{
    SpreadGrid* grid = g_objPrintSheet.data();
    if (!grid) {
        m_view->setSpreadWindow(nullptr);
        UpdatePageCount();
        return;
    }
    // Numbering is needed when the first column merges, or when the column was added by an earlier
    // activation. In that case the numbers are written again, since a dialog may have moved the
    // page breaks.
    if (grid->ColMergeOf(1) != 0 || grid->ColTagOf(1) == kMergeColTag)
        numberPages();
    m_view->setSpreadWindow(grid);
    UpdatePageCount();
}

// Writes each row's page number, counted from 0, into the hidden first column. Needs a grid;
// Form_Activate checks that before the call.
void FrmSPPrint_Preview::numberPages()
{
    SpreadGrid& grid = *g_objPrintSheet;
    SpreadPrintJob::ResetPageBreaks(grid);
    int nextBreak = SpreadPrintJob::NextPageBreak(grid);
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    // Only the first activation inserts the column. Later ones skip this block, so m_savedMerge
    // keeps the former first column's own setting and is not overwritten by the 2 set below.
    if (grid.ColTagOf(1) != kMergeColTag) {
        // The grid is widened before the insert to make room for the shifted columns; removal goes
        // the other way, deleting first and narrowing after.
        grid.setMaxCols(grid.MaxCols() + 1);
        grid.InsertCols(1, 1);
        grid.setCol(1);
        grid.setColTag(kMergeColTag);
        grid.setColHidden(true);
        // After the insert the former first column is column 2.
        m_savedMerge = grid.ColMergeOf(2);
        grid.setCol(2);
        grid.setColMerge(2);
    }
    grid.setCol(1);
    // Merging is off while the numbers are written and comes back on once the column is complete.
    grid.setColMerge(0);
    int number = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        // A break is the first row of a new page, and -1 means that no more follow. With 5 rows
        // and one break at row 3, rows 1 and 2 get 0 and rows 3 to 5 get 1.
        if (nextBreak != -1 && r >= nextBreak) {
            nextBreak = SpreadPrintJob::NextPageBreak(grid);
            ++number;
        }
        grid.SetText(1, r, QString::number(number));
    }
    grid.setCol(1);
    grid.setColMerge(1);
    grid.setReDraw(redraw);
}

void FrmSPPrint_Preview::removePageNumberColumn()
{
    SpreadGrid* grid = g_objPrintSheet.data();
    // The tag check makes repeated calls harmless and protects a real first column from being
    // deleted.
    if (!grid || grid->ColTagOf(1) != kMergeColTag)
        return;
    grid->DeleteCols(1, 1);
    grid->setMaxCols(grid->MaxCols() - 1);
    grid->setCol(1);
    // The former first column is column 1 again and gets back the merge setting it had before the
    // insert.
    grid->setColMerge(m_savedMerge);
}

QString FrmSPPrint_Preview::pageCounterText() const
{
    return m_counter->text();
}

void FrmSPPrint_Preview::UpdatePageCount()
{
    m_counter->setText(QStringLiteral("Page %1 of %2").arg(m_view->PageCurrent()).arg(m_view->pageCount()));
    m_counter->setToolTip(m_counter->text());
}

void FrmSPPrint_Preview::ButtonCellClicked(int col)
{
    if (!isButtonEnabled(col))
        return;
    const int count = m_view->pageCount();
    switch (col) {
    case ColNext:
        if (m_view->PageCurrent() < count) {
            m_view->setPageCurrent(m_view->PageCurrent() + m_view->PagesPerScreen());
            EnableButton(ColNext, 7);
            EnableButton(ColPrevious, 3);
        }
        // Next goes off once the last page is on screen. With 5 pages and 2 per screen the limit
        // is 4: at page 3 it stays enabled, at page 4 or 5 it is disabled.
        if (m_view->PageCurrent() >= count - m_view->PagesPerScreen() + 1)
            DisableButton(ColNext, 8);
        break;
    case ColPrevious:
        if (m_view->PageCurrent() > 1) {
            // Never goes below page 1: from page 2 with 2 pages per screen the result would be 0
            // and becomes 1.
            m_view->setPageCurrent(std::max(1, m_view->PageCurrent() - m_view->PagesPerScreen()));
            EnableButton(ColPrevious, 3);
            EnableButton(ColNext, 7);
        }
        if (m_view->PageCurrent() == 1)
            DisableButton(ColPrevious, 4);
        break;
    case ColZoom: m_view->setZoomState(3); break;
    case ColPrint: openPrintDialog(); break;
    case ColSetup: openPageSetup(); break;
    // Ends in done, which also removes the page-number column.
    case ColClose: reject(); break;
    default: break;
    }
}

void FrmSPPrint_Preview::openPrintDialog()
{
    FrmSPPrint_PrintDlg dialog(this);
    SpreadPrint::trackWindow(&dialog);
    ExecDialog(dialog);
    // A successful print closes this window from inside the dialog. Activating again would then
    // put the page-number column back into the grid after done had removed it.
    if (!m_unloaded)
        Form_Activate();
}

void FrmSPPrint_Preview::openPageSetup()
{
    FrmSPPrint_PageSetup dialog(this);
    SpreadPrint::trackWindow(&dialog);
    ExecDialog(dialog);
    if (!m_unloaded)
        Form_Activate();
}

void FrmSPPrint_Preview::done(int result)
{
    // The clean-up runs once, though done may be called again. The flag also tells openPrintDialog
    // and openPageSetup that the window has closed.
    if (!m_unloaded) {
        m_unloaded = true;
        removePageNumberColumn();
    }
    QDialog::done(result);
}
