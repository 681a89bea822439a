/*
 * Edits the header or the footer of the sheet in g_objPrintSheet as a small grid with a left, a
 * centre and a right text on each line. Loading splits the stored code string into tokens and
 * fills the grid from them; saving walks the grid and writes a new string. In between, the text
 * lives in the table items, while m_cellFonts and m_pageCells hold the fonts and page-number marks
 * that showCell puts on the items. Rows and columns count from 1 here and drop to 0-based only at
 * the table. The grid holds one of the two strings at a time, so switching reloads it.
 */
#include "grid/print/FrmSPPrint_HeaderFooter.h"

#include <QApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cmath>

#include "core/modMsgBox.h"
#include "grid/print/HeaderFooterCode.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"

namespace {

const QString kDialogFont = QStringLiteral("MS Sans Serif");
constexpr double kDialogFontSize = 8.25;
constexpr int kTextRunLimit = 100;
const QColor kPageNumberColour(128, 128, 128);

// Tells the window when a text cell goes into editing.
class EditStartDelegate : public QStyledItemDelegate {
public:
    EditStartDelegate(std::function<void(int column)> started, QObject* parent)
        : QStyledItemDelegate(parent), m_started(std::move(started))
    {
    }
    // The view calls this at the moment it opens an editor, so the callback runs before any
    // character is typed. The editor itself is the standard one.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The model counts columns from 0, the window from 1.
        m_started(index.column() + 1);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    std::function<void(int column)> m_started;
};

// Filters the editor grid's mouse: the right button released asks for the page-number switch.
class RightReleaseFilter : public QObject {
public:
    RightReleaseFilter(std::function<void()> released, QObject* parent) : QObject(parent), m_released(std::move(released)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            m_released();
        // False lets the event go on to the table, which still does its own release handling.
        return false;
    }

private:
    std::function<void()> m_released;
};

// Text sits in the odd columns; the even column to the right of each holds its font button. The
// loops that step by 2 from column 1 rely on the same layout.
bool isTextColumn(int column)
{
    return column == 1 || column == 3 || column == 5;
}

// Position and size are twips relative to the parent, which also owns the label.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height = 255)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(Twips::toPixelRect(left, top, width, height));
    return l;
}

}  // namespace

FrmSPPrint_HeaderFooter::FrmSPPrint_HeaderFooter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSPPrint_HeaderFooter"));
    setWindowTitle(QStringLiteral("Change Header/Footer Attributes"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A little wider than designed: the instruction lines are longer in the Korean fonts used here.
    setFixedSize(Twips::toPixelsX(10260), Twips::toPixelsY(5865));
    QFont f(kDialogFont);
    f.setPointSizeF(kDialogFontSize);
    // Must come before InitSpread, which measures its column widths and builds the button font
    // from the dialog's font.
    setFont(f);

    QLabel* heading = label(this, "Label2_0", QStringLiteral("  To customize header or footer text:"), 240, 120, 6000);
    QFont bold = font();
    bold.setBold(true);
    heading->setFont(bold);
    label(this, "Label2_1", QStringLiteral("1. Choose to apply text to the Header or Footer"), 720, 420, 8000);
    label(this, "Label2_2", QStringLiteral("2. Enter your text below and press the OK button to save your changes"), 720, 720,
          8500);
    label(this, "Label3_0",
          QStringLiteral("- Text in the first column will be left justified, center column will be centered, and the "
                         "right column will be right justified"),
          900, 1020, 9300);
    label(this, "Label3_1",
          QStringLiteral("- You can change the font characteristics by pressing the button next to the selected cell"), 900, 1320,
          9300);

    auto* frame = new QGroupBox(QStringLiteral("Apply to"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(Twips::toPixelRect(300, 1680, 9195, 975));
    m_header = new QRadioButton(QStringLiteral("Header Text"), frame);
    m_header->setObjectName(QStringLiteral("Option3_0"));
    m_header->setGeometry(Twips::toPixelRect(660, 300, 1500, 255));
    m_footer = new QRadioButton(QStringLiteral("FooterText"), frame);
    m_footer->setObjectName(QStringLiteral("Option3_1"));
    m_footer->setGeometry(Twips::toPixelRect(660, 600, 1500, 255));
    m_save = new QPushButton(QStringLiteral("Save Header Text"), frame);
    m_save->setObjectName(QStringLiteral("Command3"));
    m_save->setGeometry(Twips::toPixelRect(2280, 420, 1695, 315));
    m_save->setEnabled(false);
    // A push button in a dialog is auto-default and would take over Enter when it has the focus.
    // Switched off here and on the other buttons, so that Enter stays with OK.
    m_save->setAutoDefault(false);
    auto* hint =
        new QLabel(QStringLiteral("Press the Save button before changing the 'Apply to' to avoid losing your changes"), frame);
    hint->setObjectName(QStringLiteral("Label3_2"));
    hint->setWordWrap(true);
    hint->setGeometry(Twips::toPixelRect(4080, 300, 3500, 510));
    auto* reset = new QPushButton(QStringLiteral("Reset Text"), frame);
    reset->setObjectName(QStringLiteral("Command4"));
    reset->setGeometry(Twips::toPixelRect(7680, 240, 1215, 315));
    reset->setAutoDefault(false);
    auto* defaults = new QPushButton(QStringLiteral("기본값"), frame);
    defaults->setObjectName(QStringLiteral("Command5"));
    defaults->setGeometry(Twips::toPixelRect(7680, 600, 1215, 315));
    defaults->setAutoDefault(false);

    InitSpread();

    QLabel* insertHint = label(this, "Label1_0", QStringLiteral("To Insert Page Numbers:"), 180, 5100, 2250);
    insertHint->setFont(bold);
    insertHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(this, "Label1_1", QStringLiteral("Right click the mouse to insert/remove page numbering to the highlighted cell"), 2520,
          5040, 4100, 480)
        ->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(Twips::toPixelRect(6720, 5160, 1095, 375));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setGeometry(Twips::toPixelRect(8100, 5160, 1095, 375));
    cancel->setAutoDefault(false);

    // OK saves just the text that is in the grid, header or footer, whichever is chosen; the other
    // one keeps what was last saved for it.
    connect(ok, &QPushButton::clicked, this, [this] {
        SaveConfiguration();
        accept();
    });
    // Cancel drops what is in the grid, but not what Save or Reset Text has already written to the
    // sheet's properties.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        SaveConfiguration();
        m_save->setEnabled(false);
    });
    connect(reset, &QPushButton::clicked, this, &FrmSPPrint_HeaderFooter::resetText);
    // clicked is sent for the user's clicks and not for setChecked, so the constructor has to set
    // the bold font and load the header itself below.
    connect(m_header, &QRadioButton::clicked, this, &FrmSPPrint_HeaderFooter::applyToChanged);
    connect(m_footer, &QRadioButton::clicked, this, &FrmSPPrint_HeaderFooter::applyToChanged);

    m_header->setChecked(true);
    QFont chosen = m_header->font();
    chosen.setBold(true);
    m_header->setFont(chosen);
    GetHeaderDetail(g_objPrintSheet ? SpreadPrintProps::of(*g_objPrintSheet).PrintHeader : QString());
}

void FrmSPPrint_HeaderFooter::InitSpread()
{
    m_sheet = new QTableWidget(kLines, kCols, this);
    m_sheet->setObjectName(QStringLiteral("fpSpread1"));
    m_sheet->setGeometry(Twips::toPixelRect(360, 2820, 9195, 2115));
    m_sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sheet->setSelectionMode(QAbstractItemView::SingleSelection);
    // setItemDelegate does not take ownership, so the table is given as the delegate's parent.
    // Opening an editor in a text cell is what enables the Save button.
    m_sheet->setItemDelegate(new EditStartDelegate(
        [this](int column) {
            if (isTextColumn(column))
                m_save->setEnabled(true);
        },
        m_sheet));
    // An item view gets its mouse events on the viewport, so a filter on the table itself would
    // miss them.
    m_sheet->viewport()->installEventFilter(new RightReleaseFilter([this] { rightClickActiveCell(); }, m_sheet));
    const double charWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    m_sheet->verticalHeader()->setFixedWidth(qRound(5 * charWidth) + 12);
    QStringList lines;
    for (int r = 1; r <= kLines; ++r)
        lines << QStringLiteral("Line %1").arg(r);
    m_sheet->setVerticalHeaderLabels(lines);
    m_sheet->setHorizontalHeaderLabels({QStringLiteral("Left Justify"), QString(), QStringLiteral("Center"), QString(),
                                        QStringLiteral("Right Justify"), QString()});
    QFont buttonFont = font();
    buttonFont.setBold(true);
    for (int c = 1; c <= kCols; ++c) {
        // Room for 20 digits in a text column and 3 in a button column, plus 6 pixels: with digits
        // 6 pixels wide that gives 126 and 24.
        m_sheet->setColumnWidth(c - 1, qRound((isTextColumn(c) ? 20 : 3) * charWidth) + 6);
        for (int r = 1; r <= kLines; ++r) {
            if (isTextColumn(c)) {
                // Each text cell needs an item from the start, because setCellText and showCell do
                // nothing where there is none.
                m_sheet->setItem(r - 1, c - 1, new QTableWidgetItem);
                continue;
            }
            auto* button = new QPushButton(QStringLiteral("..."));
            button->setObjectName(QStringLiteral("cmdFont_%1_%2").arg(r).arg(c));
            button->setFont(buttonFont);
            button->setAutoDefault(false);
            button->setStyleSheet(QStringLiteral("border: 1px solid rgb(192,192,192);"));
            // r and c are captured by value, so each button keeps its own cell; chooseFont takes
            // the column first.
            connect(button, &QPushButton::clicked, this, [this, r, c] { chooseFont(c, r); });
            m_sheet->setCellWidget(r - 1, c - 1, button);
        }
    }
}

// --- cells -------------------------------------------------------------------------------------------------

QString FrmSPPrint_HeaderFooter::cellText(int column, int row) const
{
    // Font-button cells hold a widget and no item, so they read as empty.
    const QTableWidgetItem* item = m_sheet->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

void FrmSPPrint_HeaderFooter::setCellText(int column, int row, const QString& text)
{
    if (QTableWidgetItem* item = m_sheet->item(row - 1, column - 1))
        item->setText(text);
}

// No range check: the row must be 1 to kLines and the column 1 to kCols, as the arrays are indexed
// directly with the 1-based numbers.
FrmSPPrint_HeaderFooter::CellFont FrmSPPrint_HeaderFooter::cellFont(int column, int row) const
{
    return m_cellFonts[size_t(row)][size_t(column)];
}

bool FrmSPPrint_HeaderFooter::isPageNumberCell(int column, int row) const
{
    return m_pageCells[size_t(row)][size_t(column)];
}

// Brings the item in line with m_cellFonts and m_pageCells, so it has to be called after either
// changes. An empty name or a size of 0 or less falls back to the dialog's font, since Qt accepts
// only point sizes above 0.
void FrmSPPrint_HeaderFooter::showCell(int column, int row)
{
    QTableWidgetItem* item = m_sheet->item(row - 1, column - 1);
    if (!item)
        return;
    const CellFont& cf = m_cellFonts[size_t(row)][size_t(column)];
    QFont f(cf.name.isEmpty() ? kDialogFont : cf.name);
    f.setPointSizeF(cf.size > 0 ? cf.size : kDialogFontSize);
    f.setBold(cf.bold);
    f.setItalic(cf.italic);
    f.setUnderline(cf.underline);
    f.setStrikeOut(cf.strike);
    item->setFont(f);
    const bool page = m_pageCells[size_t(row)][size_t(column)];
    item->setForeground(page ? kPageNumberColour : QColor(Qt::black));
    // A page-number cell is static text: it is not typed into.
    item->setFlags(page ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                        : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
}

void FrmSPPrint_HeaderFooter::makePageNumberCell(int column, int row)
{
    // The mark is set before showCell, which takes the grey colour and the read-only flags from
    // it.
    m_pageCells[size_t(row)][size_t(column)] = true;
    setCellText(column, row, pageNumberText());
    showCell(column, row);
}

void FrmSPPrint_HeaderFooter::makeTextCell(int column, int row)
{
    m_pageCells[size_t(row)][size_t(column)] = false;
    setCellText(column, row, QString());
    showCell(column, row);
}

// Starts the left, centre or right section during loading and gives its cell the font built up so
// far. Font codes therefore count for a cell only when they stand before its /l, /c or /r, which
// is the order GetCellData writes. On a line past kLines the column still changes, but no cell is
// touched.
void FrmSPPrint_HeaderFooter::AddCellData(int column)
{
    m_col = column;
    if (m_row >= 1 && m_row <= kLines) {
        m_cellFonts[size_t(m_row)][size_t(column)] = m_font;
        showCell(column, m_row);
    }
}

// --- loading -----------------------------------------------------------------------------------------------

void FrmSPPrint_HeaderFooter::GetHeaderDetail(const QString& detailtext)
{
    // Cleared cells are empty text cells in the editor's own font.
    const CellFont plain{kDialogFont, kDialogFontSize, false, false, false, false};
    for (int r = 1; r <= kLines; ++r)
        for (int c = 1; c <= kCols; c += 2) {
            // The font is set first because makeTextCell ends in showCell, which draws with it.
            // Clearing the page marks matters too: setText below refuses to write into a marked
            // cell.
            m_cellFonts[size_t(r)][size_t(c)] = plain;
            makeTextCell(c, r);
        }
    if (detailtext.isEmpty())
        return;
    // Text that comes before any section code goes to the left cell of the first line.
    m_row = 1;
    m_col = 1;
    using HeaderFooterCode::Kind;
    const HeaderFooterCode::Tokens read = HeaderFooterCode::tokenize(detailtext);
    QString run;  // text and "//" that follow each other make one cell text
    // Replaces the whole cell text, which is why run has to grow: "a//b" writes "a", then "a/",
    // then "a/b". Text after a page number in the same cell is passed over.
    const auto setText = [this](const QString& text) {
        if (m_row >= 1 && m_row <= kLines && !m_pageCells[size_t(m_row)][size_t(m_col)])
            setCellText(m_col, m_row, text);
    };
    for (const HeaderFooterCode::Token& t : read.tokens) {
        if (t.kind != Kind::Text && t.kind != Kind::Slash)
            run.clear();
        switch (t.kind) {
        case Kind::Text:
            // A run of 100 characters or more, or one with no code after it, ends the loading.
            if (t.text.size() >= kTextRunLimit || t.atEnd)
                return;
            run += t.text;
            setText(run);
            break;
        case Kind::Slash:
            run += QLatin1Char('/');
            setText(run);
            break;
        // The column stays as it was. Lines beyond kLines are still counted, and the range checks
        // keep their contents out of the grid.
        case Kind::NewLine: ++m_row; break;
        case Kind::Left: AddCellData(1); break;
        case Kind::Center: AddCellData(3); break;
        case Kind::Right: AddCellData(5); break;
        // Both kinds become the same page-number cell, which is saved as /p.
        case Kind::PageNumber:
        case Kind::PageCount:
            if (m_row >= 1 && m_row <= kLines)
                makePageNumberCell(m_col, m_row);
            break;
        case Kind::FontName: m_font.name = t.text; break;
        case Kind::FontSize:
            // A size that cannot be read leaves the current one in force; others are rounded to
            // whole points.
            if (const auto size = HeaderFooterCode::fontSize(t.text))
                m_font.size = std::nearbyint(*size);
            break;
        case Kind::Bold: m_font.bold = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Italic: m_font.italic = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Underline: m_font.underline = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Strike: m_font.strike = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::StoreFont:
            if (t.arg.isDigit())
                m_stored[size_t(t.arg.digitValue())] = m_font;
            break;
        // Slot 0 can be stored but is not recalled; a recalled slot replaces the whole current
        // font, not just its name.
        case Kind::UseFont:
            if (t.arg.isDigit() && t.arg.digitValue() > 0)
                m_font = m_stored[size_t(t.arg.digitValue())];
            break;
        case Kind::Unknown: break;
        }
    }
    // The tokens handed over before the stop have already been applied, so the grid keeps them
    // when the message appears.
    if (read.stop == HeaderFooterCode::Stop::FontName)
        MsgPlain(QStringLiteral("Error parsing FONT NAME"), QStringLiteral("GetHeaderDetail"));
    else if (read.stop == HeaderFooterCode::Stop::FontSize)
        MsgPlain(QStringLiteral("Error parsing FONT SIZE"), QStringLiteral("GetHeaderDetail"));
}

// --- saving ------------------------------------------------------------------------------------------------

QString FrmSPPrint_HeaderFooter::GetCellData(int column, int row) const
{
    const CellFont& f = m_cellFonts[size_t(row)][size_t(column)];
    const QChar q(QLatin1Char('"'));
    const auto onOff = [](const char* code, bool on) { return QLatin1String(code) + (on ? QLatin1Char('1') : QLatin1Char('0')); };
    // The size is written in whole points, with halves going to the even number: 10.5 becomes 10
    // and 11.5 becomes 12.
    QString out = QStringLiteral("/fn") + q + f.name + q + QStringLiteral("/fz") + q
                  + QString::number(qint64(std::nearbyint(f.size))) + q + onOff("/fb", f.bold) + onOff("/fi", f.italic)
                  + onOff("/fu", f.underline) + onOff("/fk", f.strike);
    out += column == 1 ? QStringLiteral("/l") : column == 3 ? QStringLiteral("/c") : QStringLiteral("/r");
    // A page number is recognised by its text, not by m_pageCells, so the same words typed by hand
    // are saved as /p as well.
    const QString text = cellText(column, row);
    // Typed text prints as typed: its "/" are doubled.
    out += text == pageNumberText() ? QStringLiteral("/p") : HeaderFooterCode::escapeText(text);
    return out;
}

void FrmSPPrint_HeaderFooter::SaveConfiguration()
{
    // A cell being edited counts with the text typed so far: leaving the cell ends the editing.
    const QModelIndex current = m_sheet->currentIndex();
    m_sheet->setCurrentIndex(QModelIndex());
    m_sheet->setCurrentIndex(current);
    QCoreApplication::processEvents();
    // Finds the last line with any text; nothing is written for the lines after it. With the whole
    // grid empty it stays 0 and an empty string is saved.
    int last = 0;
    for (int r = 1; r <= kLines; ++r)
        for (int c = 1; c <= kCols; c += 2)
            if (!cellText(c, r).isEmpty())
                last = r;
    QString code;
    for (int r = 1; r <= last; ++r) {
        for (int c = 1; c <= kCols; c += 2)
            if (!cellText(c, r).isEmpty())
                code += GetCellData(c, r);
        code += QStringLiteral("/n");
    }
    if (!g_objPrintSheet)
        return;
    SpreadPrintProps& props = SpreadPrintProps::of(*g_objPrintSheet);
    (headerChosen() ? props.PrintHeader : props.PrintFooter) = code;
}

// --- commands ----------------------------------------------------------------------------------------------

bool FrmSPPrint_HeaderFooter::headerChosen() const
{
    return m_header->isChecked();
}

// Without a print sheet this is empty, and loading it just clears the grid.
QString FrmSPPrint_HeaderFooter::chosenString() const
{
    if (!g_objPrintSheet)
        return {};
    const SpreadPrintProps& props = SpreadPrintProps::of(*g_objPrintSheet);
    return headerChosen() ? props.PrintHeader : props.PrintFooter;
}

// Shows the stored string of the new choice. Edits in the grid are not saved first, hence the hint
// beside the Save button.
void FrmSPPrint_HeaderFooter::applyToChanged()
{
    const bool header = headerChosen();
    QFont on = m_header->font();
    on.setBold(true);
    QFont off = on;
    off.setBold(false);
    m_header->setFont(header ? on : off);
    m_footer->setFont(header ? off : on);
    m_save->setText(header ? QStringLiteral("Save Header Text") : QStringLiteral("Save Footer Text"));
    GetHeaderDetail(chosenString());
}

void FrmSPPrint_HeaderFooter::resetText()
{
    MessageRequest ask;
    ask.text = QStringLiteral("Are you sure you want to clear the text and formatting for the selected header?");
    ask.title = QStringLiteral("Clear Text");
    ask.buttons = MsgButtons::YesNo;
    ask.defaultAnswer = vbYes;
    if (messageService().showMessage(ask) != vbYes)
        return;
    // The stored string is cleared at once, without waiting for Save or OK; the reload then
    // empties the grid.
    if (g_objPrintSheet) {
        SpreadPrintProps& props = SpreadPrintProps::of(*g_objPrintSheet);
        (headerChosen() ? props.PrintHeader : props.PrintFooter).clear();
    }
    GetHeaderDetail(chosenString());
}

void FrmSPPrint_HeaderFooter::rightClickActiveCell()
{
    // With no current cell the table answers -1, which becomes 0 here and fails the check below.
    const int column = m_sheet->currentColumn() + 1;
    const int row = m_sheet->currentRow() + 1;
    if (!isTextColumn(column) || row < 1 || row > kLines)
        return;
    const QString text = cellText(column, row);
    // A second right click takes the page number out again and leaves an empty cell that can be
    // typed into; its font stays.
    if (text == pageNumberText()) {
        makeTextCell(column, row);
        return;
    }
    if (!text.isEmpty()
        && MsgYesNo(QStringLiteral("Inserting page numbering in this cell will overwrite your exiting text.  Do you "
                                   "want to replace the existing text with page numbers?"),
                    QStringLiteral("Replace Existing Text"), true)
               != vbYes)
        return;
    makePageNumberCell(column, row);
}

void FrmSPPrint_HeaderFooter::chooseFont(int buttonColumn, int row)
{
    // The button serves the text cell on its left: button column 4 sets the font of column 3.
    const int column = buttonColumn - 1;
    if (!isTextColumn(column) || row < 1 || row > kLines)
        return;
    CellFont& cf = m_cellFonts[size_t(row)][size_t(column)];
    QFont start(cf.name.isEmpty() ? kDialogFont : cf.name);
    start.setPointSizeF(cf.size > 0 ? cf.size : kDialogFontSize);
    start.setBold(cf.bold);
    start.setItalic(cf.italic);
    start.setUnderline(cf.underline);
    start.setStrikeOut(cf.strike);
    QFontDialog dialog(start, this);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    if (ExecDialog(dialog) == QDialog::Accepted)
        takeFont(column, row, dialog.selectedFont());
}

void FrmSPPrint_HeaderFooter::takeFont(int column, int row, const QFont& chosen)
{
    if (!isTextColumn(column) || row < 1 || row > kLines)
        return;
    // The colour chosen with the font is not taken.
    CellFont& cf = m_cellFonts[size_t(row)][size_t(column)];
    cf.name = chosen.family();
    // Kept unrounded, so the grid shows the size as chosen; rounding happens when the cell is
    // saved.
    cf.size = chosen.pointSizeF();
    cf.bold = chosen.bold();
    cf.italic = chosen.italic();
    cf.underline = chosen.underline();
    cf.strike = chosen.strikeOut();
    showCell(column, row);
}
