#include "grid/print/modMy_VBPrintMilli.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/AppError.h"
#include "core/MduETC.h"
#include "grid/print/MilliPaintTarget.h"
#include "grid/print/MilliPrinterTarget.h"
#include "ui/FormPrinter.h"
#include "ui/GuardedStep.h"

namespace {

const QString kInitClosingText = QStringLiteral(") in procedure PrnInit of Module modVBPrint");
const QString kJobFont = QStringLiteral("굴림체");
constexpr double kJobFontSize = 9;

// Alignment codes of PrnText.
constexpr qint32 kAlignCentre = 1;
constexpr qint32 kAlignFar = 2;

struct Job {
    MilliPaintTarget* target = nullptr;
    bool printerMode = true;
    double offsetX = 0;
    double offsetY = 0;
    int page = 1;
};

Job& job()
{
    static Job state;
    return state;
}

std::unique_ptr<MilliPrinter>& printerSlot()
{
    static std::unique_ptr<MilliPrinter> printer;
    return printer;
}

MilliPaintTarget& target()
{
    if (!job().target)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"));
    return *job().target;
}

// A preview shows its first page only.
bool skippedOnPreview()
{
    return !job().printerMode && job().page > 1;
}

// A 0 coordinate leaves that axis of the current position as the previous output left it.
void PrnSetPos(double top, double left)
{
    if (top != 0)
        target().setCurrentY(top + job().offsetY);
    if (left != 0)
        target().setCurrentX(left + job().offsetX);
}

double PrnTextWidth(const QString& text)
{
    return target().TextWidth(text);
}

double PrnTextHeight(const QString& text)
{
    return target().TextHeight(text);
}

// Bold code 0 turns bold off, 1 on; any other code leaves it.
void PrnFont(int size, int boldCode)
{
    target().setFontSize(size);
    if (boldCode == 0)
        target().setFontBold(false);
    else if (boldCode == 1)
        target().setFontBold(true);
}

void PrnSelectPrinter(const QString& deviceName)
{
    // The first installed printer whose device name is exactly the one asked for (letter case counts).
    const QStringList installed = FormPrinter::installedPrinterNames();
    for (const QString& name : installed) {
        if (name == deviceName) {
            FormPrinter::setCurrentPrinterName(name);
            return;
        }
    }
}

void printAt(double top, double left, const QString& text)
{
    PrnSetPos(top, left);
    target().Print(text);
}

void printWrapped(double top, double left, const QString& text, const QStringList& pieces)
{
    // The pair stands centred on the line where the text would have stood alone.
    const double h = PrnTextHeight(text);
    const double first = top - (2.3 * h - h) / 2;
    printAt(first, left, pieces.at(0));
    printAt(first + 1.3 * h, left, pieces.at(1));
}

void printSpaced(double top, double left, const QString& text, double pitch)
{
    qsizetype i = 0;
    int index = 0;
    while (i < text.size()) {
        // One character, a surrogate pair included.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        printAt(top, left + index * pitch, text.mid(i, length));
        i += length;
        ++index;
    }
}

}  // namespace

void PrnInit(MilliPaintTarget* givenTarget, const QString& deviceName, double offsetX, double offsetY, int copies, int scaleMode)
{
    Job& j = job();
    j.offsetX = offsetX;
    j.offsetY = offsetY;
    j.printerMode = true;
    if (givenTarget) {
        j.target = givenTarget;
        j.printerMode = false;
    } else {
        if (!deviceName.isEmpty())
            GuardedStep(kInitClosingText, [&] { PrnSelectPrinter(deviceName); });
        MilliPrinter& printer = Printer();
        j.target = &printer;
        GuardedStep(kInitClosingText, [&] {
            // A job goes to the printer, not to the file an earlier job was written to, nor under its name.
            printer.setOutputFile(QString());
            printer.setDocName(QString());
            printer.useCurrentPrinter();
        });
        if (copies > 1)
            GuardedStep(kInitClosingText, [&] { printer.setCopies(copies); });
    }
    MilliPaintTarget& t = *j.target;
    GuardedStep(kInitClosingText, [&] { t.setScaleMode(scaleMode); });
    GuardedStep(kInitClosingText, [&] { t.setFontName(kJobFont); });
    GuardedStep(kInitClosingText, [&] { t.setFontSize(kJobFontSize); });
    GuardedStep(kInitClosingText, [&] { t.setForeColor(0); });
    GuardedStep(kInitClosingText, [&] { t.setFontBold(false); });
    GuardedStep(kInitClosingText, [&] { t.setFontTransparent(true); });
    // On a printer transparent text is all the background mode there is: nothing further to set.
    j.page = 1;
}

void PrnText(double top, double left, const QString& text, int fontSize, bool bold, qint32 hAlign, double right, int wrapBytes,
             double letterPitch, qint32 vAlign, double bottom)
{
    if (skippedOnPreview())
        return;
    if (fontSize != 0)
        PrnFont(fontSize, -1);
    target().setFontBold(job().printerMode ? bold : false);

    if (top != 0 || left != 0) {
        if (hAlign == kAlignCentre)
            left = left + (right - left - PrnTextWidth(text)) / 2;
        else if (hAlign == kAlignFar)
            left = right - PrnTextWidth(text);
    }
    if (vAlign == kAlignCentre)
        top = top + (bottom - top - PrnTextHeight(text)) / 2;
    else if (vAlign == kAlignFar)
        top = bottom - PrnTextHeight(text);

    if (wrapBytes != 0) {
        QStringList pieces;
        if (SplitByteStr(text, wrapBytes, pieces) >= 2) {
            printWrapped(top, left, text, pieces);
            return;
        }
    } else if (letterPitch != 0) {
        printSpaced(top, left, text, letterPitch);
        return;
    }
    printAt(top, left, text);
}

void PrnLine(double top, double left, double bottom, double right, int drawWidth, quint32 color, bool box, bool fill)
{
    if (skippedOnPreview())
        return;
    const Job& j = job();
    int width = drawWidth;
    if (!j.printerMode)
        // Screen pixels are coarser than printer dots: half the width, rounded to even, at least 1.
        width = std::max(1, static_cast<int>(std::nearbyint(drawWidth / 2.0)));
    MilliPaintTarget::Shape shape = MilliPaintTarget::Shape::Line;
    if (box)
        shape = fill ? MilliPaintTarget::Shape::FilledBox : MilliPaintTarget::Shape::Box;
    target().Line(left + j.offsetX, top + j.offsetY, right + j.offsetX, bottom + j.offsetY, width, color, shape);
}

void PrnNewPage()
{
    if (job().printerMode)
        target().NewPage();
    ++job().page;
}

MilliPrinter& Printer()
{
    std::unique_ptr<MilliPrinter>& slot = printerSlot();
    if (!slot)
        slot = std::make_unique<MilliPrinterTarget>();
    return *slot;
}

namespace modVBPrint {

void setPrinter(std::unique_ptr<MilliPrinter> printer)
{
    printerSlot() = std::move(printer);
}

MilliPaintTarget* currentTarget()
{
    return job().target;
}

bool printerMode()
{
    return job().printerMode;
}

int pageNumber()
{
    return job().page;
}

void forgetTarget(const MilliPaintTarget* gone)
{
    if (job().target == gone)
        job().target = nullptr;
}

}  // namespace modVBPrint
