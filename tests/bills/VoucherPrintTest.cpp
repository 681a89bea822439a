// The voucher of a bill on the millimetre printing: the form, header and item lines at their
// positions, pages of twelve items per copy, the three copies of "(전체)" after the preview's print
// button, nothing for a bill without items, and the printed PDF read back.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BillWindowFixture.h"
#include "bills/windows/FrmBill_Sub.h"
#include "bills/windows/VoucherPrint.h"
#include "bills/windows/VoucherRemark.h"
#include "db/OptionValues.h"
#include "grid/print/CurrentPrinter.h"
#include "grid/print/FrmPrintPreview.h"
#include "grid/print/MilliRecordingTarget.h"
#include "grid/print/modMy_VBPrintMilli.h"
#include "support/PdfPrinter.h"
#include "support/PrintedPdf.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/BillBuilder.h"
#include "ui/DialogService.h"
#include "ui/FormPrinter.h"
#include "ui/QtTranslations.h"
#include "ui/chameleonButton.h"

namespace {

using Text = MilliRecordingTarget::Text;
using Drawing = MilliRecordingTarget::Drawing;
using Shape = MilliPaintTarget::Shape;

// Item i gets the code R-i and a first count of 1234 × i, then two zero counts and a 2. Item 1
// therefore prints "1,234" and "2" with two blank cells between them, and item 2 prints "2,468".
// The position checks below rely on these figures, and the bill number 2024030501 comes back in
// the offered file name and the job title.
VoucherPrint::Voucher fixtureVoucher(int items, const QString& kind = QStringLiteral("(전체)"))
{
    VoucherPrint::Voucher v;
    v.copyKind = kind;
    v.outSiteSerial = QStringLiteral("S-100");
    v.outSiteName = QStringLiteral("서울현장");
    v.outDate = QStringLiteral("2024-03-05");
    v.serial = QStringLiteral("2024030501");
    v.inSiteSerial = QStringLiteral("S-200");
    v.inSiteName = QStringLiteral("부산현장");
    for (int i = 1; i <= items; ++i)
        v.items.push_back({QStringLiteral("R-%1").arg(i), QStringLiteral("철근 %1").arg(i), QStringLiteral("D13"),
                           QStringLiteral("EA"), 1234.0 * i, 0, 0, 2, QStringLiteral("비고%1").arg(i)});
    return v;
}

/// A word (or a run of words the text layer joins) of a printed voucher, in millimetres on the form.
struct FormWord {
    QString text;
    double left, top, right, bottom;
};

/// The words of a printed page in millimetres on the form, placed by the form code, which stands at
/// 21 mm, 188 mm; in reading order (line by line, each from the left).
std::vector<FormWord> formWords(const PrintedPdf& printed, int page)
{
    const std::vector<PrintedPdf::Word> words = printed.words(page);
    // The form code serves as the anchor because the offset of the form on the paper is not known
    // here. Every other word is shifted by the same amount as this one.
    const auto code =
        std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == QStringLiteral("F41501107A"); });
    // Without the anchor the failure is recorded and an empty list goes back, so the caller still
    // runs its own comparisons, but against no words.
    if (code == words.end()) {
        ADD_FAILURE() << "no form code on page " << page;
        return {};
    }
    // The PDF measures in points, 72 to the inch, so one point is 25.4 / 72 ≈ 0.353 mm.
    constexpr double kMmPerPoint = 25.4 / 72;
    // If the code is read at 62.4 points from the left, that is about 22 mm, so dx is about -1 and
    // each word moves 1 mm to the left. dy works the same way from the code's top.
    const double dx = 21 - code->left * kMmPerPoint;
    const double dy = 188 - code->top * kMmPerPoint;
    std::vector<FormWord> out;
    for (const PrintedPdf::Word& w : words)
        out.push_back({w.text, w.left * kMmPerPoint + dx, w.top * kMmPerPoint + dy, w.right * kMmPerPoint + dx,
                       w.bottom * kMmPerPoint + dy});
    // Pieces of one line can differ slightly in their tops, for instance where glyphs differ in
    // height. Tops within 0.35 mm therefore count as one line and the left edge decides. The tests
    // that join words back into a remark depend on this order.
    std::sort(out.begin(), out.end(), [](const FormWord& a, const FormWord& b) {
        return std::abs(a.top - b.top) > 0.35 ? a.top < b.top : a.left < b.left;
    });
    return out;
}

// Each test starts with a recording target as the program's printer, so printing leaves texts and
// drawings to inspect instead of paper. Tests that need a real PDF or a PC without a printer
// replace it in their first lines. The printer, the factory and the printer list are global to the
// program, which is why TearDown puts each of them back.
class VoucherPrintTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        auto printer = std::make_unique<MilliRecordingTarget>();
        // The raw pointer has to be taken before the move below, which hands the ownership to
        // modVBPrint. It is good only until another printer is set, so tests that call
        // setPrinter(nullptr) must not use it afterwards.
        paper = printer.get();
        modVBPrint::setPrinter(std::move(printer));
        // A printer in the list stands for a PC with one installed. withoutAPrinter() gives an
        // empty list instead, and there the printer dialog follows the preview.
        FormPrinter::setPrinterListSource([] { return QStringList{QStringLiteral("Voucher-Laser")}; });
        ASSERT_TRUE(SetOptionValue(VoucherPrint::kCompanyOption, QStringLiteral("대한중공업주식회사")));
    }
    void TearDown() override
    {
        // The printer goes first and the sources it could be made from after it, all before the
        // base class takes down its own part.
        modVBPrint::setPrinter(nullptr);
        CurrentPrinter::setFactory({});
        FormPrinter::setPrinterListSource({});
        FormPrinter::setCurrentPrinterName({});
        BillTest::TearDown();
    }
    /// The texts of a page of the recording target.
    static std::vector<Text> onPage(const MilliRecordingTarget& target, int page)
    {
        std::vector<Text> found;
        for (const Text& t : target.texts())
            if (t.page == page)
                found.push_back(t);
        return found;
    }
    // Finds a text by its exact wording and its height on the page, since the same wording may
    // stand in several places. The result points into the given vector, which must outlive it, and
    // is null when nothing matches.
    static const Text* find(const std::vector<Text>& texts, const QString& text, double y)
    {
        for (const Text& t : texts)
            if (t.text == text && qAbs(t.y - y) < 1e-6)
                return &t;
        return nullptr;
    }
    /// A PC without a printer: no printer installed, and the program's printer is a PDF writer without a
    /// file.
    static void withoutAPrinter()
    {
        FormPrinter::setPrinterListSource([] { return QStringList(); });
        // The recording target has to go as well, otherwise it would still be the printer in use
        // and the factory set below would not come into play.
        modVBPrint::setPrinter(nullptr);
        CurrentPrinter::setFactory([] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            return printer;
        });
    }
    /// The preview's print button pressed (print = true) or its Esc.
    void previewAnswers(bool print)
    {
        // The driver answers a dialog while PrintVoucher is running, so it must be queued before
        // that call. Where a second dialog follows, its driver is pushed after this one, because
        // drivers are used in the order they were pushed.
        DialogService::pushDriver([print, this](QDialog& dialog) {
            WindowLook::grab(dialog, QStringLiteral("voucher-preview"));
            // Set in the driver itself, so it stays false when the preview never opened. Tests use
            // this to tell a refusal before the preview from a cancelled one.
            previewed = true;
            auto& preview = static_cast<FrmPrintPreview&>(dialog);
            if (print)
                preview.btnPrint()->click();
            else
                preview.reject();
        });
    }
    MilliRecordingTarget* paper = nullptr;
    bool previewed = false;
};

TEST_F(VoucherPrintTest, OneCopyLandsAtItsPositions)
{
    // This copy is printed straight onto a local target, without PrintVoucher and its dialogs. It
    // takes the preview's look: no bold and lines of width 1, where the printer gets bold names
    // and width 8.
    MilliRecordingTarget page;
    PrnInit(&page, QString(), 0, 0, 1, 6);
    VoucherPrint::Voucher voucher = fixtureVoucher(2);
    voucher.remark = QStringLiteral("첫째 줄\n둘째 줄\n셋째 줄");
    VoucherPrint::PrintVoucherCopy(voucher, QStringLiteral("(반입현장보관)"), 1, QStringLiteral("대한중공업주식회사"));
    const std::vector<Text>& texts = page.texts();

    // Centred texts sit in the middle of their range, left ones start at it, right ones end at it.
    enum Place { Centre, Left, Right };
    // Centred cases use both x1 and x2, left ones only x1 and right ones only x2. The unused end
    // is written as 0 and is not compared.
    struct Case {
        const char* text;
        double y;
        Place place;
        double x1;
        double x2;
        double size;
    };
    const Case cases[] = {
        {"원가이체전표(공차품,가설재)", 43, Centre, 105, 208, 20},
        {"(반입현장보관)", 55, Centre, 105, 208, 15},
        {"반출현장", 42, Centre, 20, 39, 10},
        {"승 인", 40.5, Centre, 247, 262, 10},
        {"품목CORD", 70.5, Centre, 20, 44, 12},
        {"상기 품목을 원가이체하오니 확인바랍니다.", 166, Centre, 94, 261, 12},
        {"반출현장소장  重機 事業所長     (인)", 178, Centre, 142, 261, 12},
        {"F41501107A", 188, Left, 21, 0, 8},
        {"대한중공업주식회사", 188, Centre, 20, 262, 8},
        {"A4(297×210) ", 188, Right, 0, 261, 8},
        {"S-100", 44, Centre, 38, 60, 10},
        {"서울현장", 44, Left, 79, 0, 10},
        {"2024-03-05", 55, Centre, 38, 60, 10},
        {"2024030501", 55, Centre, 78, 100, 10},
        {"S-200", 166.5, Centre, 36, 57, 10},
        {"부산현장", 166.5, Left, 75, 0, 10},
        {"첫째 줄", 165, Left, 98, 0, 10},
        {"R-1", 81, Centre, 20, 43, 10},
        {"철근 1", 81, Left, 45, 0, 10},
        {"D13", 81, Centre, 100, 122, 10},
        {"EA", 81, Centre, 122, 142, 10},
        {"1,234", 81, Right, 0, 162, 10},
        {"2", 81, Right, 0, 206, 10},
        {"비고1", 81, Left, 208, 0, 10},
        {"철근 2", 88, Left, 45, 0, 10},
        {"2,468", 88, Right, 0, 162, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Text* t = find(texts, QString::fromUtf8(c.text), c.y);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(QStringLiteral("굴림체"), t->fontName);
        EXPECT_DOUBLE_EQ(c.size, t->fontSize);
        EXPECT_FALSE(t->bold) << "the preview shows no bold";
        // TextWidth measures with the target's current font size, so the size of the case must be
        // set before the width is taken. A text centred in 105 to 208 with a width of 63 mm is
        // then expected at (313 - 63) / 2 = 125.
        page.setFontSize(c.size);
        const double width = page.TextWidth(t->text);
        if (c.place == Centre)
            EXPECT_NEAR((c.x1 + c.x2 - width) / 2, t->x, 1e-6);
        else if (c.place == Left)
            EXPECT_NEAR(c.x1, t->x, 1e-6);
        else
            EXPECT_NEAR(c.x2 - width, t->x, 1e-6);
    }
    // The remark's next lines follow at 10 points from the same left edge, each a line's height under the
    // one before (no closer, so that they never touch, and no farther than the font's line spacing).
    page.setFontSize(10);
    // Measured right after the size was set to 10, the size the remark is expected in. The loop
    // before left the size of its last case behind.
    const double lineHeight = page.TextHeight(QStringLiteral("가"));
    // The first remark line stands at 165, as the table above has checked. Each following line is
    // compared with the one before it, so an error in one gap does not hide in the next.
    double above = 165;
    for (const char* next : {"둘째 줄", "셋째 줄"}) {
        SCOPED_TRACE(next);
        const auto t =
            std::find_if(texts.begin(), texts.end(), [next](const Text& t) { return t.text == QString::fromUtf8(next); });
        ASSERT_NE(texts.end(), t);
        EXPECT_DOUBLE_EQ(10, t->fontSize);
        EXPECT_NEAR(98, t->x, 1e-6);
        EXPECT_GE(t->y - above, lineHeight - 0.05);
        EXPECT_LE(t->y - above, 1.3 * lineHeight);
        above = t->y;
    }
    // Zero quantities print nothing: of the four quantity cells of item 1 two hold text.
    int quantities = 0;
    // The four quantity cells lie between 142 and 207 mm. The unit is centred before 142 and the
    // item remark starts at 208, so neither is counted, and the height of 81 limits the count to
    // item 1 with its 1234, 0, 0 and 2.
    for (const Text& t : texts)
        quantities += qAbs(t.y - 81) < 1e-6 && t.x > 142 && t.x < 207 ? 1 : 0;
    EXPECT_EQ(2, quantities);

    // The frames: five boxes and 35 lines, among them the row lines 79 + 7k and the title's double line.
    int boxes = 0, lines = 0;
    bool titleLine = false, lastRowLine = false;
    for (const Drawing& d : page.drawings()) {
        EXPECT_EQ(1, d.drawWidth);
        (d.shape == Shape::Box ? boxes : lines)++;
        // The title's double line is a flat box, 102 mm wide and half a millimetre high, so it
        // counts among the five boxes and not among the lines.
        titleLine |= d.shape == Shape::Box && d.x1 == 105 && d.y1 == 52 && d.x2 == 207 && d.y2 == 52.5;
        // This is the row line with k = 11: 79 + 7 × 11 = 156. It is the top of the twelfth and
        // last row, whose text stands 2 mm lower at 158.
        lastRowLine |= d.shape == Shape::Line && d.x1 == 20 && d.y1 == 156 && d.x2 == 261 && d.y2 == 156;
    }
    EXPECT_EQ(5, boxes);
    EXPECT_EQ(35, lines);
    EXPECT_TRUE(titleLine);
    EXPECT_TRUE(lastRowLine);
}

TEST_F(VoucherPrintTest, AllThreeCopiesPrintAfterThePreviewEachOnNewPages)
{
    // The driver is queued before the call because PrintVoucher does not return until the preview
    // has been answered.
    previewAnswers(true);
    FrmBill_Sub owner;
    VoucherPrint::PrintVoucher(owner, fixtureVoucher(13));
    EXPECT_TRUE(previewed);
    // Two pages per copy (12 + 1 items), a break between copies: six pages.
    EXPECT_EQ(5, paper->newPages());
    // The three copies form one print job, so the document is ended once, not once per copy.
    EXPECT_EQ(1, paper->endDocs());
    EXPECT_EQ(QPageLayout::Landscape, paper->Orientation());
    const QString copies[3] = {QStringLiteral("(반출현장보관)"), QStringLiteral("(반입현장보관)"),
                               QStringLiteral("(반출현장회송) / (구매팀)")};
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        const std::vector<Text> texts = onPage(*paper, page);
        // Integer division gives two pages to each copy: pages 1 and 2 take index 0, pages 3 and 4
        // index 1, pages 5 and 6 index 2.
        const QString& copy = copies[(page - 1) / 2];
        const Text* name = find(texts, copy, 55);
        ASSERT_NE(nullptr, name);
        EXPECT_TRUE(name->bold) << "bold on paper";
        const bool second = page % 2 == 0;
        // The row positions start again on a new page. Item 13 stands at 81, the first row of the
        // second page, while item 12 fills the last row of the first page at 158. Each must also
        // be missing from the other page.
        EXPECT_EQ(second, find(texts, QStringLiteral("철근 13"), 81) != nullptr);
        EXPECT_EQ(!second, find(texts, QStringLiteral("철근 12"), 158) != nullptr);
        // The exact comparison with 166 keeps out the receiving site's serial and name, which
        // stand at 166.5 on each copy.
        const bool sentence = std::any_of(texts.begin(), texts.end(), [](const Text& t) { return t.y == 166; });
        EXPECT_EQ(page > 2, sentence) << "only the later copies carry a closing sentence";
    }
    for (const Drawing& d : paper->drawings())
        ASSERT_EQ(8, d.drawWidth);
}

TEST_F(VoucherPrintTest, PagesFollowTheItemCount)
{
    struct Case {
        int items;
        int newPages;
    };
    // The counts lie on both sides of a page's limit. Twelve and 24 items fill their pages exactly
    // and must not start an empty one, while 13 and 25 need one page more for a single item.
    for (const Case& c : {Case{12, 0}, Case{13, 1}, Case{24, 1}, Case{25, 2}}) {
        MilliRecordingTarget page;
        // The page number read below belongs to modVBPrint and not to the target, so each case has
        // to begin with its own PrnInit.
        PrnInit(&page, QString(), 0, 0, 1, 6);
        VoucherPrint::PrintVoucherCopy(fixtureVoucher(c.items), QStringLiteral("(반출현장보관)"), 1, QString());
        // The numbering starts at 1, so the number reached less one is the count of page breaks.
        // With 25 items the number is 3, which makes two breaks.
        EXPECT_EQ(c.newPages, modVBPrint::pageNumber() - 1) << c.items << " items";
    }
}

TEST_F(VoucherPrintTest, NothingIsPrintedWithoutItemsOrWithoutThePrintButton)
{
    FrmBill_Sub owner;
    // No driver is queued, since the voucher without items has to be refused with a message before
    // the preview opens.
    VoucherPrint::PrintVoucher(owner, fixtureVoucher(0));
    EXPECT_EQ(QStringLiteral("전표에 등록된 물품이 없어 인쇄할 수 없습니다."), testMessages().lastBox().text);
    EXPECT_FALSE(previewed);

    // The refusal above left a message behind. It is cleared so that the last check of this test
    // speaks for the cancelled preview alone.
    testMessages().clear();
    previewAnswers(false);
    VoucherPrint::PrintVoucher(owner, fixtureVoucher(3));
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(paper->texts().empty());
    // Leaving the preview by Esc must not even begin a job: no text reaches the printer, no
    // document is ended and no message is shown.
    EXPECT_EQ(0, paper->endDocs());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(VoucherPrintTest, QuantitiesPrintWithSeparatorsAndNothingForZero)
{
    // Values are rounded to whole numbers first, with halves going away from zero: 2.5 gives "3"
    // and -1234.5 gives "-1,235". The test for zero comes after the rounding, so 0.4 prints
    // nothing as well.
    const std::pair<double, const char*> cases[] = {{0, ""},    {1, "1"},  {1234, "1,234"}, {1234567, "1,234,567"},
                                                    {2.5, "3"}, {0.4, ""}, {-3, "-3"},      {-1234.5, "-1,235"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(QString::fromUtf8(text), VoucherPrint::QuantityText(value)) << value;
}

TEST_F(VoucherPrintTest, TheBillWindowPrintsWhatItShows)
{
    const qint64 key = BillBuilder().serial(QStringLiteral("2024030507")).from(seoul, daehan).to(busan, minguk).insert();
    // The copy kind and the dispatch date are written straight into the table, so that they differ
    // from what the builder was given and can be recognised in the voucher. The site serial below
    // is set for the same reason.
    exec(QStringLiteral(
             "UPDATE bill_master SET billm_check = '(반출현장보관)', billm_out_date = '2024-03-01' WHERE billm_code = ?"),
         {key});
    exec(QStringLiteral("UPDATE site SET site_serial = 'SEOUL-01' WHERE site_code = ?"), {seoul});
    item(key, rebar, 1234);
    FakeCaller list(QStringLiteral("FrmBill_Admin"));
    FrmBill_Sub window;
    window.SetFormMode(UpdateModeEdit, &list, key);
    // Taken before the window is shown: the data must be complete as soon as the form has loaded
    // the bill in edit mode.
    const VoucherPrint::Voucher v = window.VoucherData();
    EXPECT_EQ(QStringLiteral("(반출현장보관)"), v.copyKind);
    EXPECT_EQ(QStringLiteral("SEOUL-01"), v.outSiteSerial);
    EXPECT_EQ(QStringLiteral("2024-03-01"), v.outDate);
    EXPECT_EQ(QStringLiteral("2024030507"), v.serial);
    ASSERT_EQ(1u, v.items.size());
    EXPECT_EQ(QStringLiteral("R-13"), v.items[0].prodCode);
    EXPECT_EQ(1234, v.items[0].outCount);

    window.show();
    Activate(window);
    previewAnswers(true);
    // F7 has to lead to the same path of preview and printing as a direct call of PrintVoucher, so
    // the preview's driver is queued before the key is pressed.
    Press(window, Qt::Key_F7);
    EXPECT_TRUE(previewed);
    // The bill is of a single copy kind and has one item, so it fits on one page and needs no page
    // break.
    EXPECT_EQ(0, paper->newPages());
    EXPECT_NE(nullptr, find(paper->texts(), QStringLiteral("1,234"), 81));
}

TEST_F(VoucherPrintTest, WithoutAPrinterTheVoucherIsOfferedAsAPdfFile)
{
    withoutAPrinter();
    // The translations are needed for the check further down that reads the PDF entry of Qt's own
    // printer dialog in Korean. They are removed again once the last dialog has closed.
    ASSERT_TRUE(QtTranslations::install());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("전표.pdf"));
    FrmBill_Sub owner;
    const VoucherPrint::Voucher voucher = fixtureVoucher(2);

    // Closing the printer dialog prints nothing and says nothing.
    previewAnswers(true);
    // Two dialogs open one after the other here: the preview, answered by the driver queued above,
    // and then the printer dialog, which this driver closes.
    DialogService::pushDriver([](QDialog& dialog) { dialog.reject(); });
    VoucherPrint::PrintVoucher(owner, voucher);
    EXPECT_TRUE(testMessages().records().empty());
    // A dialog left with neither a printer nor a file: there is nothing to print on.
    previewAnswers(true);
    DialogService::pushDriver([](QDialog& dialog) {
        QPrinter* choice = static_cast<QPrintDialog&>(dialog).printer();
        // The order matters. An empty file name makes QPrinter leave file output and go back to
        // the native format, so the PDF format has to be set after it to end up with a PDF writer
        // without a file.
        choice->setOutputFileName(QString());
        choice->setOutputFormat(QPrinter::PdfFormat);
        // done() closes the dialog as accepted without passing through accept(), so the empty
        // choice made above reaches the program as it is.
        dialog.done(QDialog::Accepted);
    });
    VoucherPrint::PrintVoucher(owner, voucher);
    EXPECT_EQ(QStringLiteral("연결된 프린트기가 없습니다. 프린트 연결 후 재시작 하세요."), testMessages().lastBox().text);
    testMessages().clear();

    // The file offered in the printer dialog, named by the user.
    QString offered;
    previewAnswers(true);
    DialogService::pushDriver([&](QDialog& dialog) {
        // The widgets belong to Qt's printer dialog and are found by their object names. The
        // assertions below stop the driver if a name does not match.
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(nullptr, printers);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(QStringLiteral("파일로 인쇄(PDF)"), printers->currentText());
        // The suggestion has to be read before the next line writes the test's own path over it.
        // It is checked after the printing, when the dialog is gone.
        offered = name->text();
        name->setText(pdf);
        dialog.accept();
    });
    VoucherPrint::PrintVoucher(owner, voucher);
    QtTranslations::remove();

    EXPECT_TRUE(offered.endsWith(QStringLiteral("원가이체전표_2024030501.pdf"))) << offered.toStdString();
    EXPECT_TRUE(testMessages().records().empty()) << testMessages().lastBox().text.toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    const PrintedPdf printed(pdf);
    // Two items fit on one page, so the kind "(전체)" gives exactly one page for each of its three
    // copies.
    ASSERT_EQ(3, printed.pageCount()) << "the three copies";
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // Blanks are taken out of both sides of the comparisons, because the text layer need not
        // show the gaps between glyphs where the printed string has them.
        const QString text = printed.pageText(page).remove(QLatin1Char(' '));
        EXPECT_TRUE(text.contains(QStringLiteral("원가이체전표(공차품,가설재)")));
        EXPECT_TRUE(text.contains(QStringLiteral("철근2")));
        EXPECT_TRUE(text.contains(QString(VoucherPrint::AllCopies().at(page - 1)).remove(QLatin1Char(' '))));
    }
}

// The file is first offered in the user's documents folder where there is one, else in the home folder,
// so that the offered place can always be written.
TEST_F(VoucherPrintTest, TheFileIsOfferedInTheDocumentsFolderOnlyWhereItExists)
{
    withoutAPrinter();
    // The user's home comes back whatever the outcome.
    const struct HomeKept {
        // HOME is read when the object is made, before the loop changes it. An ASSERT that fails
        // returns from the test at once, so the value is put back in the destructor and not at the
        // end of the body.
        QByteArray home = qgetenv("HOME");
        ~HomeKept() { qputenv("HOME", home); }
    } kept;
    FrmBill_Sub owner;
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "a documents folder" : "no documents folder");
        QTemporaryDir user;
        if (documents) {
            ASSERT_TRUE(QDir(user.path()).mkdir(QStringLiteral("Documents")));
        }
        // HOME must point to the temporary folder before PrintVoucher runs, since the offered path
        // is worked out during that call.
        qputenv("HOME", QFile::encodeName(user.path()));
        QString offered;
        previewAnswers(true);
        DialogService::pushDriver([&offered](QDialog& dialog) {
            // The suggested path is already in the printer when the dialog opens. Rejecting the
            // dialog after reading it leaves no file behind.
            offered = static_cast<QPrintDialog&>(dialog).printer()->outputFileName();
            dialog.reject();
        });
        VoucherPrint::PrintVoucher(owner, fixtureVoucher(1));
        const QString folder = documents ? QDir(user.path()).filePath(QStringLiteral("Documents")) : user.path();
        EXPECT_EQ(QDir(folder).filePath(QStringLiteral("원가이체전표_2024030501.pdf")), offered);
    }
}

TEST_F(VoucherPrintTest, LongTextsStayInsideTheirCellsOfTheForm)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    modVBPrint::setPrinter(nullptr);
    // The path is captured by value, so the factory does not depend on the local variable. The
    // recording target was dropped just before, because this test needs a real PDF to measure
    // words in.
    CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
    ASSERT_TRUE(SetOptionValue(VoucherPrint::kCompanyOption,
                               QStringLiteral("대한중공업주식회사 중기사업소 장비자재센터 경기 남부 지역 본부")));
    // A single copy kind and one item keep the whole voucher on one page, so each word can be
    // looked up on page 1.
    VoucherPrint::Voucher v = fixtureVoucher(1, QStringLiteral("(반출현장보관)"));
    v.outSiteSerial = QStringLiteral("SITE-000012345678");
    v.outSiteName = QStringLiteral("서울 강남구 삼성동 제2공구 신축공사장");
    v.inSiteSerial = QStringLiteral("S-200000000012");
    v.inSiteName = QStringLiteral("판교 물류센터 현장");
    v.remark =
        QStringLiteral("반납 일정 협의 필요\r\n파손 자재 별도 보고\r\n"
                       "반출 시 현장 담당자 확인 후 차량 배차 요청 바람 (야간 반출 불가, 주말 반출은 사전 승인 후 가능)\r\n"
                       "넷째 줄\r\n다섯째 줄\r\n여섯째 줄\r\n일곱째 줄");  // as many lines as the box holds readably
    v.items[0] = {QStringLiteral("0000000012345678"),
                  QStringLiteral("가설재 강관 비계 파이프 48.6mm 6m 규격품 특수 도금 처리 제품 KS 인증"),
                  QStringLiteral("48.6×2.4T×6000mm"),
                  QStringLiteral("본(EA)"),
                  1234567,
                  12345,
                  1234567,
                  12345,
                  QStringLiteral("현장 반납 예정 (손상 2본 포함, 재도장 필요)")};
    previewAnswers(true);
    FrmBill_Sub owner;
    VoucherPrint::PrintVoucher(owner, v);
    const PrintedPdf printed(pdf);
    ASSERT_EQ(1, printed.pageCount());
    printed.renderForLooking(QStringLiteral("voucher-long-texts"));
    const std::vector<FormWord> words = formWords(printed, 1);
    // The words lying inside a cell (a tenth of a millimetre to spare), read line by line, blanks left out.
    const auto readInside = [&](double left, double top, double right, double bottom) {
        QString text;
        for (const FormWord& w : words)
            if (w.left >= left - 0.1 && w.right <= right + 0.1 && w.top >= top - 0.1 && w.bottom <= bottom + 0.1)
                text += w.text;
        return text.remove(QLatin1Char(' '));
    };
    // Line breaks go as well as blanks, because a long text may be broken at other places than
    // where it was typed. Only the characters and their order are compared.
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };

    // The numbers are the edges of the form's cells in millimetres. The item cells share the first
    // row, from 79 to 86, and meet at their sides: the goods name ends at 100 where the standard
    // begins.
    const struct {
        const char* what;
        QString text;
        double left, top, right, bottom;
    } cells[] = {
        {"dispatching site serial", v.outSiteSerial, 38, 39, 60, 52},
        {"dispatching site name", v.outSiteName, 78, 39, 100, 52},
        {"dispatch date", v.outDate, 38, 52, 60, 61},
        {"bill number", v.serial, 78, 52, 100, 61},
        {"receiving site serial", v.inSiteSerial, 36, 163, 57, 173},
        {"receiving site name", v.inSiteName, 73, 163, 94, 173},
        {"remark", v.remark, 94, 163, 261, 187},
        {"goods code", v.items[0].prodCode, 20, 79, 43, 86},
        {"goods name", v.items[0].name, 43, 79, 100, 86},
        {"standard", v.items[0].stand, 100, 79, 122, 86},
        {"unit", v.items[0].unit, 122, 79, 142, 86},
        {"dispatched count", QStringLiteral("1,234,567"), 142, 79, 163, 86},
        {"dispatched grade", QStringLiteral("12,345"), 163, 79, 174, 86},
        {"received count", QStringLiteral("1,234,567"), 174, 79, 195, 86},
        {"received grade", QStringLiteral("12,345"), 195, 79, 207, 86},
        {"item remark", v.items[0].remark, 207, 79, 261, 86},
    };
    for (const auto& c : cells)
        EXPECT_EQ(bare(c.text), readInside(c.left, c.top, c.right, c.bottom)) << c.what;

    // The company's name stands whole between the form code and the paper note.
    const auto code =
        std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == QStringLiteral("F41501107A"); });
    // Found by its beginning, because the text layer may join or split what follows. This local
    // name hides the fixture's recording target within the test.
    const auto paper =
        std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text.startsWith(QStringLiteral("A4(")); });
    ASSERT_NE(words.end(), code);
    ASSERT_NE(words.end(), paper);
    // The left and right limits come from the two neighbours as they were printed, not from fixed
    // positions. A name that was cut or that ran into one of them would not read whole between
    // them.
    EXPECT_EQ(bare(VoucherPrint::CompanyName()), readInside(code->right, 186, paper->left, 195));
}

// A remark of one long line on each copy: it stays whole inside its box and never runs over the closing
// sentence or the signature line of the copies that carry them.
TEST_F(VoucherPrintTest, ALongRemarkStaysClearOfTheClosingTextsOnEveryCopy)
{
    const QString remark = QStringLiteral(
        "반출 자재는 현장 담당자 검수 후 차량 배차를 요청하며 야간 반출은 불가하고 주말 반출은 사전 승인 후에만 가능함");
    // Each copy is printed alone as its own voucher into a fresh file, so page 1 is the copy in
    // question.
    for (const QString& copy : VoucherPrint::AllCopies()) {
        SCOPED_TRACE(copy.toStdString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        modVBPrint::setPrinter(nullptr);
        CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
        VoucherPrint::Voucher v = fixtureVoucher(1, copy);
        v.remark = remark;
        previewAnswers(true);
        FrmBill_Sub owner;
        VoucherPrint::PrintVoucher(owner, v);
        const PrintedPdf printed(pdf);
        ASSERT_EQ(1, printed.pageCount());
        printed.renderForLooking(QStringLiteral("voucher-remark-%1").arg(VoucherPrint::AllCopies().indexOf(copy)));
        // The text layer joins the words of a line into pieces; a piece is of the remark or of a closing
        // text when all its words are.
        const QStringList remarkWords = remark.split(QLatin1Char(' '));
        // The words of the closing texts of both later copies stand in one list, so the same list
        // serves whichever copy is printed.
        const QStringList closingWords =
            QStringLiteral("상기 품목을 원가이체하오니 확인바랍니다. 상기와 같이 반입확인 및 평가하여 주시기바랍니다. "
                           "반출현장소장 重機 事業所長 (인) 반입현장소장")
                .split(QLatin1Char(' '));
        // A piece without a word belongs to neither list. Words found in neither, such as captions
        // and item texts, are left out of the comparison.
        const auto allIn = [](const QString& text, const QStringList& vocabulary) {
            const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return !parts.isEmpty()
                   && std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return vocabulary.contains(part); });
        };
        std::vector<FormWord> remarkBoxes, closingBoxes;
        for (const FormWord& w : formWords(printed, 1)) {
            if (allIn(w.text, remarkWords))
                remarkBoxes.push_back(w);
            else if (allIn(w.text, closingWords))
                closingBoxes.push_back(w);
        }
        // The first copy carries no closing text and the other two do. The equality checks both
        // directions, so a later copy on which no closing text was recognised fails here instead
        // of passing the overlap check with nothing to compare.
        EXPECT_EQ(copy == VoucherPrint::AllCopies().first(), closingBoxes.empty());
        // Whole and in order, line by line.
        QString read;
        for (const FormWord& w : remarkBoxes)
            read += w.text;
        EXPECT_EQ(QString(remark).remove(QLatin1Char(' ')), read.remove(QLatin1Char(' ')));
        for (const FormWord& r : remarkBoxes) {
            // The remark's box runs from 94 to 261 mm across and from 163 to 187 mm down, with a
            // tenth of a millimetre to spare on each side.
            EXPECT_TRUE(r.left >= 94 - 0.1 && r.right <= 261 + 0.1 && r.top >= 163 - 0.1 && r.bottom <= 187 + 0.1)
                << r.left << ", " << r.top << " - " << r.right << ", " << r.bottom;
            // Two boxes overlap when each begins before the other ends, both across and down. The
            // comparisons are strict, so boxes that merely share an edge are accepted.
            for (const FormWord& c : closingBoxes)
                EXPECT_FALSE(r.left < c.right && c.left < r.right && r.top < c.bottom && c.top < r.bottom)
                    << "remark at " << r.left << ", " << r.top << " over a closing text at " << c.left << ", " << c.top;
        }
    }
}

// Remarks printed on the three copies of "(전체)", among them one of five typed lines: on every copy each
// line reads at 7 points or more (measured against a 10-point caption of the form), no two lines touch,
// none runs over a closing text, and the remark reads in order: whole, or (on a copy whose box cannot
// hold it, which the save refuses) cut with "…". A remark the save takes prints whole on every copy.
TEST_F(VoucherPrintTest, RemarksPrintReadableOnEveryCopy)
{
    // The flags follow the order of AllCopies(). Five typed lines fit the first two copies but not
    // the third, while three longer lines fit on each of them.
    const struct {
        const char* what;
        QString remark;
        std::vector<bool> whole;  // by copy
    } cases[] = {
        {"five lines",
         QStringLiteral("반납 일정 협의 필요 (현장 담당 확인)\r\n파손 자재 별도 보고\r\n야간 반출 불가\r\n"
                        "주말 반출은 사전 승인 후 가능\r\n담당 김철수 010-1234-5678"),
         {true, true, false}},
        {"three long lines",
         QStringLiteral("반납 일정은 현장 담당자와 협의하며 파손 자재는 별도로 보고하고 야간 반출은 불가함\n"
                        "주말 반출은 사전 승인 후 가능하며 차량 배차는 전날까지 요청 바람\n담당 김철수 010-1234-5678"),
         {true, true, true}},
    };
    // The last word of the signature is listed in two spellings that look alike but end in
    // different characters, so either reading of the text layer is taken for a closing text.
    const QStringList closingWords =
        QStringLiteral("상기 품목을 원가이체하오니 확인바랍니다. 상기와 같이 반입확인 및 원가이체하오니 평가하여 주시기바랍니다. "
                       "반출현장소장 重機 事業所長 事業所⾧ (인) 반입현장소장")
            .split(QLatin1Char(' '));
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString ellipsis(QChar(0x2026));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        modVBPrint::setPrinter(nullptr);
        CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
        VoucherPrint::Voucher v = fixtureVoucher(1);
        v.remark = c.remark;
        previewAnswers(true);
        // One copy that would be cut is enough to bring the question before the preview. Its
        // answer has to be queued, or the voucher would not get as far as printing.
        const bool cut = std::find(c.whole.begin(), c.whole.end(), false) != c.whole.end();
        if (cut)
            testMessages().answer(vbYes);  // printed all the same
        FrmBill_Sub owner;
        VoucherPrint::PrintVoucher(owner, v);
        const PrintedPdf printed(pdf);
        ASSERT_EQ(3, printed.pageCount());
        if (c.whole == std::vector<bool>{true, true, false})
            printed.renderForLooking(QStringLiteral("voucher-five-line-remark"));
        // Turns false as soon as one copy is expected to be cut. It is then compared with the
        // check made on saving: the five lines have to be refused and the three long lines
        // accepted.
        bool wholeEverywhere = true;
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(VoucherPrint::AllCopies().at(page - 1).toStdString());
            const std::vector<FormWord> words = formWords(printed, page);
            const auto caption =
                std::find_if(words.begin(), words.end(), [](const FormWord& w) { return w.text == QStringLiteral("반출현장"); });
            ASSERT_NE(words.end(), caption);
            // The height of a caption printed at 10 points is the yardstick for the letter size.
            // If it measures 4 mm, a remark line of 2.8 mm has 2.8 / 4 × 10 = 7 points, which is
            // the least that is allowed below.
            const double tenPoints = caption->bottom - caption->top;
            std::vector<FormWord> remarkBoxes, closingBoxes;
            for (const FormWord& w : words) {
                // Keeps the words of the remark's area. The remark starts at 98 mm and the
                // receiving site's name ends by 94, so the limit of 97 parts the two.
                if (w.left < 97 || w.top < 163 || w.bottom > 187 + 0.1)
                    continue;
                const QStringList parts = w.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const bool closing =
                    std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return closingWords.contains(p); });
                (closing ? closingBoxes : remarkBoxes).push_back(w);
            }
            QString read;
            for (const FormWord& w : remarkBoxes)
                read += w.text;
            read = bare(read);
            if (c.whole[size_t(page - 1)]) {
                EXPECT_EQ(bare(c.remark), read);
            } else {
                // A cut remark has to end with the ellipsis, have at least one character before
                // it, and match the beginning of the typed text once the ellipsis is taken off.
                // Text lost in the middle would fail here.
                EXPECT_TRUE(read.endsWith(ellipsis) && read.size() > 1 && bare(c.remark).startsWith(read.chopped(1)))
                    << read.toStdString();
                wholeEverywhere = false;
            }
            for (const FormWord& r : remarkBoxes) {
                EXPECT_GE((r.bottom - r.top) / tenPoints * 10, 7 - 0.05) << r.text.toStdString();
                EXPECT_LE(r.right, 261 + 0.1) << r.text.toStdString();
                for (const FormWord& o : remarkBoxes) {
                    // Pieces of one line share their top, so they are not tested against each
                    // other, and neither is a piece against itself. Pieces on different lines must
                    // not overlap.
                    const bool sameLine = std::abs(r.top - o.top) < 0.05;
                    EXPECT_FALSE(!sameLine && r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                        << r.text.toStdString() << " at " << r.top << " touches " << o.text.toStdString() << " at " << o.top;
                }
                for (const FormWord& o : closingBoxes)
                    EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                        << "remark " << r.text.toStdString() << " over a closing text at " << o.left << ", " << o.top;
            }
        }
        // The save refuses exactly the remarks that some copy cannot print whole.
        EXPECT_EQ(wholeEverywhere, VoucherRemark::Refusal(c.remark, QStringLiteral("(전체)")).isEmpty());
    }
}

// A remark that a copy of the kind would print cut (typed and not saved, or stored before remarks were
// checked) is asked about before the preview, naming the tightest copy, Enter answering No: No prints
// nothing, Yes previews and prints it as it fits. A remark every copy of the kind holds is not asked about.
TEST_F(VoucherPrintTest, ARemarkThatWouldPrintCutIsAskedAboutFirst)
{
    // The same five lines as in the test above, which fit the first two copies and are cut on the
    // third.
    const QString fiveLines = QStringLiteral("반납 일정 협의 필요 (현장 담당 확인)\r\n파손 자재 별도 보고\r\n야간 반출 불가\r\n"
                                             "주말 반출은 사전 승인 후 가능\r\n담당 김철수 010-1234-5678");
    const QString sentBack = VoucherPrint::AllCopies().at(2);
    // The answer counts only where the question is expected and is 0 otherwise. With No nothing is
    // printed, while Yes prints each copy of the kind.
    const struct {
        const char* what;
        QString kind;
        bool asked;
        int answer;
        int copiesPrinted;
    } cases[] = {
        {"a copy that holds it", VoucherPrint::AllCopies().at(0), false, 0, 1},
        {"all copies, not printed", QStringLiteral("(전체)"), true, vbNo, 0},
        {"all copies, printed all the same", QStringLiteral("(전체)"), true, vbYes, 3},
        {"the copy sent back, printed all the same", sentBack, true, vbYes, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testMessages().clear();
        // Each case gets a new recording target, so its count of ended documents and its texts
        // start from nothing. The fixture's pointer has to follow, since the earlier target is no
        // longer the printer.
        auto printer = std::make_unique<MilliRecordingTarget>();
        paper = printer.get();
        modVBPrint::setPrinter(std::move(printer));
        previewed = false;
        VoucherPrint::Voucher v = fixtureVoucher(1, c.kind);
        v.remark = fiveLines;
        if (c.asked)
            testMessages().answer(c.answer);
        // After the answer No the preview must not open, so no driver is queued for it.
        if (!c.asked || c.answer == vbYes)
            previewAnswers(true);
        FrmBill_Sub owner;
        VoucherPrint::PrintVoucher(owner, v);
        // An answer still waiting would mean that the question was never asked.
        EXPECT_EQ(0, testMessages().pendingAnswers());
        EXPECT_EQ(c.asked ? 1 : 0, int(testMessages().boxTexts().size()));
        if (c.asked) {
            const ScriptedMessageService::Record question = testMessages().lastBox();
            EXPECT_TRUE(question.text.startsWith(QStringLiteral("비고가 길어 전표에 다 인쇄할 수 없습니다.")))
                << question.text.toStdString();
            EXPECT_TRUE(question.text.contains(QStringLiteral("전표 ") + sentBack + QStringLiteral("의 비고 칸에는")))
                << question.text.toStdString();
            EXPECT_TRUE(question.text.endsWith(QStringLiteral("그래도 인쇄하시겠습니까?"))) << question.text.toStdString();
            EXPECT_EQ(MsgIcon::Question, question.icon);
            // No is the default, so pressing Enter without reading the question does not print a
            // cut remark.
            EXPECT_EQ(vbNo, question.defaultAnswer);
        }
        EXPECT_EQ(c.copiesPrinted > 0, previewed);
        EXPECT_EQ(c.copiesPrinted > 0 ? 1 : 0, paper->endDocs());
        int copies = 0;
        // The copy's name stands at 55 and appears once per page. With one item each copy has one
        // page, so the sum is the number of copies. The date and the bill number also stand at 55,
        // which is why the wording is checked too.
        for (const Text& t : paper->texts())
            copies += t.y == 55 && VoucherPrint::AllCopies().contains(t.text);
        EXPECT_EQ(c.copiesPrinted, copies);
        // A driver left over from a case that did not open its dialog would otherwise answer a
        // dialog of the next one.
        DialogService::clearDrivers();
    }
}

TEST_F(VoucherPrintTest, APrintedPdfReadsBack)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    modVBPrint::setPrinter(nullptr);
    CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
    previewAnswers(true);
    FrmBill_Sub owner;
    // Thirteen items of a single copy kind give two pages. This kind is one with a closing
    // sentence, part of which is looked for below.
    VoucherPrint::Voucher voucher = fixtureVoucher(13, QStringLiteral("(반출현장회송) / (구매팀)"));
    voucher.items[0].name = QStringLiteral("가설재 강관 비계 파이프 48.6mm 6m 규격품 특수");
    VoucherPrint::PrintVoucher(owner, voucher);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(QStringLiteral("원가이체전표_2024030501"), PrintedPdf(pdf).title()) << "the job's name in the print queue";

    // The text is read back with a separate program, and the last argument "-" sends it to
    // standard output. The layout option keeps the lines of the page, which the check of the
    // broken name needs.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(Readiness::kCeilingMs));
    // The extracted text shows the blanks between the glyphs as blanks or control characters: compare
    // without them (line and page breaks kept).
    QString content;
    for (const QChar c : QString::fromUtf8(text.readAllStandardOutput())) {
        // Line feeds and form feeds are below 0x20 and have to be let through by name: the first
        // show where a line ends and the second are counted as pages.
        if (c != QLatin1Char(' ') && (c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\f')))
            content += c;
    }
    // pdftotext closes each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(2, content.count(QLatin1Char('\f'))) << "two pages";
    for (const char* expected : {"원가이체전표(공차품,가설재)", "대한중공업주식회사", "F41501107A", "2024030501", "1,234",
                                 "철근 13", "평가하여 주시기바랍니다"})
        EXPECT_TRUE(content.contains(QString::fromUtf8(expected).remove(QLatin1Char(' ')))) << expected;
    // The long name is printed on two lines of its row: both parts are on the page, each whole.
    EXPECT_TRUE(content.contains(QStringLiteral("가설재강관비계파이프48.6mm\n")));
    // The check before this one includes the line break after "48.6mm", which shows that the name
    // was broken there. This one finds the rest of it.
    EXPECT_TRUE(content.contains(QStringLiteral("6m규격품특수")));

    // A picture for looking at is made only when the variable names a folder. It shows the first
    // page at 60 dots per inch, and the content checks above do not depend on it.
    const QString grabs = qEnvironmentVariable("EQUIP_GRAB_DIR");
    if (!grabs.isEmpty()) {
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), pdf, QDir(grabs).filePath(QStringLiteral("voucher-pdf"))});
        EXPECT_TRUE(render.waitForFinished(Readiness::kCeilingMs));
    }
}

}  // namespace
