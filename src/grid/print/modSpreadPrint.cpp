/*
 * Turns stored settings and the caller's defaults into a grid's print properties, prints the grid
 * and steers the preview. Settings are read under the application name and key held in the
 * globals, so these must be set before ApplyPrintSettings runs. That function also keeps the full
 * footer in a global, from which applyOption can bring it back. Paper and job settings live in one
 * shared printer; printGrid copies it for each job and hands the copy to SpreadPrintJob.
 */
#include "grid/print/modSpreadPrint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <array>
#include <cmath>
#include <memory>

#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/print/HeaderFooterCode.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "ui/FormPrinter.h"

QPointer<SpreadGrid> g_objPrintSheet;
QString g_sPrintAppName;
QString g_sPrintRegKey;
qint16 g_nPrintZoomType = 8;
// The footer last built, kept even while option 8 has it switched off.
QString g_sPrintFooter;
// While this is 0, ApplyPrintSettings ignores the stored option 7 and leaves the grid's scaling
// method as it was.
qint16 g_nPrintScaling = 0;

namespace {

constexpr int kTwipsPerInch = 1440;
// An index into zoomTexts, where 8 is Page Height.
constexpr int kDefaultZoom = 8;
const QString kHeaderFont = QStringLiteral("굴림체");

QPointer<SpreadPageView>& previewViewSlot()
{
    // The pointer turns null by itself when the view is destroyed, so previewView does not return
    // a dead view.
    static QPointer<SpreadPageView> view;
    return view;
}

std::vector<QPointer<QDialog>>& openWindows()
{
    static std::vector<QPointer<QDialog>> windows;
    return windows;
}

// The five stored fonts every header and footer starts with.
QString fontDefinitions(int titleFont)
{
    using HeaderFooterCode::fontDefinition;
    // Only font 1 follows titleFont; the other sizes are fixed.
    return fontDefinition(1, kHeaderFont, titleFont, true) + fontDefinition(2, kHeaderFont, 10, true)
           + fontDefinition(3, kHeaderFont, 10, false) + fontDefinition(4, kHeaderFont, 10, true)
           + fontDefinition(5, kHeaderFont, 9, false);
}

// The print system's own job options (CUPS), which the printer dialog keeps under this key of the printer.
constexpr auto kPrintSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A new printer set as `settings` is: the same printer or PDF file, paper, copies and job options.
std::unique_ptr<QPrinter> printerLike(const QPrinter& settings)
{
    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (settings.outputFormat() == QPrinter::NativeFormat) {
        if (!settings.printerName().isEmpty())
            job->setPrinterName(settings.printerName());
    } else {
        job->setOutputFormat(QPrinter::PdfFormat);
        // An empty file name would turn the printer back into the system's printer.
        if (!settings.outputFileName().isEmpty())
            job->setOutputFileName(settings.outputFileName());
    }
    job->setResolution(settings.resolution());
    job->setPageLayout(settings.pageLayout());
    job->setCopyCount(settings.copyCount());
    job->setCollateCopies(settings.collateCopies());
    job->setDuplex(settings.duplex());
    job->setColorMode(settings.colorMode());
    job->setPageOrder(settings.pageOrder());
    job->setDocName(settings.docName());
    job->setCreator(settings.creator());
    const QVariant options = settings.printEngine()->property(kPrintSystemOptions);
    // An invalid value means the source printer has no such options, and the new printer keeps its
    // own.
    if (options.isValid())
        job->printEngine()->setProperty(kPrintSystemOptions, options);
    return job;
}

// A stored number wins over the default, even when it is 0; a missing or unreadable one gives the
// default. 0.5 inch becomes 720 twips.
int twipsOf(const QString& key, double defaultInches)
{
    return int(std::lround(SpreadPrint::numberSetting(key).value_or(defaultInches) * kTwipsPerInch));
}

}  // namespace

void ApplyPrintSettings(SpreadGrid& grid, const QString& sTitle, const QString& sHeadLeft, const QString& sHeadCenter,
                        qint32 printOT, double fLeft, double fRight, double fTop, double fBottom, bool bPrintFoot,
                        const QString& sPrintFootText, qint16 sTitleFont)
{
    using namespace SpreadPrint;
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    // The layout starts from the shared printer's paper, the same that printerLike copies into the
    // job.
    props.pageSize = printer().pageLayout().pageSize();
    props.PrintMarginTop = twipsOf(QStringLiteral("PrintMarginTop"), fTop);
    props.PrintMarginBottom = twipsOf(QStringLiteral("PrintMarginBottom"), fBottom);
    props.PrintMarginLeft = twipsOf(QStringLiteral("PrintMarginLeft"), fLeft);
    props.PrintMarginRight = twipsOf(QStringLiteral("PrintMarginRight"), fRight);
    props.PrintOrientation = int(std::lround(numberSetting(QStringLiteral("PrintOrientation")).value_or(printOT)));
    props.PrintHeader = buildHeader(sTitle, sHeadLeft, sHeadCenter, sTitleFont);
    props.PrintFooter = buildFooter(bPrintFoot, sPrintFootText, sTitleFont, Clock::today());
    // Must come before the footer may be cleared below, or applyOption would have nothing to
    // restore.
    g_sPrintFooter = props.PrintFooter;

    std::array<int, 9> option{};
    // Option 7 is read only when scaling is allowed; the other options are always read.
    for (int n = 0; n <= 8; ++n)
        option[size_t(n)] = n == 7 && g_nPrintScaling == 0 ? 0 : storedOption(n);
    if (g_nPrintScaling != 0)
        props.PrintScalingMethod = option[7];
    props.PrintRange = SpreadPrintProps::RangeAll;
    props.PrintColHeaders = option[0];
    props.PrintRowHeaders = option[1];
    props.PrintBorder = option[3];
    props.PrintColor = option[5];
    props.PrintGridLines = option[2];
    props.PrintShadows = option[6];
    props.PrintDataCellsOnly = 0;
    // Only the grid's footer is emptied; the copy in g_sPrintFooter stays.
    if (option[8] == 0)
        props.PrintFooter.clear();
}

// The index follows the order of zoomTexts: 0 to 6 are percentages, 7 to 9 fit one page, 10 to 13
// show several. Without a preview, or with an index outside 0 to 13, nothing happens.
void ApplyPreviewZoom(qint16 index)
{
    SpreadPageView* view = SpreadPrint::previewView();
    if (!view || index < 0 || index > 13)
        return;
    static const int kPercent[] = {200, 150, 100, 75, 50, 25, 10};
    static const int kMatrix[][2] = {{2, 1}, {3, 1}, {2, 2}, {3, 2}};
    if (index <= 6) {
        // The percentage is set first, so that the view already has the new one when it changes
        // type.
        view->setViewScale(kPercent[index]);
        view->setViewType(SpreadPageView::ViewPercentage);
    } else if (index <= 9) {
        view->setViewType(index == 7   ? SpreadPageView::ViewPageWidth
                          : index == 8 ? SpreadPageView::ViewPageHeight
                                       : SpreadPageView::ViewWholePage);
    } else {
        // Index 13 takes the last row, three across and two down, which is the Six Pages entry.
        view->setPagesAcross(kMatrix[index - 10][0]);
        view->setPagesDown(kMatrix[index - 10][1]);
        view->setViewType(SpreadPageView::ViewMultiplePages);
    }
}

namespace SpreadPrint {

QString settingsAppName()
{
    return g_sPrintAppName + QStringLiteral("_PritSetUp");
}

QString setting(const QString& key, const QString& defaultValue)
{
    return GetSetting(settingsAppName(), g_sPrintRegKey, key, defaultValue);
}

void saveSetting(const QString& key, const QString& value)
{
    SaveSetting(settingsAppName(), g_sPrintRegKey, key, value);
}

std::optional<double> numberSetting(const QString& key)
{
    bool ok = false;
    const double v = setting(key).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString optionKey(int option)
{
    return QStringLiteral("CheckBox_") + QString::number(option);
}

// An option never stored is on, except 7, fitting to one page, which is off. Any number other than
// 0 counts as on, so -1 gives 1.
int storedOption(int option)
{
    const double v = numberSetting(optionKey(option)).value_or(option == 7 ? 0 : 1);
    return v != 0 ? 1 : 0;
}

// Changes one property at once without storing it; the numbers are those of the CheckBox_ keys.
// Option 4 stays off whatever the value, and option 8 puts back the footer that ApplyPrintSettings
// kept.
void applyOption(SpreadGrid& grid, int option, int value)
{
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    switch (option) {
    case 0: props.PrintColHeaders = value; break;
    case 1: props.PrintRowHeaders = value; break;
    case 2: props.PrintGridLines = value; break;
    case 3: props.PrintBorder = value; break;
    case 4: props.PrintDataCellsOnly = 0; break;
    case 5: props.PrintColor = value; break;
    case 6: props.PrintShadows = value; break;
    case 7: props.PrintScalingMethod = value; break;
    case 8: props.PrintFooter = value ? g_sPrintFooter : QString(); break;
    default: break;
    }
}

// The font definitions come first because the codes after them pick fonts by number: title in font
// 1, left text in font 2, centre text in font 4. The three texts are escaped, unlike the footer
// text.
QString buildHeader(const QString& sTitle, const QString& sHeadLeft, const QString& sHeadCenter, int titleFont)
{
    using HeaderFooterCode::escapeText;
    return fontDefinitions(titleFont) + QStringLiteral("/f1/c") + escapeText(sTitle) + QStringLiteral("/n/n/f2/l")
           + escapeText(sHeadLeft) + QStringLiteral("/f4/c") + escapeText(sHeadCenter) + QStringLiteral("/n");
}

// The caller's text goes in unescaped, so print codes in it stay codes. Only CR LF pairs become
// line codes; a lone LF is left. The page and date line, with the fonts it needs, is added only
// when bPrintFoot is set, and a date reads like 2024.03.05.
QString buildFooter(bool bPrintFoot, const QString& sPrintFootText, int titleFont, const QDate& date)
{
    QString footer = sPrintFootText;
    footer.replace(QStringLiteral("\r\n"), QStringLiteral("/n"));
    if (bPrintFoot)
        footer += fontDefinitions(titleFont) + QStringLiteral("/n/f3/lPage: /p///pc/f5/c출력일:")
                  + date.toString(QStringLiteral("yyyy.MM.dd"));
    return footer;
}

// The position of a text is the index that ApplyPreviewZoom and storedZoomType work with, so the
// order here must change together with theirs.
const QStringList& zoomTexts()
{
    static const QStringList texts{QStringLiteral("200%"),       QStringLiteral("150%"),       QStringLiteral("100%"),
                                   QStringLiteral("75%"),        QStringLiteral("50%"),        QStringLiteral("25%"),
                                   QStringLiteral("10%"),        QStringLiteral("Page Width"), QStringLiteral("Page Height"),
                                   QStringLiteral("Whole Page"), QStringLiteral("Two Pages"),  QStringLiteral("Three Pages"),
                                   QStringLiteral("Four Pages"), QStringLiteral("Six Pages")};
    return texts;
}

qint16 storedZoomType()
{
    const std::optional<double> v = numberSetting(QStringLiteral("PrintZoomType"));
    if (!v)
        return kDefaultZoom;
    // The range is checked while the value is still a double, so a huge stored number cannot
    // overflow qint16. 13.4 gives 13, while 14 or -1 gives the default 8.
    const double index = std::nearbyint(*v);
    return index >= 0 && index <= 13 ? qint16(index) : qint16(kDefaultZoom);
}

// Made at the first call with A4 paper and shared from then on, so changes made to it last for
// later prints.
QPrinter& printer()
{
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        // Released with the application, while the print system is still there.
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    // The program's current printer, when one was chosen for it, prints the grids too.
    const QString name = FormPrinter::currentPrinterName();
    // A printer set to write a PDF file keeps that setting, and an unchanged name is not set
    // again.
    if (!name.isEmpty() && printer->outputFormat() == QPrinter::NativeFormat && printer->printerName() != name)
        printer->setPrinterName(name);
    return *printer;
}

// Shows a message only when StartPrint fails. A page range without pages counts as printed, so it
// returns true in silence.
bool printGrid(SpreadGrid& grid)
{
    // Each print runs on a printer of its own: a printer that failed to start stays unable to take a new
    // file or printer, and the grid printer, which the printer dialog edits, must never become one.
    const std::unique_ptr<QPrinter> job = printerLike(printer());
    // The print queue lists the job under the grid's window.
    if (job->docName().isEmpty())
        job->setDocName(FormPrinter::JobTitle(&grid));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = SpreadPrintJob::StartPrint(grid, *job);
    // The override cursor is taken off before the message, which would otherwise appear under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!printed)
        MsgPlain(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."));
    return printed;
}

void setPreviewView(SpreadPageView* view)
{
    previewViewSlot() = view;
}

SpreadPageView* previewView()
{
    return previewViewSlot().data();
}

void trackWindow(QDialog* window)
{
    auto& windows = openWindows();
    // Windows destroyed since the last call are dropped here, so the list does not grow with each
    // one opened.
    std::erase_if(windows, [](const QPointer<QDialog>& w) { return w.isNull(); });
    windows.emplace_back(window);
}

void closeWindows()
{
    // Windows are closed in this order, with the preview last. Object names must match these
    // strings, or a window stays open.
    static const char* const kOrder[] = {"FrmSPPrint_HeaderFooter", "FrmSPPrint_PageSetup", "FrmSPPrint_PrintDlg",
                                         "FrmSPPrint_Preview"};
    for (const char* name : kOrder)
        for (const QPointer<QDialog>& w : openWindows())
            if (w && w->objectName() == QLatin1String(name))
                w->reject();
    openWindows().clear();
}

}  // namespace SpreadPrint
