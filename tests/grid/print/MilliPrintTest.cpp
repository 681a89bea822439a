/*
 * Checks the millimetre print job of modVBPrint, first on targets that record what is drawn, then
 * on a page image and a PDF file. PrnInit picks the target and resets state shared by the whole
 * module, such as offsets and page number; PrnText, PrnLine and PrnNewPage then work on the target
 * picked last, so each job has to open with PrnInit. A target passed to it makes a preview job, a
 * null pointer a printer job. Both drawing calls take the vertical coordinate before the
 * horizontal one, while the records hold x and y.
 */
#include <QColor>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "core/AppError.h"
#include "grid/print/CurrentPrinter.h"
#include "grid/print/MilliPageImage.h"
#include "grid/print/MilliRecordingTarget.h"
#include "grid/print/modMy_VBPrintMilli.h"
#include "ui/FormPrinter.h"
#include "support/ScriptedMessageService.h"
#include "support/PdfPrinter.h"

namespace {

using Shape = MilliPaintTarget::Shape;
// The scale argument of PrnInit. The test of failing steps passes 4 instead and gets error 380 for
// it.
constexpr int kMillimetres = 6;
// For positions computed from text widths and heights, where the last digits may differ; values
// passed straight through are compared with EXPECT_DOUBLE_EQ.
constexpr double kEps = 1e-9;

// A preview job and a printer job over recording targets; the printer keeps its copy count between jobs.
class MilliPrintTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto printer = std::make_unique<MilliRecordingTarget>();
        // Taken before the move, which leaves the local pointer null. The module owns the target
        // from then on, and recPrinter may be used until TearDown replaces it.
        recPrinter = printer.get();
        modVBPrint::setPrinter(std::move(printer));
        FormPrinter::setCurrentPrinterName(QStringLiteral("Office-Laser"));
        // A fixed list makes the choice of printer independent of the printers installed on the
        // machine.
        FormPrinter::setPrinterListSource([] {
            return QStringList{QStringLiteral("Office-Laser"), QStringLiteral("Voucher-Dot")};
        });
    }
    void TearDown() override
    {
        // Printer, list source and current name are global, so each is put back for the tests that
        // follow.
        modVBPrint::setPrinter(nullptr);
        FormPrinter::setPrinterListSource({});
        FormPrinter::setCurrentPrinterName({});
    }

    void startPreview() { PrnInit(&paper, QString(), 0, 0, 1, kMillimetres); }
    void startPrinter(double offsetX = 0, double offsetY = 0) { PrnInit(nullptr, QString(), offsetX, offsetY, 1, kMillimetres); }
    // The height of a text line in the target's present font.
    double lineHeight(const MilliPaintTarget& t) const { return t.TextHeight(QStringLiteral("가")); }

    MilliRecordingTarget paper;
    MilliRecordingTarget* recPrinter = nullptr;
};

TEST_F(MilliPrintTest, AShortVoucherLayoutLandsInMillimetres)
{
    startPreview();
    // PrnLine takes y1, x1, y2, x2, line width, colour, then the box and fill switches. The box
    // therefore spans 20 to 100 mm across and 39 to 61 mm down.
    PrnLine(39, 20, 61, 100, 1, 0, true, false);
    PrnLine(52, 20, 52, 100, 1, 0);
    // PrnText takes top, left, text, size, bold, horizontal alignment, right edge, wrap width in
    // bytes, letter pitch, vertical alignment and bottom edge. Here alignment 1 centres the label
    // between 20 and 39 mm.
    PrnText(42, 20, QStringLiteral("반출현장"), 10, false, 1, 39);
    PrnText(43, 105, QStringLiteral("원가이체전표(공차품,가설재)"), 20, true, 1, 208);
    PrnText(81, 45, QStringLiteral("가설재 강관 비계 파이프 48.6mm 6m 규격품"), 10, false, 0, 0, 20);
    PrnText(81, 1, QStringLiteral("1,234"), 10, false, 2, 162);

    ASSERT_EQ(2u, paper.drawings().size());
    const auto& box = paper.drawings()[0];
    EXPECT_EQ(Shape::Box, box.shape);
    EXPECT_DOUBLE_EQ(20, box.x1);
    EXPECT_DOUBLE_EQ(39, box.y1);
    EXPECT_DOUBLE_EQ(100, box.x2);
    EXPECT_DOUBLE_EQ(61, box.y2);
    EXPECT_EQ(Shape::Line, paper.drawings()[1].shape);

    ASSERT_EQ(5u, paper.texts().size());
    const auto& label = paper.texts()[0];
    EXPECT_EQ(QStringLiteral("반출현장"), label.text);
    EXPECT_EQ(QStringLiteral("굴림체"), label.fontName);
    EXPECT_DOUBLE_EQ(10, label.fontSize);
    EXPECT_DOUBLE_EQ(42, label.y);
    // Centred between 20 and 39 mm by the width of the whole text.
    paper.setFontSize(10);
    const double labelWidth = paper.TextWidth(label.text);
    EXPECT_GT(labelWidth, 5);
    EXPECT_LT(labelWidth, 19);
    // The middle of the two edges is (20 + 39) / 2 = 29.5.
    EXPECT_NEAR(29.5, label.x + labelWidth / 2, kEps);

    const auto& title = paper.texts()[1];
    EXPECT_DOUBLE_EQ(20, title.fontSize);
    EXPECT_FALSE(title.bold) << "the preview never draws bold";

    // The long name wraps at 20 bytes into two lines centred on 81 mm; the rest of the text is dropped.
    const auto& first = paper.texts()[2];
    const auto& second = paper.texts()[3];
    // A Hangul syllable counts as two bytes, a blank, digit or Latin letter as one. This piece has
    // 19 bytes, and the next syllable would make 21, over the limit of 20. The second piece also
    // has 19, and the syllable left behind it is dropped.
    EXPECT_EQ(QStringLiteral("가설재 강관 비계 파"), first.text);
    EXPECT_EQ(QStringLiteral("이프 48.6mm 6m 규격"), second.text);
    EXPECT_DOUBLE_EQ(45, first.x);
    EXPECT_DOUBLE_EQ(45, second.x);
    // The lines lie 0.65 of the text height above and below 81 mm, so they are 1.3 heights apart.
    // The height comes from the font in force, still 10 points, about 3.5 mm before line spacing.
    const double h = paper.TextHeight(QStringLiteral("가설재 강관 비계 파이프 48.6mm 6m 규격품"));
    EXPECT_GT(h, 3.0);
    EXPECT_LT(h, 6.0);
    EXPECT_NEAR(81 - 0.65 * h, first.y, kEps);
    EXPECT_NEAR(81 + 0.65 * h, second.y, kEps);

    // Flush with the right edge at 162 mm.
    const auto& count = paper.texts()[4];
    EXPECT_NEAR(162, count.x + paper.TextWidth(QStringLiteral("1,234")), kEps);
}

TEST_F(MilliPrintTest, AlignmentCodesPlaceTheTextBetweenItsEdges)
{
    startPreview();
    // Sets the size to 12, which the later calls keep by passing size 0. The width and height
    // below must be measured after it, as they depend on the font in force.
    PrnText(10, 10, QStringLiteral("x"), 12);
    const double w = paper.TextWidth(QStringLiteral("품목CORD"));
    const double h = paper.TextHeight(QStringLiteral("품목CORD"));
    // The room is 20 to 44 mm across and 70 to 80 mm down. Centring puts half of what is left over
    // before the text: a height of 4 mm would give 70 + (10 - 4) / 2 = 73. Code 2 subtracts the
    // text's size from the far edge, and codes outside 0 to 2 start at the near edge.
    const struct {
        const char* name;
        qint32 hAlign;
        qint32 vAlign;
        double x;
        double y;
    } cases[] = {
        {"left_top", 0, 0, 20, 70},
        {"centred", 1, 1, 20 + (44 - 20 - w) / 2, 70 + (80 - 70 - h) / 2},
        {"far_edges", 2, 2, 44 - w, 80 - h},
        {"unknown_codes_act_as_0", 3, -1, 20, 70},
    };
    for (const auto& c : cases) {
        PrnText(70, 20, QStringLiteral("품목CORD"), 0, false, c.hAlign, 44, 0, 0, c.vAlign, 80);
        const auto& t = paper.texts().back();
        EXPECT_NEAR(c.x, t.x, kEps) << c.name;
        EXPECT_NEAR(c.y, t.y, kEps) << c.name;
        EXPECT_DOUBLE_EQ(12, t.fontSize) << c.name << ": size 0 keeps the size in force";
    }
}

TEST_F(MilliPrintTest, TopAndLeftBothZeroContinueAtTheCurrentPositionWithoutHorizontalAlignment)
{
    startPreview();
    // Set after PrnInit, so that these values are the current position when the text is printed.
    paper.setCurrentX(30);
    paper.setCurrentY(50);
    // Alignment 2 with right edge 100 would normally end the text at 100 mm. With top and left
    // both 0 it is ignored and the text starts at x 30, y 50.
    PrnText(0, 0, QStringLiteral("계속"), 0, false, 2, 100);
    ASSERT_EQ(1u, paper.texts().size());
    EXPECT_DOUBLE_EQ(30, paper.texts()[0].x);
    EXPECT_DOUBLE_EQ(50, paper.texts()[0].y);
    EXPECT_DOUBLE_EQ(9, paper.texts()[0].fontSize) << "the job starts at 9 points";
}

TEST_F(MilliPrintTest, AnEmptyTextHasNoSizeSoItStandsOnTheEdge)
{
    startPreview();
    EXPECT_DOUBLE_EQ(0, paper.TextWidth(QString()));
    EXPECT_DOUBLE_EQ(0, paper.TextHeight(QString()));
    // Asks for right alignment at 90 and vertical centring between 20 and 30, so both zero sizes
    // enter the position. The check is that no text is recorded for it.
    PrnText(20, 10, QString(), 10, false, 2, 90, 0, 0, 1, 30);
    EXPECT_TRUE(paper.texts().empty()) << "nothing visible is drawn";
}

TEST_F(MilliPrintTest, WrappingPrintsAtMostTwoPiecesAndNeverCutsAHangulSyllable)
{
    startPreview();
    // At width 6 the nine syllables make pieces of three, and the last three are dropped. At width
    // 5, "ab" and one syllable take 4 bytes; a further syllable would end at 6, so the piece stops
    // at 4 and the syllable opens the next line.
    const struct {
        const char* name;
        const char* text;
        int wrap;
        QStringList lines;
    } cases[] = {
        {"fits", "강관 비계", 20, {QStringLiteral("강관 비계")}},
        {"two_pieces", "가나다라마바", 8, {QStringLiteral("가나다라"), QStringLiteral("마바")}},
        {"third_piece_dropped", "가나다라마바사아자", 6, {QStringLiteral("가나다"), QStringLiteral("라마바")}},
        // 5 bytes end inside the third syllable: the piece ends one syllable earlier.
        {"odd_width", "ab가나다", 5, {QStringLiteral("ab가"), QStringLiteral("나다")}},
    };
    for (const auto& c : cases) {
        // The records pile up over the cases, so each case looks only at the texts added since
        // this count.
        const size_t before = paper.texts().size();
        PrnText(100, 50, QString::fromUtf8(c.text), 10, false, 0, 0, c.wrap);
        const double h = paper.TextHeight(QString::fromUtf8(c.text));
        ASSERT_EQ(before + size_t(c.lines.size()), paper.texts().size()) << c.name;
        QStringList printed;
        for (size_t i = before; i < paper.texts().size(); ++i)
            printed << paper.texts()[i].text;
        EXPECT_EQ(c.lines, printed) << c.name;
        // A text that fits stays exactly at the given top. Only a wrapped text is moved, one line
        // above and one below that position.
        if (c.lines.size() == 1) {
            EXPECT_DOUBLE_EQ(100, paper.texts().back().y) << c.name;
        } else {
            EXPECT_NEAR(100 - 0.65 * h, paper.texts()[before].y, kEps) << c.name;
            EXPECT_NEAR(100 + 0.65 * h, paper.texts()[before + 1].y, kEps) << c.name;
        }
    }
}

TEST_F(MilliPrintTest, ALetterPitchSpacesEveryCharacterBlanksIncluded)
{
    startPreview();
    // With a pitch each character is a text of its own, at left + index * 4.5: 30, 34.5, 39 and
    // 43.5. The blank takes a place like the others, and the wide syllable gets the same step as a
    // Latin letter.
    PrnText(60, 30, QStringLiteral("A B가"), 10, false, 0, 0, 0, 4.5);
    ASSERT_EQ(4u, paper.texts().size());
    const double xs[] = {30, 34.5, 39, 43.5};
    const QString chars[] = {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B"), QStringLiteral("가")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chars[i], paper.texts()[size_t(i)].text) << i;
        EXPECT_NEAR(xs[i], paper.texts()[size_t(i)].x, kEps) << i;
        EXPECT_DOUBLE_EQ(60, paper.texts()[size_t(i)].y) << i;
    }
}

TEST_F(MilliPrintTest, APreviewShowsPageOneOnlyWhileThePrinterGoesOn)
{
    startPreview();
    PrnText(10, 10, QStringLiteral("첫 장"), 10);
    // On a preview this raises the page number and leaves the target alone. What follows belongs
    // to page 2 and is not drawn, which is why one text and no line are recorded.
    PrnNewPage();
    PrnText(10, 10, QStringLiteral("둘째 장"), 10);
    PrnLine(5, 5, 5, 50, 1, 0);
    EXPECT_EQ(1u, paper.texts().size());
    EXPECT_TRUE(paper.drawings().empty());
    EXPECT_EQ(0, paper.newPages()) << "a preview surface is never turned";
    EXPECT_EQ(2, modVBPrint::pageNumber());

    // Opening a new job sets the page number back to 1, although the preview job had reached 2.
    startPrinter();
    EXPECT_EQ(1, modVBPrint::pageNumber());
    PrnText(10, 10, QStringLiteral("첫 장"), 10, true);
    PrnNewPage();
    PrnText(10, 10, QStringLiteral("둘째 장"), 10, true);
    PrnLine(5, 5, 5, 50, 8, 0);
    ASSERT_EQ(2u, recPrinter->texts().size());
    EXPECT_EQ(2, recPrinter->texts()[1].page);
    EXPECT_TRUE(recPrinter->texts()[1].bold) << "bold on paper";
    ASSERT_EQ(1u, recPrinter->drawings().size());
    EXPECT_EQ(2, recPrinter->drawings()[0].page);
}

TEST_F(MilliPrintTest, LineWidthsAreHalvedOnThePreviewOnly)
{
    const struct {
        int given;
        // The preview widths fit half of the given width, halves going to the even number, and at
        // least 1: 3 gives 1.5 and so 2, 5 gives 2.5 and also 2, 7 gives 3.5 and so 4. Width 1
        // gives 0.5, which would round to 0, and is held at 1.
        int preview;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 2}, {7, 4}, {8, 4}};
    for (const auto& c : cases) {
        // Both jobs are opened in each round because the module draws on one target at a time.
        startPreview();
        PrnLine(10, 10, 10, 20, c.given, 0);
        startPrinter();
        PrnLine(10, 10, 10, 20, c.given, 0);
        EXPECT_EQ(c.preview, paper.drawings().back().drawWidth) << c.given;
        EXPECT_EQ(c.given, recPrinter->drawings().back().drawWidth) << c.given;
    }
    startPrinter();
    EXPECT_THROW(PrnLine(10, 10, 10, 20, 0, 0), AppError) << "a printer needs a width of at least 1";
}

TEST_F(MilliPrintTest, OffsetsMoveEveryCornerAndEveryText)
{
    // The first offset moves x, the second y, in millimetres; a negative one moves up.
    startPrinter(2.5, -1);
    const struct {
        const char* name;
        bool box;
        bool fill;
        Shape shape;
    } cases[] = {
        {"line", false, false, Shape::Line},
        {"box", true, false, Shape::Box},
        {"filled_box", true, true, Shape::FilledBox},
        {"fill_without_box_is_a_line", false, true, Shape::Line},
    };
    for (const auto& c : cases) {
        // Read as y, x pairs, the corners are (x 10, y 0) and (x 0, y 30). With the offsets they
        // become (12.5, -1) and (2.5, 29), and the corners keep the order in which they were
        // given.
        PrnLine(0, 10, 30, 0, 1, 0xFF, c.box, c.fill);
        const auto& d = recPrinter->drawings().back();
        EXPECT_EQ(c.shape, d.shape) << c.name;
        EXPECT_DOUBLE_EQ(12.5, d.x1) << c.name;
        EXPECT_DOUBLE_EQ(-1, d.y1) << c.name << ": a 0 coordinate gets the offset too";
        EXPECT_DOUBLE_EQ(2.5, d.x2) << c.name;
        EXPECT_DOUBLE_EQ(29, d.y2) << c.name;
        EXPECT_EQ(0xFFu, d.color) << c.name;
    }
    PrnText(20, 30, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(32.5, recPrinter->texts().back().x);
    EXPECT_DOUBLE_EQ(19, recPrinter->texts().back().y);
}

TEST_F(MilliPrintTest, PrnInitSetsCopiesAndChoosesThePrinterByExactName)
{
    // The cases build on each other and must run in this order. The count 3 set by the second case
    // survives 0 and 1 until the last case sets 2, and the name set by "installed_name" stays when
    // the later names find no match.
    const struct {
        const char* name;
        const char* device;
        int copies;
        const char* printerAfter;
        int copiesAfter;
    } cases[] = {
        {"no_name_one_copy", "", 1, "Office-Laser", 1},         {"three_copies", "", 3, "Office-Laser", 3},
        {"zero_keeps_the_count", "", 0, "Office-Laser", 3},     {"one_keeps_the_count", "", 1, "Office-Laser", 3},
        {"installed_name", "Voucher-Dot", 1, "Voucher-Dot", 3}, {"other_case_is_no_match", "office-laser", 1, "Voucher-Dot", 3},
        {"unknown_name", "Gone", 2, "Voucher-Dot", 2},
    };
    for (const auto& c : cases) {
        // Puts a file name back before each case, so that the check below sees PrnInit clear it
        // every time.
        recPrinter->setOutputFile(QStringLiteral("earlier-job.pdf"));
        PrnInit(nullptr, QString::fromUtf8(c.device), 0, 0, c.copies, kMillimetres);
        EXPECT_EQ(QString(), recPrinter->OutputFile()) << c.name << ": the job goes to the printer";
        EXPECT_EQ(QString::fromUtf8(c.printerAfter), FormPrinter::currentPrinterName()) << c.name;
        EXPECT_EQ(c.copiesAfter, recPrinter->Copies()) << c.name;
        EXPECT_TRUE(modVBPrint::printerMode()) << c.name;
    }
    // One selection for each of the seven cases, including those whose name is empty or not in the
    // list.
    EXPECT_EQ(7, recPrinter->printerSelections()) << "each printer job takes the current printer";
    // A name without a match shows no message; the job goes on with the printer already chosen.
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(MilliPrintTest, PrnInitResetsTheTargetsLook)
{
    // Each value differs from what PrnInit sets, so a property it left out would fail its check
    // below.
    paper.setFontName(QStringLiteral("바탕"));
    paper.setFontSize(20);
    paper.setFontBold(true);
    paper.setForeColor(0xFF);
    paper.setFontTransparent(false);
    startPreview();
    EXPECT_EQ(MilliPaintTarget::kScaleMillimetre, paper.ScaleMode());
    EXPECT_EQ(QStringLiteral("굴림체"), paper.FontName());
    EXPECT_DOUBLE_EQ(9, paper.FontSize());
    EXPECT_FALSE(paper.FontBold());
    EXPECT_EQ(0u, paper.ForeColor());
    EXPECT_TRUE(paper.FontTransparent());
    EXPECT_FALSE(modVBPrint::printerMode());
}

TEST_F(MilliPrintTest, AFailingInitStepIsReportedAndTheOthersStillRun)
{
    FormPrinter::setPrinterListSource([]() -> QStringList { throw AppError(484, QStringLiteral("Printer list")); });
    // Two steps fail here: the throwing list breaks the search for the named printer, and 4 is not
    // accepted as scale.
    PrnInit(nullptr, QStringLiteral("Voucher-Dot"), 0, 0, 1, 4);
    const QStringList boxes = testMessages().boxTexts();
    // One box for each failed step, in the order the steps run: printer first, then scale.
    ASSERT_EQ(2, boxes.size());
    EXPECT_EQ(QStringLiteral("Error 484 (Printer list) in procedure PrnInit of Module modVBPrint"), boxes[0]);
    EXPECT_EQ(QStringLiteral("Error 380 (Invalid property value) in procedure PrnInit of Module modVBPrint"), boxes[1]);
    // The font and the page number are set although steps failed, so one bad setting does not
    // leave the rest of the job unprepared.
    EXPECT_EQ(QStringLiteral("굴림체"), recPrinter->FontName());
    EXPECT_EQ(1, modVBPrint::pageNumber());
    EXPECT_EQ(QStringLiteral("Office-Laser"), FormPrinter::currentPrinterName());
}

TEST_F(MilliPrintTest, DrawingOnATargetThatHasGoneFailsInsteadOfCrashing)
{
    {
        // Destroyed at the end of the block while the job is still open on it, as happens when a
        // preview closes early.
        MilliRecordingTarget shortLived;
        PrnInit(&shortLived, QString(), 0, 0, 1, kMillimetres);
    }
    // The module notices that its target is gone and reports null instead of keeping a dangling
    // pointer.
    EXPECT_EQ(nullptr, modVBPrint::currentTarget());
    try {
        PrnText(10, 10, QStringLiteral("x"));
        // Reached only if PrnText returns normally, which would mean that the missing target went
        // unnoticed.
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(91, e.number());
    }
}

// The page image behind the preview's paper: what is drawn lands at its millimetre position.
TEST(MilliPageImageTest, DrawingLandsAtItsMillimetrePositionOnThePage)
{
    // The size is given in twips, 1440 to the inch: 17280 / 1440 = 12 inches = 304.8 mm.
    MilliPageImage page(17280, 11880);  // landscape, 304.8 x 209.55 mm
    // A QImage copy shares its pixels until one side is written to, so this one keeps the empty
    // page for the last comparison.
    const QImage blank = page.image();
    PrnInit(&page, QString(), 0, 0, 1, kMillimetres);
    PrnLine(20, 20, 40, 60, 2, 0x0000FF, true, true);  // red filled box
    PrnText(100, 100, QStringLiteral("원가이체전표"), 20);

    const double perMm = page.image().logicalDpiX() / 25.4;
    // The point 40 mm across and 30 mm down is the middle of the box. The colour 0x0000FF has red
    // in its low byte, so it must come out as red and not as blue.
    EXPECT_EQ(QColor(Qt::red), page.image().pixelColor(int(40 * perMm), int(30 * perMm)));
    EXPECT_EQ(QColor(Qt::white), page.image().pixelColor(int(10 * perMm), int(10 * perMm)));
    // Counts dark pixels in a field 60 mm wide and 10 mm high that starts where the title starts.
    // A count avoids tying the test to the exact glyph shapes of the installed font.
    int inked = 0;
    for (int y = int(100 * perMm); y < int(110 * perMm); ++y)
        for (int x = int(100 * perMm); x < int(160 * perMm); ++x)
            inked += page.image().pixelColor(x, y).lightness() < 128;
    EXPECT_GT(inked, 50) << "the title's glyphs are on the page";
    EXPECT_NE(blank, page.image());
}

// The program's printer on a PDF file: pages, orientation set after PrnInit, and the end of the document.
TEST(MilliPrinterTargetTest, AVoucherJobPrintsLandscapePagesToTheDevice)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    // Set before the job opens, so that the printer made for it writes to the temporary file.
    CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
    modVBPrint::setPrinter(nullptr);
    PrnInit(nullptr, QString(), 0, 0, 1, kMillimetres);
    Printer().setOrientation(QPageLayout::Landscape);
    PrnText(43, 105, QStringLiteral("원가이체전표(공차품,가설재)"), 20, true, 1, 208);
    PrnLine(65, 20, 163, 261, 8, 0, true);
    PrnNewPage();
    PrnText(43, 105, QStringLiteral("(반입현장보관)"), 15, true, 1, 208);
    // Finishes the document; before that the file need not be complete, so it is read only
    // afterwards.
    Printer().EndDoc();
    CurrentPrinter::setFactory({});
    // Leaves portrait behind, as tests that run later may print through the same global printer.
    Printer().setOrientation(QPageLayout::Portrait);

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot break the
    // searches.
    const QString content = QString::fromLatin1(file.readAll());
    // The [^s] keeps out the /Pages node of the page tree, leaving one match for each real page.
    EXPECT_EQ(2, content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    // A MediaBox holds the left, bottom, right and top edge. With the first two at 0, the captured
    // numbers are width and height.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")).match(content);
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble()) << "landscape";
}

}  // namespace
