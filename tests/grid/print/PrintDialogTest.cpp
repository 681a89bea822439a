// The print dialog and the page setup of the grid print preview.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "core/SettingsStore.h"
#include "grid/print/FrmSPPrint_PageSetup.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/FrmSPPrint_PrintDlg.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "support/ScriptedMessageService.h"
#include "ui/DialogService.h"
#include "ui/QtTranslations.h"

namespace {

const QString kApp = QStringLiteral("TestApp_PritSetUp");
// The constructor puts this name into g_sPrintRegKey as well, so the settings the dialogs store
// land where stored() looks.
const QString kWindow = QStringLiteral("FrmProduct_Admin");

class PrintDialogTest : public testing::Test, public GridPrintFixture {
protected:
    PrintDialogTest()
    {
        // Four pages: three full ones and one row.
        fill(grid, 1000, 4);
        // The first 1000 rows are there only to make the layout break into pages. The second entry
        // of rowPageStart gives the number of rows on the first page; if that were 50, the grid
        // would be cut to 151 rows.
        grid.setMaxRows(SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).rowPageStart[1] * 3 + 1);
        // The dialogs take the sheet, the settings key and the scaling offer from these globals,
        // so they are set before a test opens one.
        g_objPrintSheet = &grid;
        g_sPrintRegKey = kWindow;
        g_nPrintScaling = 1;
    }
    // The printer object is shared and one test sets it to A5, so the size is put back after each
    // test.
    ~PrintDialogTest() override { SpreadPrint::printer().setPageSize(QPageSize(QPageSize::A4)); }
    SpreadPrintProps& props() { return SpreadPrintProps::of(grid); }
    // The default "(none)" tells a key that was not stored from one stored as "0" or as an empty
    // text.
    QString stored(const QString& key) { return GetSetting(kApp, kWindow, key, QStringLiteral("(none)")); }
    template <class W>
    static W* child(QWidget& dialog, const char* name)
    {
        // A child that cannot be found is reported under its object name, which would otherwise be
        // hard to tell from a failure in the test's own line.
        W* w = dialog.findChild<W*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w;
    }

    SpreadGrid grid;
};

// --- print dialog ------------------------------------------------------------------------------------------

TEST_F(PrintDialogTest, OptionBoxesOpenAsStoredAndFitToPageOnlyWhenOffered)
{
    // Stored before the dialog is created, because it reads the values when it opens. Check1_0 has
    // no stored value in this test and opens checked.
    SaveSetting(kApp, kWindow, QStringLiteral("CheckBox_3"), QStringLiteral("0"));
    SaveSetting(kApp, kWindow, QStringLiteral("CheckBox_7"), QStringLiteral("1"));
    {
        FrmSPPrint_PrintDlg dialog(nullptr);
        EXPECT_TRUE(child<QCheckBox>(dialog, "Check1_0")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "Check1_3")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "Check1_7")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "Check1_7")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>(dialog, "Check1_4")->isHidden());
        EXPECT_TRUE(child<QRadioButton>(dialog, "Option1_0")->isChecked());
        EXPECT_FALSE(child<QLineEdit>(dialog, "Text1_0")->isEnabled());
        EXPECT_EQ(QStringLiteral("Print"), dialog.windowTitle());
    }
    // Without the offer of fit-to-page, the box is cleared and disabled even though "1" is still
    // stored for it.
    g_nPrintScaling = 0;
    FrmSPPrint_PrintDlg dialog(nullptr);
    EXPECT_FALSE(child<QCheckBox>(dialog, "Check1_7")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "Check1_7")->isEnabled());
}

TEST_F(PrintDialogTest, OptionClickIsStoredAndSetOnTheGridAtOnce)
{
    // Pairs each box with its settings key and the member of the print properties it sets. Box 4
    // is hidden and box 8 switches the footer text, so neither fits this table.
    struct Case {
        const char* box;
        const char* key;
        int SpreadPrintProps::*property;
    };
    const Case cases[] = {
        {"Check1_0", "CheckBox_0", &SpreadPrintProps::PrintColHeaders},
        {"Check1_1", "CheckBox_1", &SpreadPrintProps::PrintRowHeaders},
        {"Check1_2", "CheckBox_2", &SpreadPrintProps::PrintGridLines},
        {"Check1_3", "CheckBox_3", &SpreadPrintProps::PrintBorder},
        {"Check1_5", "CheckBox_5", &SpreadPrintProps::PrintColor},
        {"Check1_6", "CheckBox_6", &SpreadPrintProps::PrintShadows},
        {"Check1_7", "CheckBox_7", &SpreadPrintProps::PrintScalingMethod},
    };
    for (const Case& c : cases) {
        FrmSPPrint_PrintDlg dialog(nullptr);
        dialog.show();
        QCheckBox* box = child<QCheckBox>(dialog, c.box);
        // The boxes do not all need to open in the same state; each case expects the opposite of
        // what it found.
        const bool was = box->isChecked();
        box->click();
        EXPECT_EQ(was ? QStringLiteral("0") : QStringLiteral("1"), stored(QLatin1String(c.key))) << c.box;
        EXPECT_EQ(was ? 0 : 1, props().*(c.property)) << c.box;
        child<QPushButton>(dialog, "Command3")->click();  // "닫기" keeps what was clicked
        EXPECT_EQ(was ? 0 : 1, props().*(c.property)) << c.box;
    }
}

TEST_F(PrintDialogTest, FooterOptionPutsTheBuiltFooterBackAfterAnEdit)
{
    // Two texts are in play: the built footer in the global and an edited one in the grid. Opening
    // the dialog leaves the edited one alone.
    g_sPrintFooter = QStringLiteral("/lBUILT/n");
    props().PrintFooter = QStringLiteral("/lEDITED/n");
    FrmSPPrint_PrintDlg dialog(nullptr);
    dialog.show();
    QCheckBox* footer = child<QCheckBox>(dialog, "Check1_8");
    ASSERT_TRUE(footer->isChecked());
    // Switching off empties the footer in the grid, so the edited text is gone from there.
    footer->click();
    EXPECT_EQ(QString(), props().PrintFooter);
    EXPECT_EQ(QStringLiteral("0"), stored(QStringLiteral("CheckBox_8")));
    // Switching on copies the text from g_sPrintFooter, so the built footer comes back and not the
    // edited one.
    footer->click();
    EXPECT_EQ(QStringLiteral("/lBUILT/n"), props().PrintFooter);
}

TEST_F(PrintDialogTest, PageBoxesTakeNumbersOnly)
{
    FrmSPPrint_PrintDlg dialog(nullptr);
    dialog.show();
    // The page-range option is what enables both boxes; choosing the first option disables them
    // again below.
    child<QRadioButton>(dialog, "Option1_3")->click();
    QLineEdit* from = child<QLineEdit>(dialog, "Text1_0");
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog, "Text1_1")->isEnabled());
    from->setText(QStringLiteral("2"));
    // Any letter will do here: the box then drops its content and falls back to page 1.
    QTest::keyClick(from, Qt::Key_A);
    EXPECT_EQ(QStringLiteral("1"), from->text());
    // Emptied first, so that the digit typed next stands alone in the box.
    from->setText(QString());
    QTest::keyClick(from, Qt::Key_3);
    EXPECT_EQ(QStringLiteral("3"), from->text());
    child<QRadioButton>(dialog, "Option1_0")->click();
    EXPECT_FALSE(from->isEnabled());
}

TEST_F(PrintDialogTest, PrintSpreadSetsTheRangeFromTheDialog)
{
    // A pdfPages of 0 means that the number of printed pages is not compared; it does not mean an
    // empty document.
    struct Case {
        const char* name;
        const char* option;
        const char* from;
        const char* to;
        int range, fromPage, toPage;
        int pdfPages;
    };
    // Halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4; the third case then prints
    // pages 2, 3 and 4. The last from-page is too large for an int and is held at INT_MAX, and
    // PrintSpread still returns true.
    const Case cases[] = {
        {"all", "Option1_0", "1", "1", SpreadPrintProps::RangeAll, 1, 1, 4},
        {"pages, rounded to even", "Option1_3", "1", "2.5", SpreadPrintProps::RangePages, 1, 2, 2},
        {"pages, rounded up", "Option1_3", "2.5", "3.5", SpreadPrintProps::RangePages, 2, 4, 3},
        {"pages beyond any count", "Option1_3", "99999999999", "3", SpreadPrintProps::RangePages, INT_MAX, 3, 0},
    };
    // The page counts in the table rest on a grid of four pages, so the test stops here if the
    // fixture gives another number.
    ASSERT_EQ(4, SpreadPrintJob::PrintPageCount(grid));
    for (const Case& c : cases) {
        // Gives each case a file of its own, so that the count is not taken from an earlier print.
        printToNewPdf();
        FrmSPPrint_PrintDlg dialog(nullptr);
        dialog.show();
        child<QRadioButton>(dialog, c.option)->click();
        child<QLineEdit>(dialog, "Text1_0")->setText(QLatin1String(c.from));
        child<QLineEdit>(dialog, "Text1_1")->setText(QLatin1String(c.to));
        EXPECT_TRUE(dialog.PrintSpread()) << c.name;
        EXPECT_EQ(c.range, props().PrintRange) << c.name;
        // For the "all" case the page boxes have no say, so the stored page numbers are left
        // unchecked.
        if (c.range == SpreadPrintProps::RangePages) {
            EXPECT_EQ(c.fromPage, props().PrintFromPage) << c.name;
            EXPECT_EQ(c.toPage, props().PrintToPage) << c.name;
        }
        if (c.pdfPages > 0) {
            EXPECT_EQ(c.pdfPages, printed().pageCount()) << c.name;
        }
    }
}

TEST_F(PrintDialogTest, SelectedCellsPrintTheBlockTheUserSelected)
{
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Model indexes count from 0: rows 9 to 11 and columns 1 to 2 are rows 10 to 12 and columns 2
    // to 3 of the grid, as the checks below expect.
    grid.selectionModel()->select(QItemSelection(grid.model()->index(9, 1), grid.model()->index(11, 2)),
                                  QItemSelectionModel::ClearAndSelect);
    FrmSPPrint_PrintDlg dialog(nullptr);
    dialog.show();
    child<QRadioButton>(dialog, "Option1_1")->click();
    ASSERT_TRUE(dialog.PrintSpread());
    EXPECT_EQ(SpreadPrintProps::RangeBlock, props().PrintRange);
    EXPECT_EQ(2, grid.Col());
    EXPECT_EQ(3, grid.Col2());
    EXPECT_EQ(10, grid.Row());
    EXPECT_EQ(12, grid.Row2());
    // Two opposite corners of the block must be on the page, and the nearest cells to its left and
    // below it must not.
    const QString text = printed().pageText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("r10c2")));
    EXPECT_TRUE(text.contains(QStringLiteral("r12c3")));
    EXPECT_FALSE(text.contains(QStringLiteral("r10c1")));
    EXPECT_FALSE(text.contains(QStringLiteral("r13c2")));
}

TEST_F(PrintDialogTest, CurrentPageIsThePageThePreviewShows)
{
    FrmSPPrint_Preview preview;
    // Two steps forward from page 1 bring the preview to page 3.
    preview.ButtonCellClicked(FrmSPPrint_Preview::ColNext);
    preview.ButtonCellClicked(FrmSPPrint_Preview::ColNext);
    ASSERT_EQ(3, preview.pageView()->PageCurrent());
    props().PrintFooter = QStringLiteral("/lPAGE/p/n");
    // The dialog gets the preview here, since the current page is the one shown there. The other
    // tests that create the dialog themselves pass no preview.
    FrmSPPrint_PrintDlg dialog(&preview);
    dialog.show();
    child<QRadioButton>(dialog, "Option1_2")->click();
    ASSERT_TRUE(dialog.PrintSpread());
    // The dialog reports a successful print back to the preview through this flag.
    EXPECT_TRUE(preview.m_bPrintedOK);
    const PrintedPdf pdf = printed();
    ASSERT_EQ(1, pdf.pageCount());
    // The PDF has a single page, yet the footer must say 3: the page keeps its number from the
    // whole document.
    EXPECT_TRUE(pdf.pageText(1).contains(QStringLiteral("PAGE3")));
}

TEST_F(PrintDialogTest, PrinterChosenInThePrinterDialogIsThePrinterUsed)
{
    FrmSPPrint_PrintDlg dialog(nullptr);
    dialog.show();
    // Queued before the click on Command4, because the click opens the printer dialog and returns
    // after it has closed.
    DialogService::pushDriver([](QDialog& d) {
        auto& printerDialog = static_cast<QPrintDialog&>(d);
        // The dialog edits the shared printer object itself, so a page size set there counts for
        // the next print without being copied.
        EXPECT_EQ(&SpreadPrint::printer(), printerDialog.printer());
        printerDialog.printer()->setPageSize(QPageSize(QPageSize::A5));
        d.accept();
    });
    child<QPushButton>(dialog, "Command4")->click();
    ASSERT_TRUE(dialog.PrintSpread());
    // The pdfinfo program must be installed; it prints the name of the paper size after the
    // measurements.
    const QString info = [this] {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {lastPdf()});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }();
    EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << info.toStdString();
}

TEST_F(PrintDialogTest, AFailedPrintLeavesThePdfFileToTheNextPrint)
{
    // A PC without a printer: the printer is a PDF writer that has no file yet, so printing fails.
    const QString pdf = lastPdf();
    QPrinter& printer = SpreadPrint::printer();
    // The name is emptied before the format is set, because QPrinter goes back to the native
    // format when it gets an empty file name.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer dialog belongs to Qt, and the driver below looks for its PDF entry by the Korean
    // text, which needs the translations loaded.
    ASSERT_TRUE(QtTranslations::install());

    FrmSPPrint_Preview preview;
    bool fileOffered = false;
    // Runs inside the print dialog that the preview opens further down. The second driver, queued
    // within it, is for the printer dialog opened from there, so the two dialogs are nested.
    DialogService::pushDriver([&](QDialog& dialog) {
        QPushButton* print = child<QPushButton>(dialog, "Command2");
        // The first attempt has no file to write to and must fail with the message, keeping the
        // dialog open.
        print->click();
        EXPECT_EQ(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."),
                  testMessages().lastBox().text);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another printer";
        EXPECT_FALSE(preview.m_bPrintedOK);

        // 프린터 설정: the PDF file, named as a user types it.
        DialogService::pushDriver([&](QDialog& printerDialog) {
            auto* printers = printerDialog.findChild<QComboBox*>(QStringLiteral("printers"));
            // An ASSERT inside the lambda leaves only the lambda. The fileOffered flag at its end
            // tells the test whether the driver got through.
            ASSERT_NE(nullptr, printers);
            const int file = printers->findText(QStringLiteral("파일로 인쇄(PDF)"));
            ASSERT_GE(file, 0);
            printers->setCurrentIndex(file);
            auto* name = printerDialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(nullptr, name);
            name->setText(pdf);
            fileOffered = true;
            printerDialog.accept();
        });
        child<QPushButton>(dialog, "Command4")->click();
        // Removes the message of the first attempt, so that the check for no messages at the end
        // speaks for the second print alone.
        testMessages().clear();
        print->click();
    });
    // Opens the print dialog and returns when it has closed, so the whole exchange above takes
    // place within this call.
    preview.ButtonCellClicked(FrmSPPrint_Preview::ColPrint);
    QtTranslations::remove();

    EXPECT_TRUE(fileOffered);
    EXPECT_TRUE(testMessages().records().empty()) << testMessages().lastBox().text.toStdString();
    EXPECT_TRUE(preview.m_bPrintedOK);
    ASSERT_TRUE(QFile::exists(pdf));
    // The file holds the complete document, so the failed first attempt left neither a missing
    // page nor an extra one.
    EXPECT_EQ(4, printed().pageCount());
    EXPECT_TRUE(printed().pageText(1).contains(QStringLiteral("r1c4")));
}

// --- page setup --------------------------------------------------------------------------------------------

TEST_F(PrintDialogTest, PageSetupOpensWithTheGridsValues)
{
    // Margins are held in twips and shown in inches with two decimals: 432 / 1440 = 0.30 and 1440
    // / 1440 = 1.00.
    props().PrintMarginLeft = 432;
    props().PrintMarginTop = 1440;
    props().PrintOrientation = 2;
    // The zoom type is the index of the entry in the combo box, counted from 0, so 11 selects the
    // twelfth of its 14 entries.
    g_nPrintZoomType = 11;
    FrmSPPrint_PageSetup setup;
    EXPECT_EQ(QStringLiteral("0.30"), child<QLineEdit>(setup, "pagemargin_0")->displayText());
    EXPECT_EQ(QStringLiteral("1.00"), child<QLineEdit>(setup, "pagemargin_2")->displayText());
    EXPECT_TRUE(child<QRadioButton>(setup, "porientation_1")->isChecked());
    QComboBox* zoom = child<QComboBox>(setup, "Combo1");
    EXPECT_EQ(14, zoom->count());
    EXPECT_EQ(QStringLiteral("Three Pages"), zoom->currentText());
    EXPECT_TRUE(child<QLineEdit>(setup, "pagemargin_0")->isEnabled());
}

TEST_F(PrintDialogTest, PageSetupOkSetsTheGridAndStoresEverything)
{
    // Kept open during the test, since OK must also bring the new zoom to the preview on the
    // screen.
    FrmSPPrint_Preview preview;
    FrmSPPrint_PageSetup setup;
    setup.show();
    QLineEdit* top = child<QLineEdit>(setup, "pagemargin_2");
    // The underscores are the places left blank in the field. When the field loses the focus, the
    // text is read as 0.5 and shown as 0.50.
    top->setText(QStringLiteral("_.5_"));
    // The event is sent by hand, so the test does not depend on the window system moving the
    // focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(top, &out);
    EXPECT_EQ(QStringLiteral("0.50"), top->displayText());
    child<QLineEdit>(setup, "pagemargin_1")->setText(QStringLiteral("1.00"));
    // With every place blank the margin counts as 0, both in the grid and in the stored value.
    child<QLineEdit>(setup, "pagemargin_3")->setText(QStringLiteral("_.__"));
    child<QRadioButton>(setup, "porientation_1")->setChecked(true);
    child<QComboBox>(setup, "Combo1")->setCurrentIndex(12);
    child<QPushButton>(setup, "Command2_0")->click();
    EXPECT_EQ(QDialog::Accepted, setup.result());
    // Inches times 1440: 0.5 gives 720 and 1.00 gives 1440.
    EXPECT_EQ(720, props().PrintMarginTop);
    EXPECT_EQ(1440, props().PrintMarginRight);
    EXPECT_EQ(0, props().PrintMarginBottom);
    EXPECT_EQ(2, props().PrintOrientation);
    EXPECT_EQ(12, g_nPrintZoomType);
    EXPECT_EQ(4, preview.pageView()->PagesPerScreen());
    EXPECT_EQ(QStringLiteral("0.5"), stored(QStringLiteral("PrintMarginTop")));
    EXPECT_EQ(QStringLiteral("1"), stored(QStringLiteral("PrintMarginRight")));
    EXPECT_EQ(QStringLiteral("0"), stored(QStringLiteral("PrintMarginBottom")));
    // The left margin was not touched and is stored all the same. Stored values drop closing
    // zeros, so 0.50 is kept as 0.5 and 1.00 as 1.
    EXPECT_EQ(QStringLiteral("0.3"), stored(QStringLiteral("PrintMarginLeft")));
    EXPECT_EQ(QStringLiteral("2"), stored(QStringLiteral("PrintOrientation")));
    EXPECT_EQ(QStringLiteral("12"), stored(QStringLiteral("PrintZoomType")));
}

TEST_F(PrintDialogTest, PageSetupCancelChangesNothing)
{
    FrmSPPrint_PageSetup setup;
    setup.show();
    child<QLineEdit>(setup, "pagemargin_2")->setText(QStringLiteral("2.00"));
    child<QRadioButton>(setup, "porientation_1")->setChecked(true);
    child<QPushButton>(setup, "Command2_1")->click();
    // 720 and 1 are the values a new grid starts with. The entries stay in the dialog until OK, so
    // after Cancel neither the grid nor the settings have changed.
    EXPECT_EQ(720, props().PrintMarginTop);
    EXPECT_EQ(1, props().PrintOrientation);
    EXPECT_EQ(QStringLiteral("(none)"), stored(QStringLiteral("PrintMarginTop")));
    EXPECT_EQ(QStringLiteral("(none)"), stored(QStringLiteral("PrintOrientation")));
}

TEST_F(PrintDialogTest, PageSetupWithFitToPageDisablesMarginsButOkStillStoresThem)
{
    // Set before the dialog is created, which decides on opening whether margins and orientation
    // may be edited.
    props().PrintScalingMethod = 1;
    FrmSPPrint_PageSetup setup;
    setup.show();
    EXPECT_FALSE(child<QLineEdit>(setup, "pagemargin_0")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(setup, "porientation_0")->isEnabled());
    // OK reads the disabled fields as well, so the margin and the orientation the grid already had
    // are written to the settings.
    child<QPushButton>(setup, "Command2_0")->click();
    EXPECT_EQ(QStringLiteral("0.5"), stored(QStringLiteral("PrintMarginTop")));
    EXPECT_EQ(QStringLiteral("1"), stored(QStringLiteral("PrintOrientation")));
}

}  // namespace
