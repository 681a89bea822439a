#include "bills/windows/VoucherPrint.h"
#include "bills/windows/VoucherRemark.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/AppError.h"
#include "core/MduETC.h"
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

// --- texts that fit their cell of the form ------------------------------------------------------------

/// A cell of the form: the frame lines a text is printed between, in millimetres.
struct Cell {
    double left;
    double top;
    double right;
    double bottom;
};
/// Kept clear between a text and its cell's frame lines, mm.
constexpr double kInset = 0.5;

/// Where a text stands in its cell: from x1, centred between x1 and x2, or ending at x2.
struct Place {
    enum Align { Left, Centre, Right } align;
    double x1;
    double x2;
};

/// The job's target with the font a text prints in (bold on paper only).
MilliPaintTarget* fontAt(int size, bool bold)
{
    MilliPaintTarget* target = modVBPrint::currentTarget();
    if (target) {
        target->setFontSize(size);
        target->setFontBold(modVBPrint::printerMode() && bold);
    }
    return target;
}

double widthAt(const QString& text, int size, bool bold)
{
    MilliPaintTarget* target = fontAt(size, bold);
    return target ? target->TextWidth(text) : 0;
}

double heightAt(int size, bool bold)
{
    MilliPaintTarget* target = fontAt(size, bold);
    return target ? target->TextHeight(QStringLiteral("가")) : 0;
}

/// The widest text the place leaves in the cell.
double roomOf(const Place& place, const Cell& cell)
{
    switch (place.align) {
    case Place::Left: return cell.right - kInset - place.x1;
    case Place::Right: return place.x2 - (cell.left + kInset);
    case Place::Centre: {
        const double centre = (place.x1 + place.x2) / 2;
        return 2 * std::min(centre - (cell.left + kInset), cell.right - kInset - centre);
    }
    }
    return 0;
}

void put(const Place& place, double top, const QString& text, int size, bool bold)
{
    switch (place.align) {
    case Place::Left: left(top, place.x1, text, size, bold); break;
    case Place::Right: right(top, place.x2, text, size, bold); break;
    case Place::Centre: centred(top, place.x1, place.x2, text, size, bold); break;
    }
}

/// The text on two lines no wider than room, broken at the blank that gives the narrower lines (the
/// longer first line of two equal ones); a text without blanks between two letters. Empty when it
/// cannot be.
QStringList twoLines(const QString& text, int size, bool bold, double room)
{
    QStringList best;
    double bestWidth = 0;
    bool blank = false;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (!text.at(i).isSpace())
            continue;
        blank = true;
        const QString first = text.left(i).trimmed();
        const QString second = text.mid(i + 1).trimmed();
        const double widest = std::max(widthAt(first, size, bold), widthAt(second, size, bold));
        if (!first.isEmpty() && !second.isEmpty() && widest <= room && (best.isEmpty() || widest <= bestWidth + 1e-9)) {
            best = {first, second};
            bestWidth = widest;
        }
    }
    if (!best.isEmpty() || blank)
        return best;
    for (qsizetype k = text.size() - 1; k > 0; --k) {
        if (text.at(k).isLowSurrogate())
            continue;
        if (widthAt(text.left(k), size, bold) <= room)
            return widthAt(text.mid(k), size, bold) <= room ? QStringList{text.left(k), text.mid(k)} : QStringList();
    }
    return {};
}

/// Two lines 1.3 heights apart, centred on the middle of the cell, as long texts of the form are printed.
double firstOfTwoLines(const Cell& cell, double height)
{
    return (cell.top + cell.bottom) / 2 - 1.15 * height;
}

/// Prints a text in its cell as the form places it at size points from the top y; a text too wide for
/// the cell is printed smaller, centred on the same line, or, where mayWrap allows, on two lines centred
/// in the cell, so that it never runs over the frame into its neighbours.
void fitted(const Cell& cell, const Place& place, double y, const QString& text, int size, bool bold, bool mayWrap = false)
{
    const double room = roomOf(place, cell);
    const double middle = y + heightAt(size, bold) / 2;
    for (int s = size; s > 1; --s) {
        const double h = heightAt(s, bold);
        const double top = s == size ? y : middle - h / 2;
        if (widthAt(text, s, bold) <= room) {
            put(place, top, text, s, bold);
            return;
        }
        const double first = firstOfTwoLines(cell, h);
        if (!mayWrap || first < cell.top)
            continue;
        const QStringList lines = twoLines(text, s, bold, room);
        if (lines.size() == 2) {
            put(place, first, lines.at(0), s, bold);
            put(place, first + 1.3 * h, lines.at(1), s, bold);
            return;
        }
    }
    put(place, middle - heightAt(1, bold) / 2, text, 1, bold);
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
    for (const VoucherRemark::ClosingText& t : VoucherRemark::ClosingTexts(copyName))
        centred(t.y, t.x1, VoucherRemark::kClosingRight, t.text, VoucherRemark::kClosingSize, true);
    const QString formCode = QStringLiteral("F41501107A");
    const QString paper = QStringLiteral("A4(297×210) ");
    left(188, 21, formCode, 8, true);
    // The company's name keeps clear of the form code and the paper note beside it.
    if (!company.isEmpty())
        fitted({21 + widthAt(formCode, 8, true), 187, 261 - widthAt(paper, 8, true), 195}, {Place::Centre, 20, 262}, 188, company,
               8, true);
    right(188, 261, paper, 8, true);
}

// --- the remark --------------------------------------------------------------------------------------

/// The remark in its box, as VoucherRemark lays it out for the copy.
void PrintRemark(const QString& remark, const QString& copyName)
{
    const VoucherRemark::Layout layout = VoucherRemark::Lay(remark, copyName);
    for (const VoucherRemark::Layout::Line& line : layout.lines)
        left(line.top, layout.left, line.text, layout.size);
}

void PrintVoucherHeader(const VoucherPrint::Voucher& v, const QString& copyName)
{
    fitted({38, 39, 60, 52}, {Place::Centre, 38, 60}, 44, v.outSiteSerial, 10, false);
    fitted({78, 39, 100, 52}, {Place::Left, 79, 0}, 44, v.outSiteName, 10, false, true);
    fitted({38, 52, 60, 61}, {Place::Centre, 38, 60}, 55, v.outDate, 10, false);
    fitted({78, 52, 100, 61}, {Place::Centre, 78, 100}, 55, v.serial, 10, false);
    fitted({36, 163, 57, 173}, {Place::Centre, 36, 57}, 166.5, v.inSiteSerial, 10, false);
    fitted({73, 163, 94, 173}, {Place::Left, 75, 0}, 166.5, v.inSiteName, 10, false, true);
    if (!v.remark.isEmpty())
        PrintRemark(v.remark, copyName);
}

/// The goods name of an item line in its row: on one line, or on two lines of at most kNameWrapBytes
/// bytes as the form wraps long names (a name that needs more such lines is broken into two at a blank,
/// so that nothing is dropped), smaller where the lines would run over the standard's column or out of
/// the row.
void PrintItemName(const Cell& row, double y, const QString& name)
{
    constexpr double kLeft = 45;
    const double room = row.right - kInset - kLeft;
    const double middle = y + heightAt(10, false) / 2;
    for (int s = 10; s > 1; --s) {
        const double h = heightAt(s, false);
        if (widthAt(name, s, false) <= room) {
            left(s == 10 ? y : middle - h / 2, kLeft, name, s);
            return;
        }
        const double first = firstOfTwoLines(row, h);
        if (first < row.top)
            continue;
        QStringList pieces;
        if (SplitByteStr(name, kNameWrapBytes, pieces) == 2 && widthAt(pieces.at(0), s, false) <= room
            && widthAt(pieces.at(1), s, false) <= room) {
            // The pair stands centred on the line given as its top.
            left(first + 0.65 * h, kLeft, name, s, false, kNameWrapBytes);
            return;
        }
        const QStringList lines = twoLines(name, s, false, room);
        if (lines.size() == 2) {
            left(first, kLeft, lines.at(0), s);
            left(first + 1.3 * h, kLeft, lines.at(1), s);
            return;
        }
    }
    left(middle - heightAt(1, false) / 2, kLeft, name, 1);
}

void PrintVoucherItem(const VoucherPrint::Item& item, int slot)
{
    const double y = 81 + 7 * slot;
    const double top = 79 + 7 * slot;
    const double bottom = top + 7;
    fitted({20, top, 43, bottom}, {Place::Centre, 20, 43}, y, item.prodCode, 10, false);
    PrintItemName({43, top, 100, bottom}, y, item.name);
    fitted({100, top, 122, bottom}, {Place::Centre, 100, 122}, y, item.stand, 10, false);
    fitted({122, top, 142, bottom}, {Place::Centre, 122, 142}, y, item.unit, 10, false);
    fitted({142, top, 163, bottom}, {Place::Right, 0, 162}, y, VoucherPrint::QuantityText(item.outCount), 10, false);
    fitted({163, top, 174, bottom}, {Place::Right, 0, 173}, y, VoucherPrint::QuantityText(item.outQuality), 10, false);
    fitted({174, top, 195, bottom}, {Place::Right, 0, 194}, y, VoucherPrint::QuantityText(item.inCount), 10, false);
    fitted({195, top, 207, bottom}, {Place::Right, 0, 206}, y, VoucherPrint::QuantityText(item.inQuality), 10, false);
    fitted({207, top, 261, bottom}, {Place::Left, 208, 0}, y, item.remark, 10, false);
}

void showPrintFailure()
{
    MsgPlain(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."));
}

/// The voucher's name: of its PDF file and of its job in the print queue.
QString documentName(const VoucherPrint::Voucher& voucher)
{
    QString serial;
    for (const QChar c : voucher.serial)
        if (c.isLetterOrNumber() || c == QLatin1Char('-'))
            serial += c;
    return serial.isEmpty() ? QStringLiteral("원가이체전표") : QStringLiteral("원가이체전표_") + serial;
}

/// The file a voucher is offered to be written to: the bill number's voucher in the documents folder
/// where the user has one, else in the home folder.
QString suggestedFile(const VoucherPrint::Voucher& voucher)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(documentName(voucher) + QStringLiteral(".pdf"));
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
    static const QStringList copies{QStringLiteral("(반출현장보관)"), QStringLiteral("(반입현장보관)"),
                                    QStringLiteral("(반출현장회송) / (구매팀)")};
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
    // The digits of the double itself: no whole number type holds every quantity a file may hold.
    return QLocale(QLocale::English).toString(rounded, 'f', 0);
}

void PrintVoucherCopy(const Voucher& voucher, const QString& copyName, int lineWidth, const QString& company)
{
    const int n = int(voucher.items.size());
    for (int i = 1; i <= n; ++i) {
        if ((i - 1) % kItemsPerPage == 0) {
            DrawVoucherForm(lineWidth, copyName, company);
            PrintVoucherHeader(voucher, copyName);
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
    // A remark that some copy cannot hold (typed and not yet saved, or stored before remarks were
    // checked) would print cut: the user hears so first and chooses; Enter prints nothing.
    if (const QString question = VoucherRemark::PrintQuestion(voucher.remark, voucher.copyKind);
        !question.isEmpty() && MsgYesNo(question, QString(), false) != vbYes)
        return;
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
        Printer().setDocName(documentName(voucher));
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
