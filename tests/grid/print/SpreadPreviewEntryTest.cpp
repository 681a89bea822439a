// The print entry: settings read per window, the header and footer built, options, fit-to-page, the
// direct print and the preview path's result.
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadFpPreview.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "support/ScriptedMessageService.h"
#include "ui/DialogService.h"

namespace {

// Settings are stored under the application name plus the suffix _PritSetUp. This must match the
// "TestApp" handed to SetAppName below, or a preview would not find what a test saved.
const QString kApp = QStringLiteral("TestApp_PritSetUp");
// Five font definitions, each closed by /fs and its number; /f1 to /f5 recall them later in the
// text. Font 1 has size 16 because the tests pass 16 as the title size.
const QString kFonts =
    QStringLiteral("/fn\"굴림체\"/fz\"16\"/fb1/fu0/fs1/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs2/fn\"굴림체\"/fz\"10\"/fb0/fu0/fs3"
                   "/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs4/fn\"굴림체\"/fz\"9\"/fb0/fu0/fs5");

class SpreadPreviewEntryTest : public testing::Test, public GridPrintFixture {
protected:
    // Three rows by two columns, so r3c2 is the last cell and its presence on paper shows that the
    // sheet was printed to its end.
    SpreadPreviewEntryTest() { fill(grid, 3, 2); }
    // The preview path, closed at once with "Close".
    bool previewAndClose(const QString& regKey, qint16 scaling = 1)
    {
        // The driver has to be queued before SpreadPreview, which does not return until its dialog
        // is closed. The cast holds only because the preview is the first dialog to open, so a
        // test that uses this helper must not leave another driver queued.
        DialogService::pushDriver(
            [](QDialog& d) { static_cast<FrmSPPrint_Preview&>(d).ButtonCellClicked(FrmSPPrint_Preview::ColClose); });
        SpreadFpPreview object;
        object.SetAppName(QStringLiteral("TestApp"));
        // The caller's defaults: orientation 1, then the left, right, top and bottom margins in
        // inches. The last false asks for the preview instead of a direct print, and 16 is the
        // title size.
        return object.SpreadPreview(&grid, regKey, QStringLiteral("T"), QStringLiteral("U"), QString(), 1, 0.3, 0.2, 0.5, 0.5,
                                    false, scaling, QString(), false, 16);
    }
    const SpreadPrintProps& props() { return SpreadPrintProps::of(grid); }

    SpreadGrid grid;
};

TEST_F(SpreadPreviewEntryTest, FirstPrintOfAWindowUsesTheCallersDefaults)
{
    EXPECT_FALSE(previewAndClose(QStringLiteral("FrmClient_Admin")));
    // Margins go in as inches and are kept as twips, 1440 to the inch: 0.5 gives 720, 0.3 gives
    // 432 and 0.2 gives 288.
    EXPECT_EQ(720, props().PrintMarginTop);
    EXPECT_EQ(720, props().PrintMarginBottom);
    EXPECT_EQ(432, props().PrintMarginLeft);
    EXPECT_EQ(288, props().PrintMarginRight);
    EXPECT_EQ(1, props().PrintOrientation);
    EXPECT_EQ(8, g_nPrintZoomType);
    // Fit to page is offered here (scaling is 1), but with no CheckBox_7 stored it stays off.
    EXPECT_EQ(0, props().PrintScalingMethod);
    for (int v : {props().PrintColHeaders, props().PrintRowHeaders, props().PrintGridLines, props().PrintBorder,
                  props().PrintColor, props().PrintShadows})
        EXPECT_EQ(1, v);
    EXPECT_EQ(0, props().PrintDataCellsOnly);
    EXPECT_EQ(kFonts + QStringLiteral("/f1/cT/n/n/f2/lU/f4/c/n"), props().PrintHeader);
    EXPECT_EQ(QString(), props().PrintFooter);
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(SpreadPreviewEntryTest, StoredSettingsOfTheWindowApplyAndOtherWindowsKeepTheirOwn)
{
    g_sPrintRegKey = QStringLiteral("FrmSite_Admin");
    // Stored margins are in inches too, and win over the caller's: 1 becomes 1440 twips, and 0.75
    // becomes 1080 in place of the 432 from the caller's 0.3.
    SaveSetting(kApp, QStringLiteral("FrmSite_Admin"), QStringLiteral("PrintMarginTop"), QStringLiteral("1"));
    SaveSetting(kApp, QStringLiteral("FrmSite_Admin"), QStringLiteral("PrintMarginLeft"), QStringLiteral("0.75"));
    SaveSetting(kApp, QStringLiteral("FrmSite_Admin"), QStringLiteral("PrintOrientation"), QStringLiteral("2"));
    SaveSetting(kApp, QStringLiteral("FrmSite_Admin"), QStringLiteral("PrintZoomType"), QStringLiteral("12"));
    SaveSetting(kApp, QStringLiteral("FrmSite_Admin"), QStringLiteral("CheckBox_2"), QStringLiteral("0"));
    previewAndClose(QStringLiteral("FrmSite_Admin"));
    EXPECT_EQ(1440, props().PrintMarginTop);
    EXPECT_EQ(1080, props().PrintMarginLeft);
    EXPECT_EQ(2, props().PrintOrientation);
    EXPECT_EQ(12, g_nPrintZoomType);
    EXPECT_EQ(0, props().PrintGridLines);

    // The same grid is used again for a window with nothing stored. Each value must return to its
    // default, or the settings of one window would leak into the next through the grid's
    // properties and g_nPrintZoomType.
    previewAndClose(QStringLiteral("FrmUser_Admin"));
    EXPECT_EQ(720, props().PrintMarginTop);
    EXPECT_EQ(1, props().PrintOrientation);
    EXPECT_EQ(8, g_nPrintZoomType);
    EXPECT_EQ(1, props().PrintGridLines);
}

TEST_F(SpreadPreviewEntryTest, StoredValuesThatAreNoNumbersCountAsAbsent)
{
    struct Case {
        const char* key;
        const char* stored;
    };
    // Text and an empty string fall back to the default, and so do the zoom types 14 and -1, which
    // are numbers but not accepted ones; 12 is accepted in the test above.
    const Case cases[] = {{"PrintMarginTop", "abc"},
                          {"PrintOrientation", ""},
                          {"PrintZoomType", "14"},
                          {"PrintZoomType", "-1"},
                          {"CheckBox_0", "x"}};
    for (const Case& c : cases) {
        SaveSetting(kApp, QStringLiteral("FrmBill_Admin"), QLatin1String(c.key), QString::fromUtf8(c.stored));
        previewAndClose(QStringLiteral("FrmBill_Admin"));
        // All four values are checked in each round, so a bad entry must neither apply nor disturb
        // the other settings.
        EXPECT_EQ(720, props().PrintMarginTop) << c.key << "=" << c.stored;
        EXPECT_EQ(1, props().PrintOrientation) << c.key << "=" << c.stored;
        EXPECT_EQ(8, g_nPrintZoomType) << c.key << "=" << c.stored;
        EXPECT_EQ(1, props().PrintColHeaders) << c.key << "=" << c.stored;
        // Clears the window's settings, so that a bad value from one case cannot affect the next.
        DeleteSetting(kApp, QStringLiteral("FrmBill_Admin"));
    }
}

TEST_F(SpreadPreviewEntryTest, FitToPageFollowsTheStoredOptionOnlyWhenOffered)
{
    SaveSetting(kApp, QStringLiteral("FrmReport_1"), QStringLiteral("CheckBox_7"), QStringLiteral("1"));
    previewAndClose(QStringLiteral("FrmReport_1"), 1);
    EXPECT_EQ(1, props().PrintScalingMethod);
    // The stored 1 is still there, but a caller that passes 0 does not offer fit to page, so it is
    // ignored.
    previewAndClose(QStringLiteral("FrmReport_1"), 0);
    EXPECT_EQ(0, props().PrintScalingMethod);
}

TEST_F(SpreadPreviewEntryTest, FooterIsBuiltFromTheTextAndThePageLine)
{
    // The page line contains the date, so the clock is fixed to make the expected text constant.
    Clock::setNow(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    struct Case {
        const char* name;
        const char* text;
        bool printFoot;
        QString footer;
    };
    // A line break in the text becomes the code /n. In the page line, /p is the page number, // a
    // printed slash and /pc the page count, so page 1 of 3 reads "Page: 1/3". The font definitions
    // are put in front only when the page line is there.
    const Case cases[] = {
        {"nothing", "", false, QString()},
        {"two lines", "A\r\nB", false, QStringLiteral("A/nB")},
        {"page line", "", true, kFonts + QStringLiteral("/n/f3/lPage: /p///pc/f5/c출력일:2024.03.07")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.footer, SpreadPrint::buildFooter(c.printFoot, QString::fromUtf8(c.text), 16, Clock::today())) << c.name;
    // The loop uses EXPECT, which does not leave the test on a failure, so the clock is always
    // released for the tests that follow.
    Clock::reset();
}

TEST_F(SpreadPreviewEntryTest, TitleFontSizeChangesFontOneOnly)
{
    const QString header = SpreadPrint::buildHeader(QStringLiteral("T"), QStringLiteral("U"), QString(), 20);
    EXPECT_TRUE(header.startsWith(QStringLiteral("/fn\"굴림체\"/fz\"20\"/fb1/fu0/fs1/fn\"굴림체\"/fz\"10\"/fb1")));
    // The start of the header shows font 1 at 20 and font 2 still at 10; the count of one shows
    // that no later font took the title size.
    EXPECT_EQ(1, header.count(QStringLiteral("/fz\"20\"")));
}

TEST_F(SpreadPreviewEntryTest, FooterOptionOffEmptiesTheGridFooterButKeepsTheBuiltOne)
{
    SaveSetting(kApp, QStringLiteral("FrmAccount_Edit"), QStringLiteral("CheckBox_8"), QStringLiteral("0"));
    // ApplyPrintSettings has no parameter for the window, so the key must be in this global before
    // the call for the stored CheckBox_8 to be found.
    g_sPrintRegKey = QStringLiteral("FrmAccount_Edit");
    ApplyPrintSettings(grid, QStringLiteral("T"), QStringLiteral("U"), QString(), 2, 0.3, 0.2, 0.5, 0.5, false,
                       QStringLiteral("note"), 16);
    EXPECT_EQ(QString(), props().PrintFooter);
    EXPECT_EQ(QStringLiteral("note"), g_sPrintFooter);
    EXPECT_EQ(2, props().PrintOrientation);
}

TEST_F(SpreadPreviewEntryTest, WithoutAnApplicationNameTheUserIsToldAndSettingsGoUnderTheBareSuffix)
{
    SaveSetting(QStringLiteral("_PritSetUp"), QStringLiteral("FrmUser_Admin"), QStringLiteral("PrintMarginTop"),
                QStringLiteral("2"));
    // With an empty name the settings name is just the suffix. This test never calls SetAppName,
    // which would fill the global again.
    g_sPrintAppName.clear();
    // The message does not stop the preview from opening, so a driver is still needed to close it.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    SpreadFpPreview object;
    object.SpreadPreview(&grid, QStringLiteral("FrmUser_Admin"), QStringLiteral("T"), QStringLiteral("U"), QString(), 1, 0.3, 0.2,
                         0.5, 0.5, false, 1, QString(), false, 16);
    EXPECT_EQ(QStringList{QStringLiteral("사용 프로그램이 설정되지 않았습니다.")}, testMessages().boxTexts());
    // 2 inches are 2880 twips; the caller's 0.5 would have given 720, so the value was read from
    // under the bare suffix.
    EXPECT_EQ(2880, props().PrintMarginTop);
}

TEST_F(SpreadPreviewEntryTest, DirectPrintPrintsTheWholeSheetAndSaysSo)
{
    // A page range left on the grid by an earlier print must not limit a direct print, which sets
    // the range back to all.
    SpreadPrintProps::of(grid).PrintRange = SpreadPrintProps::RangePages;
    EXPECT_TRUE(printAsCallersDo(grid, QStringLiteral("FrmUser_Admin"), true));
    EXPECT_EQ(SpreadPrintProps::RangeAll, props().PrintRange);
    const PrintedPdf pdf = printed();
    EXPECT_EQ(1, pdf.pageCount());
    EXPECT_TRUE(pdf.pageText(1).contains(QStringLiteral("r3c2")));
}

TEST_F(SpreadPreviewEntryTest, PrinterThatCannotBeOpenedIsReportedAndNotCountedAsPrinted)
{
    SpreadPrint::printer().setOutputFileName(QStringLiteral("/nonexistent-folder/x.pdf"));
    EXPECT_FALSE(printAsCallersDo(grid, QStringLiteral("FrmUser_Admin"), true));
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().first().contains(QStringLiteral("프린터가 설치되어있는지 확인하세요.")));
}

TEST_F(SpreadPreviewEntryTest, AnythingButAGridPrintsNothing)
{
    QWidget other;
    SpreadFpPreview object;
    EXPECT_FALSE(object.SpreadPreview(&other, QStringLiteral("X"), QString(), QString(), QString(), 1, 0.3, 0.2, 0.5, 0.5, false,
                                      1, QString(), true, 16));
}

TEST_F(SpreadPreviewEntryTest, InstalledFactoryMakesThePrintingObjectThatKeepsTheApplicationName)
{
    SpreadFpPreview::install();
    std::unique_ptr<cFpPreview> object = createFpPreview();
    // The factory is shared by the whole program, so it is removed before the first assertion; a
    // failing ASSERT would otherwise leave it installed for later tests.
    setFpPreviewFactory({});
    ASSERT_NE(nullptr, dynamic_cast<SpreadFpPreview*>(object.get()));
    object->SetAppName(QStringLiteral("장비자재관리"));
    // The name is kept in a global and not in the object, which is how settingsAppName can build
    // on it without the object.
    EXPECT_EQ(QStringLiteral("장비자재관리"), g_sPrintAppName);
    EXPECT_EQ(QStringLiteral("장비자재관리_PritSetUp"), SpreadPrint::settingsAppName());
}

// Releasing the printing object closes its open windows, the innermost first.
TEST_F(SpreadPreviewEntryTest, ClosingThePrintWindowsClosesEachOpenOneInnermostFirst)
{
    QStringList closed;
    const auto watch = [&closed](QDialog& d) {
        QObject::connect(&d, &QDialog::finished, &d, [&closed, &d] { closed << d.objectName(); });
    };
    // Drivers are used up in the order they are queued, one for each dialog that opens. Each of
    // the first two opens the next dialog from inside its own, so all three are open when the last
    // driver runs.
    DialogService::pushDriver([&](QDialog& preview) {
        watch(preview);
        static_cast<FrmSPPrint_Preview&>(preview).ButtonCellClicked(FrmSPPrint_Preview::ColSetup);
    });
    DialogService::pushDriver([&](QDialog& setup) {
        watch(setup);
        setup.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    DialogService::pushDriver([&](QDialog& editor) {
        watch(editor);
        // Called from the innermost dialog while the two others still wait beneath it; the order
        // in which they finish is recorded in closed.
        SpreadPrint::closeWindows();
    });
    EXPECT_FALSE(printAsCallersDo(grid, QStringLiteral("FrmUser_Admin"), false));
    EXPECT_EQ((QStringList{QStringLiteral("FrmSPPrint_HeaderFooter"), QStringLiteral("FrmSPPrint_PageSetup"),
                           QStringLiteral("FrmSPPrint_Preview")}),
              closed);
}

}  // namespace
