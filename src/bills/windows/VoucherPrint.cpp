#include "bills/windows/VoucherPrint.h"

#include <QDir>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <cmath>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/OptionValues.h"
#include "grid/print/FrmPrintPreview.h"
#include "grid/print/MilliPaintTarget.h"
#include "grid/print/PreviewPaper.h"
#include "grid/print/modMy_VBPrintMilli.h"
#include "ui/DialogService.h"
#include "ui/FormPrinter.h"
#include "ui/chameleonButton.h"

namespace {

constexpr int kMillimetres = 6;
constexpr int kItemsPerPage = 12;
constexpr int kPreviewLine = 1;
constexpr int kPaperLine = 8;
/// Landscape paper of the preview (twips).
constexpr int kPaperWidth = 17280;
constexpr int kPaperHeight = 11880;
/// Goods names longer than their cell (55 mm at 10 points) are printed on two lines of this many bytes.
constexpr int kNameWrapBytes = 30;

const QString kOutKept = QStringLiteral("(반출현장보관)");
const QString kInKept = QStringLiteral("(반입현장보관)");
const QString kReturned = QStringLiteral("(반출현장회송) / (구매팀)");

/// A text centred between two X positions.
void centred(double y, double x1, double x2, const QString& text, int size, bool bold)
{
    PrnText(y, x1, text, size, bold, 1, x2);
}

void left(double y, double x, const QString& text, int size, bool bold = false, int wrap = 0)
{
    PrnText(y, x, text, size, bold, 0, 0, wrap);
}

void right(double y, double x, const QString& text, int size, bool bold = false)
{
    PrnText(y, 1, text, size, bold, 2, x);
}

void line(double x1, double y1, double x2, double y2, int width)
{
    PrnLine(y1, x1, y2, x2, width, 0);
}

void box(double x1, double y1, double x2, double y2, int width)
{
    PrnLine(y1, x1, y2, x2, width, 0, true);
}

void drawFrames(int w)
{
    box(20, 39, 100, 61, w);
    line(20, 52, 100, 52, w);
    for (double x : {38, 60, 78})
        line(x, 39, x, 61, w);
    box(212, 39, 261, 61, w);
    line(219, 45, 261, 45, w);
    for (double x : {219, 233, 247})
        line(x, 39, x, 61, w);
    box(105, 52, 207, 52.5, w);
    box(20, 65, 261, 163, w);
    for (int k = 0; k < kItemsPerPage; ++k)
        line(20, 79 + 7 * k, 261, 79 + 7 * k, w);
    line(142, 72, 207, 72, w);
    for (double x : {43, 100, 122, 142, 174, 207})
        line(x, 65, x, 163, w);
    for (double x : {163, 195})
        line(x, 72, x, 163, w);
    box(20, 163, 261, 187, w);
    line(20, 173, 94, 173, w);
    line(20, 180, 94, 180, w);
    for (double x : {36, 57, 73})
        line(x, 163, x, 180, w);
    line(94, 163, 94, 187, w);
}

struct FixedText {
    const char* text;
    double y;
    double x1;
    double x2;
    int size;
    bool bold;
};

const FixedText kFixedTexts[] = {
    {"반출현장", 42, 20, 39, 10, false},     {"CORD", 46, 20, 39, 10, false},
    {"발 송 일", 55, 20, 39, 10, false},     {"반    출", 42, 60, 79, 10, false},
    {"현 장 명", 46, 60, 79, 10, false},     {"전표 NO.", 55, 60, 79, 10, false},
    {"결", 42, 212, 220, 10, false},         {"제", 55, 212, 220, 10, false},
    {"작 성", 40.5, 219, 234, 10, false},    {"검 토", 40.5, 233, 248, 10, false},
    {"승 인", 40.5, 247, 262, 10, false},    {"원가이체전표(공차품,가설재)", 43, 105, 208, 20, true},
    {nullptr, 55, 105, 208, 15, true},  // the copy name
    {"품목CORD", 70.5, 20, 44, 12, true},    {"품     명", 70.5, 43, 101, 12, true},
    {"규   격", 70.5, 100, 123, 12, true},   {"단 위", 70.5, 122, 143, 12, true},
    {"비     고", 70.5, 207, 262, 12, true}, {"반 출 현 장", 67, 142, 175, 10, true},
    {"수  량", 74, 142, 164, 10, true},      {"등 급", 74, 163, 175, 10, true},
    {"반 입 현 장", 67, 174, 208, 10, true}, {"수  량", 74, 174, 196, 10, true},
    {"등 급", 74, 195, 208, 10, true},       {"반입현장", 164.5, 20, 37, 10, true},
    {"CORD", 168.5, 20, 37, 10, true},       {"반    입", 164.5, 57, 74, 10, true},
    {"현 장 명", 168.5, 57, 74, 10, true},   {"접 수 일", 175, 20, 37, 10, true},
    {"발 송 일", 175, 57, 74, 10, true},
};

void DrawVoucherForm(int lineWidth, const QString& copyName, const QString& company)
{
    drawFrames(lineWidth);
    for (const FixedText& t : kFixedTexts)
        centred(t.y, t.x1, t.x2, t.text ? QString::fromUtf8(t.text) : copyName, t.size, t.bold);
    if (copyName == kInKept) {
        centred(166, 94, 261, QStringLiteral("상기 품목을 원가이체하오니 확인바랍니다."), 12, true);
        centred(178, 142, 261, QStringLiteral("반출현장소장  重機 事業所長     (인)"), 12, true);
    } else if (copyName == kReturned) {
        centred(166, 94, 261, QStringLiteral("상기와 같이 반입확인 및 원가이체하오니 평가하여 주시기바랍니다."), 12, true);
        centred(178, 100, 261, QStringLiteral("반출현장소장 重機 事業所長  (인)     반입현장소장                  (인)"), 12,
                true);
    }
    left(188, 21, QStringLiteral("F41501107A"), 8, true);
    if (!company.isEmpty())
        centred(188, 20, 262, company, 8, true);
    right(188, 261, QStringLiteral("A4(297×210) "), 8, true);
}

void PrintVoucherHeader(const VoucherPrint::Voucher& v)
{
    centred(44, 38, 60, v.outSiteSerial, 10, false);
    left(44, 79, v.outSiteName, 10);
    centred(55, 38, 60, v.outDate, 10, false);
    centred(55, 78, 100, v.serial, 10, false);
    centred(166.5, 36, 57, v.inSiteSerial, 10, false);
    left(166.5, 75, v.inSiteName, 10);
    if (v.remark.isEmpty())
        return;
    const QStringList lines = QString(v.remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        left(165 + 3 * i, 98, lines.at(i), 10);
}

void PrintVoucherItem(const VoucherPrint::Item& item, int slot)
{
    const double y = 81 + 7 * slot;
    centred(y, 20, 43, item.prodCode, 10, false);
    left(y, 45, item.name, 10, false, kNameWrapBytes);
    centred(y, 100, 122, item.stand, 10, false);
    centred(y, 122, 142, item.unit, 10, false);
    right(y, 162, VoucherPrint::QuantityText(item.outCount), 10);
    right(y, 173, VoucherPrint::QuantityText(item.outQuality), 10);
    right(y, 194, VoucherPrint::QuantityText(item.inCount), 10);
    right(y, 206, VoucherPrint::QuantityText(item.inQuality), 10);
    left(y, 208, item.remark, 10);
}

void showPrintFailure()
{
    MsgPlain(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."));
}

/// The file a voucher is offered to be written to: the bill number's voucher in the documents folder.
QString suggestedFile(const VoucherPrint::Voucher& voucher)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString serial;
    for (const QChar c : voucher.serial)
        if (c.isLetterOrNumber() || c == QLatin1Char('-'))
            serial += c;
    const QString name = serial.isEmpty() ? QStringLiteral("원가이체전표") : QStringLiteral("원가이체전표_") + serial;
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

/// Where the voucher goes: the printer chosen for vouchers when printers are installed; else the user
/// chooses in the printer dialog, where a PDF file is always offered. False when the user closed the
/// dialog or chose nothing that can print (then the print ends).
bool choosePrinter(QWidget& owner, const VoucherPrint::Voucher& voucher, QString& pdfFile)
{
    pdfFile.clear();
    QStringList installed;
    try {
        installed = FormPrinter::installedPrinterNames();
    } catch (const AppError&) {
        // A printer list that cannot be read leaves the file.
    }
    if (!installed.isEmpty()) {
        SetFormPrinter(QString());
        return true;
    }
    QPrinter choice(QPrinter::HighResolution);
    choice.setOutputFormat(QPrinter::PdfFormat);
    choice.setOutputFileName(suggestedFile(voucher));
    choice.setPageSize(QPageSize(QPageSize::A4));
    choice.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&choice, &owner);
    dialog.setObjectName(QStringLiteral("VoucherPrinterDialog"));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    if (choice.outputFormat() == QPrinter::PdfFormat && !choice.outputFileName().isEmpty()) {
        pdfFile = choice.outputFileName();
        return true;
    }
    if (choice.outputFormat() == QPrinter::NativeFormat && !choice.printerName().isEmpty()) {
        FormPrinter::setCurrentPrinterName(choice.printerName());
        return true;
    }
    MsgPlain(QStringLiteral("연결된 프린트기가 없습니다. 프린트 연결 후 재시작 하세요."));
    return false;
}

}  // namespace

namespace VoucherPrint {

const QStringList& AllCopies()
{
    static const QStringList copies{kOutKept, kInKept, kReturned};
    return copies;
}

QString CompanyName()
{
    return GetOptionValue(kCompanyOption, QString());
}

QString QuantityText(double value)
{
    const double rounded = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    if (rounded == 0)
        return {};
    return QLocale(QLocale::English).toString(qint64(rounded));
}

void PrintVoucherCopy(const Voucher& voucher, const QString& copyName, int lineWidth, const QString& company)
{
    const int n = int(voucher.items.size());
    for (int i = 1; i <= n; ++i) {
        if ((i - 1) % kItemsPerPage == 0) {
            DrawVoucherForm(lineWidth, copyName, company);
            PrintVoucherHeader(voucher);
        }
        PrintVoucherItem(voucher.items[size_t(i - 1)], (i - 1) % kItemsPerPage);
        if (i % kItemsPerPage == 0 && i < n)
            PrnNewPage();
    }
}

void PrintVoucher(QWidget& owner, const Voucher& voucher)
{
    // A bill without items would send empty sheets for each copy.
    if (voucher.items.empty()) {
        MsgInfo(QStringLiteral("전표에 등록된 물품이 없어 인쇄할 수 없습니다."));
        return;
    }
    const QString company = CompanyName();
    const QStringList copies = voucher.copyKind == QStringLiteral("(전체)") ? AllCopies() : QStringList{voucher.copyKind};
    try {
        FrmPrintPreview preview(&owner);
        preview.btnSendMail()->hide();
        preview.picPaper()->setPaperSize(kPaperWidth, kPaperHeight);
        PrnInit(preview.picPaper(), QString(), 0, 0, 1, kMillimetres);
        PrintVoucherCopy(voucher, copies.first(), kPreviewLine, company);
        preview.showModal();
        if (!preview.PrnOK())
            return;
    } catch (const AppError&) {
        showPrintFailure();
        return;
    }
    QString pdfFile;
    if (!choosePrinter(owner, voucher, pdfFile))
        return;
    try {
        PrnInit(nullptr, QString(), 0, 0, 1, kMillimetres);
        Printer().setOutputFile(pdfFile);
        Printer().setOrientation(QPageLayout::Landscape);
        for (qsizetype c = 0; c < copies.size(); ++c) {
            if (c > 0)
                PrnNewPage();
            PrintVoucherCopy(voucher, copies.at(c), kPaperLine, company);
        }
        Printer().EndDoc();
    } catch (const AppError&) {
        showPrintFailure();
        // What was drawn up to the failure still leaves the spooler, so the printer is not left holding a
        // document open.
        try {
            Printer().EndDoc();
        } catch (const AppError&) {
        }
    }
}

}  // namespace VoucherPrint
