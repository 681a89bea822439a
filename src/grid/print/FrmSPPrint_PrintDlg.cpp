/*
 * Asks what to print and how, then starts the print of the grid in g_objPrintSheet. The two halves
 * of the dialog work differently: an option is stored and applied to the grid as soon as it is
 * clicked, while the range is read only when PrintSpread runs. PrintSpread turns the chosen range
 * into print properties, prints, and reports success to the preview. printClicked then closes both
 * windows, or leaves them open if the print did not start. During construction m_loading holds
 * back the reactions meant for the user's own clicks.
 */
#include "grid/print/FrmSPPrint_PrintDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "grid/print/FrmSPPrint_PageSetup.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"
#include "ui/FormPrinter.h"
#include "ui/Twips.h"

namespace {

// One option check box and its place. The option number, not the position in the list, is the
// index into m_options. The list must cover 0 to 8, because the constructor goes through all nine
// pointers when it loads the stored values.
struct OptionBox {
    int option;
    const char* caption;
    int left, top;
};
// Places inside the options frame, in twips.
const OptionBox kOptionBoxes[] = {
    {0, "열 헤더", 240, 255},      {1, "행 헤더", 240, 555},  {2, "그리드 라인", 240, 855},
    {7, "페이지 맞춤", 225, 1170}, {3, "테두리", 2010, 255},  {5, "색상", 2010, 555},
    {6, "그림자", 2010, 855},      {8, "꼬릿말", 2010, 1162}, {4, "데이터셀만", 660, 1410},
};

// A page number as typed, rounded to a whole number (ties to even) and kept within what an int holds.
int pageNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 1;
    // Ties go to the even number: "2.5" gives 2 and "3.5" gives 4.
    const double rounded = std::nearbyint(v);
    // Limited before the cast, since converting a double outside the range of int is undefined.
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

QFont gulimBold()
{
    QFont f(QStringLiteral("굴림"));
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

}  // namespace

// The preview serves as parent unless another is given. It may be null, so each use of m_preview
// is checked first.
FrmSPPrint_PrintDlg::FrmSPPrint_PrintDlg(FrmSPPrint_Preview* preview, QWidget* parent)
    : QDialog(parent ? parent : preview), m_preview(preview)
{
    setObjectName(QStringLiteral("FrmSPPrint_PrintDlg"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(6555), Twips::toPixelsY(2265));

    auto* frame1 = new QGroupBox(QStringLiteral("인쇄 범위"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(Twips::toPixelRect(60, 90, 2715, 1515));
    const char* rangeCaptions[] = {"전체", "선택된 셀들", "현재 페이지", "Pages"};
    for (int i = 0; i < 4; ++i) {
        m_range[size_t(i)] = new QRadioButton(QString::fromUtf8(rangeCaptions[i]), frame1);
        m_range[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // The fourth button is narrower to leave room for the page boxes on its line: it ends at
        // 1140 twips and the first box starts at 1170.
        m_range[size_t(i)]->setGeometry(Twips::toPixelRect(240, 300 + 240 * i, i == 3 ? 900 : 2300, 240));
        connect(m_range[size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            // A change of range toggles two buttons, one off and one on; only the one switched on
            // is acted upon.
            if (on)
                rangeChosen();
        });
    }
    const int boxLeft[] = {1170, 1830};
    for (int i = 0; i < 2; ++i) {
        m_pages[size_t(i)] = new QLineEdit(QStringLiteral("1"), frame1);
        m_pages[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_pages[size_t(i)]->setGeometry(Twips::toPixelRect(boxLeft[i], 1020, 315, 285));
        m_pages[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pages[size_t(i)]->installEventFilter(this);
    }
    auto* to = new QLabel(QStringLiteral("to"), frame1);
    to->setObjectName(QStringLiteral("Label1"));
    to->setGeometry(Twips::toPixelRect(1590, 1080, 225, 195));

    auto* frame2 = new QGroupBox(QStringLiteral("인쇄 옵션"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(Twips::toPixelRect(2820, 90, 3705, 1515));
    for (const OptionBox& b : kOptionBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b.caption), frame2);
        box->setObjectName(QStringLiteral("Check1_%1").arg(b.option));
        box->setGeometry(Twips::toPixelRect(b.left, b.top, 1600, 270));
        if (b.option == 7)
            box->setFont(gulimBold());
        // Option 4 is created and loaded like the others but stays hidden, so the user cannot
        // change it here.
        box->setVisible(b.option != 4);
        // clicked, unlike toggled, is not sent by setChecked, so loading the stored values below
        // does not save them again.
        connect(box, &QCheckBox::clicked, this, [this, n = b.option] { optionClicked(n); });
        m_options[size_t(b.option)] = box;
    }

    m_print = new QPushButton(QStringLiteral("인쇄"), this);
    m_print->setObjectName(QStringLiteral("Command2"));
    m_print->setGeometry(Twips::toPixelRect(60, 1680, 2715, 510));
    m_print->setFont(gulimBold());
    m_print->setDefault(true);
    auto* printerSetup = new QPushButton(QStringLiteral("프린터 설정"), this);
    printerSetup->setObjectName(QStringLiteral("Command4"));
    printerSetup->setGeometry(Twips::toPixelRect(2865, 1680, 1185, 510));
    auto* pageSetup = new QPushButton(QStringLiteral("세부설정"), this);
    pageSetup->setObjectName(QStringLiteral("Command1"));
    pageSetup->setGeometry(Twips::toPixelRect(4095, 1680, 1185, 510));
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName(QStringLiteral("Command3"));
    close->setGeometry(Twips::toPixelRect(5310, 1680, 1185, 510));
    // Keeps Enter on the print button even when one of these three has the focus.
    for (QPushButton* b : {printerSetup, pageSetup, close})
        b->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, &FrmSPPrint_PrintDlg::printClicked);
    connect(printerSetup, &QPushButton::clicked, this, &FrmSPPrint_PrintDlg::printerSetupClicked);
    connect(pageSetup, &QPushButton::clicked, this, &FrmSPPrint_PrintDlg::pageSetupClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Loading: the options as stored; the range always starts at the whole sheet, pages 1 to 1.
    for (int n = 0; n <= 8; ++n)
        m_options[size_t(n)]->setChecked(SpreadPrint::storedOption(n) != 0);
    // With g_nPrintScaling at 0, option 7 is shown unchecked and locked. This changes only the
    // box: the stored value stays as it is.
    if (g_nPrintScaling == 0) {
        m_options[7]->setChecked(false);
        m_options[7]->setEnabled(false);
    }
    m_range[0]->setChecked(true);
    rangeChosen();
    // From here on option clicks take effect, and choosing the page range moves the focus to its
    // first box.
    m_loading = false;
}

void FrmSPPrint_PrintDlg::optionClicked(int option)
{
    if (m_loading)
        return;
    // Stored as 1 or 0 even when there is no grid; the grid, if present, takes the change at once,
    // without waiting for the print.
    const int value = m_options[size_t(option)]->isChecked() ? 1 : 0;
    SpreadPrint::saveSetting(SpreadPrint::optionKey(option), QString::number(value));
    if (g_objPrintSheet)
        SpreadPrint::applyOption(*g_objPrintSheet, option, value);
}

void FrmSPPrint_PrintDlg::rangeChosen()
{
    const bool pages = m_range[3]->isChecked();
    // The page boxes can be edited only while the fourth range is chosen.
    for (QLineEdit* box : m_pages)
        box->setEnabled(pages);
    if (pages && !m_loading)
        m_pages[0]->setFocus();
}

bool FrmSPPrint_PrintDlg::eventFilter(QObject* watched, QEvent* event)
{
    // On release of the key the box already holds the changed text, so the check sees what was
    // typed. The event is passed on in either case.
    if (event->type() == QEvent::KeyRelease)
        for (QLineEdit* box : m_pages)
            if (watched == box)
                pageBoxKeyReleased(box);
    return QDialog::eventFilter(watched, event);
}

void FrmSPPrint_PrintDlg::pageBoxKeyReleased(QLineEdit* box)
{
    bool ok = false;
    box->text().trimmed().toDouble(&ok);
    // An emptied box, or a lone "-", turns into "1" as soon as the key is released. Text pasted
    // with the mouse does not come through here, which is why pageNumber checks again.
    if (!ok)
        box->setText(QStringLiteral("1"));
}

bool FrmSPPrint_PrintDlg::PrintSpread()
{
    if (!g_objPrintSheet)
        return false;
    SpreadGrid& grid = *g_objPrintSheet;
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    // The selected block is handed over through the grid's own Col, Col2, Row and Row2, which
    // therefore stay changed after the call.
    if (m_range[1]->isChecked()) {
        grid.setCol(grid.SelBlockCol1());
        grid.setCol2(grid.SelBlockCol2());
        grid.setRow(grid.SelBlockRow1());
        grid.setRow2(grid.SelBlockRow2());
        props.PrintRange = SpreadPrintProps::RangeBlock;
    } else if (m_range[2]->isChecked()) {
        // The current page comes from the preview's view and is at least 1; without a preview it
        // is page 1.
        props.currentPage = m_preview ? std::max(1, m_preview->pageView()->PageCurrent()) : 1;
        props.PrintRange = SpreadPrintProps::RangeCurrentPage;
    } else if (m_range[3]->isChecked()) {
        props.PrintFromPage = pageNumber(m_pages[0]->text());
        props.PrintToPage = pageNumber(m_pages[1]->text());
        props.PrintRange = SpreadPrintProps::RangePages;
    } else {
        props.PrintRange = SpreadPrintProps::RangeAll;
    }
    // The range properties must be set before this call. On failure the preview is not told of a
    // print, and printClicked keeps the dialog open.
    if (!SpreadPrint::printGrid(grid))
        return false;
    if (m_preview)
        m_preview->m_bPrintedOK = true;
    return true;
}

void FrmSPPrint_PrintDlg::printClicked()
{
    // A print that could not start leaves the dialog open, so that another printer can be chosen.
    if (!PrintSpread())
        return;
    hide();
    // Closes the preview while its openPrintDialog is still waiting for this dialog. done sets
    // m_unloaded, so the preview is not activated again when control returns there.
    if (m_preview)
        m_preview->done(QDialog::Accepted);
    accept();
}

void FrmSPPrint_PrintDlg::printerSetupClicked()
{
    // A reference to the shared printer, not a copy: what the user accepts in the print dialog is
    // set on it directly.
    QPrinter& printer = SpreadPrint::printer();
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The printer chosen here prints this grid and the program's following prints.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        FormPrinter::setCurrentPrinterName(printer.printerName());
    // The grid takes over the paper size chosen with the printer; its margins and orientation are
    // not touched here.
    if (g_objPrintSheet)
        SpreadPrintProps::of(*g_objPrintSheet).pageSize = printer.pageLayout().pageSize();
}

void FrmSPPrint_PrintDlg::pageSetupClicked()
{
    FrmSPPrint_PageSetup dialog(this);
    SpreadPrint::trackWindow(&dialog);
    // The result is not needed: the page setup writes accepted values to the grid itself, and
    // PrintSpread prints with them.
    ExecDialog(dialog);
}
