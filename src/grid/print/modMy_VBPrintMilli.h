#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>

class MilliPaintTarget;
class MilliPrinter;

/// Millimetre printing: texts, lines and boxes placed at positions in the target's scale unit (the
/// voucher print uses millimetres), either on the printer or on a page image that stands for one page on
/// screen (the page preview's paper).
///
/// One job at a time, held in module state: PrnInit starts it, PrnText and PrnLine draw, PrnNewPage ends
/// a page. The orientation and the end of the printer document are the caller's business (Printer()).
/// Positions are given top (y) first, then left (x); the job's offsets are added to every position.
/// A job on a page image draws page 1 only: after its first PrnNewPage texts and lines change nothing.
/// All calls come from the user-interface thread.

/// Starts a job. With a target that target is drawn on (a preview job). Without one the printer is the
/// target: a non-empty deviceName first makes the installed printer of exactly that device name the
/// program's current printer (no such printer: the current one stays), and the job goes to the current
/// printer, not to an output file set for an earlier job; copies above 1 become the printer's copy
/// count, others leave it as it was. Then on the target: the scale mode, font "굴림체" 9 points, black,
/// not bold, transparent text; the page number becomes 1.
/// A failing step shows "Error <n> (<description>) in procedure PrnInit of Module modVBPrint" and the
/// next step runs.
void PrnInit(MilliPaintTarget* target, const QString& deviceName, double offsetX, double offsetY, int copies, int scaleMode);

/// Places one text. fontSize 0 keeps the size in force, any other size stays in force for later texts;
/// bold applies on the printer only. hAlign: 0 from left, 1 centred between left and right, 2 flush with
/// right (only when top or left is not 0); vAlign likewise between top and bottom, always; other codes
/// act as 0. wrapBytes above 0 splits the text into pieces of at most that many bytes of code page 949
/// and prints the first two pieces as a pair centred on the line (further pieces are dropped); else a
/// letterPitch other than 0 places the characters one by one, pitch apart. A 0 top or left keeps that
/// axis of the current position. Failures (no job, a printer fault) throw AppError to the caller.
void PrnText(double top, double left, const QString& text, int fontSize = 0, bool bold = false, qint32 hAlign = 0,
             double right = 0, int wrapBytes = 0, double letterPitch = 0, qint32 vAlign = 0, double bottom = 0);

/// Draws a line (box false), the outline of a box (box true) or a filled box (box and fill true) between
/// (left, top) and (right, bottom) in the RGB colour. drawWidth is in device pixels: on the printer as
/// given (at least 1), on a page image half of it rounded to even and at least 1. Failures throw AppError.
void PrnLine(double top, double left, double bottom, double right, int drawWidth, quint32 color, bool box = false,
             bool fill = false);

/// Ends the current page: the printer starts a new page; the page number grows by 1 in both kinds of job.
void PrnNewPage();

/// The printer: the target of jobs started without one. The caller sets its orientation after PrnInit
/// and ends the document with EndDoc.
MilliPrinter& Printer();

namespace modVBPrint {

/// Replaces the printer (tests put a recording printer or a PDF printer here); null restores the
/// program's printer.
void setPrinter(std::unique_ptr<MilliPrinter> printer);

/// The job's state: its target (null before the first PrnInit or once the target has gone), whether it
/// runs on the printer, and its page number.
MilliPaintTarget* currentTarget();
bool printerMode();
int pageNumber();

/// Called by a target that goes away: a job on it has no target any more.
void forgetTarget(const MilliPaintTarget* target);

}  // namespace modVBPrint
