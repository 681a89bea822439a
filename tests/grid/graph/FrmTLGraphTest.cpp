/*
 * Opens the graph window and its graph widget, works them through their own controls, and compares
 * the widget's state, the texts shown and the stored settings. The window tests share a fixture
 * that finds controls by object name and reads or writes settings. Choices are stored before a
 * window opens, because that is when they are loaded, while edits are checked in the settings
 * afterwards. The widget tests need no window and cover colours, page counts and printing. Dialog
 * answers and printers are set up before the click or key press that needs them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "grid/graph/FrmTLGraph.h"
#include "grid/graph/ucTLGraph.h"
#include "grid/print/CurrentPrinter.h"
#include "ui/DialogService.h"
#include "ui/chameleonButton.h"
#include "support/PdfPrinter.h"
#include "support/PrintedPdf.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

const QString kApp = QStringLiteral("탈보GraphOCX");
const QString kConfig = QStringLiteral("Config");

class FrmTLGraphTest : public testing::Test {
protected:
    // The caller owns the window. Tests that just read loaded values leave it hidden, while those
    // that click or type wait until it is exposed. EXPECT is used because ASSERT cannot stand in a
    // function returning a value.
    std::unique_ptr<FrmTLGraph> open(bool visible = true)
    {
        auto window = std::make_unique<FrmTLGraph>();
        if (visible) {
            window->show();
            EXPECT_TRUE(Readiness::exposed(window.get()));
        }
        return window;
    }
    template <typename T>
    static T* child(const FrmTLGraph& w, const char* name)
    {
        T* found = w.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    // The default - marks a key that was not written, so a test can tell an unsaved option from
    // one saved as empty or 0.
    static QString stored(const char* key) { return GetSetting(kApp, kConfig, QString::fromUtf8(key), QStringLiteral("-")); }
    static void store(const char* key, const char* value)
    {
        SaveSetting(kApp, kConfig, QString::fromUtf8(key), QString::fromUtf8(value));
    }
    static void fill(FrmTLGraph& w, int points)
    {
        // Clearing first keeps a second fill from adding to the earlier points. The redraw at the
        // end brings the page and count labels up to date.
        w.ClearGraph();
        for (int i = 1; i <= points; ++i)
            w.AddData(i * 1500.0, QStringLiteral("%1월").arg(i));
        w.ReDrawGraph();
    }

    TestProgramFolder folder;
};

TEST_F(FrmTLGraphTest, AFirstOpeningShowsTheDefaultsAndSavesNothing)
{
    auto w = open(false);
    const ucTLGraph& g = *w->graph();
    EXPECT_EQ(QStringLiteral("50"), child<QLineEdit>(*w, "htMax_0")->text());
    EXPECT_EQ(QStringLiteral("500"), child<QLineEdit>(*w, "htMax_2")->text());
    EXPECT_EQ(50, g.ColsPerPage());
    EXPECT_EQ(500, g.MarginBottom());
    EXPECT_FALSE(g.ShowValues());
    EXPECT_TRUE(g.HorzLines());
    EXPECT_TRUE(g.BarFill());
    EXPECT_FALSE(g.RotateLabels());
    // Colour numbers hold red in the lowest byte, then green, then blue: 255 is pure red and
    // 16711680 = 255 * 65536 is pure blue.
    EXPECT_EQ(255u, g.BarColor());
    EXPECT_EQ(16711680u, g.LineColor());
    EXPECT_EQ(255u, child<chameleonButton>(*w, "btnColor_0")->BackColor());
    // The position in this list is the graph type number, so the entries must match
    // graphTypeNames() in count and order.
    EXPECT_EQ(ucTLGraph::graphTypeNames(), QStringList([&] {
                  QStringList items;
                  for (int i = 0; i < w->findChild<QComboBox*>(QStringLiteral("cboGraphType"))->count(); ++i)
                      items << w->findChild<QComboBox*>(QStringLiteral("cboGraphType"))->itemText(i);
                  return items;
              }()));
    EXPECT_EQ(QStringLiteral("그래프"), w->windowTitle());
    EXPECT_TRUE(GetSettingKeys(kApp, kConfig).isEmpty()) << "loading saves nothing";
}

TEST_F(FrmTLGraphTest, StoredChoicesComeBackAndBadOnesAreIgnored)
{
    // The window reads its choices while opening, so they go in first. Two are unusable: MaxCols 0
    // is raised to 1, and GraphType 7 is dropped so that type 0 stays.
    store("MaxCols", "0");
    store("MGBottom", "720");
    store("값보기", "1");
    store("가로선", "0");
    store("막대채움", "0");
    store("세로글자회전", "1");
    store("GraphType", "7");
    store("DataUnit", "2");
    store("막대색", "65280");
    SaveSetting(g_sAppTitle, QStringLiteral("Config_Form"), QStringLiteral("GraphA_인쇄제목"), QStringLiteral("월별 사용료"));
    auto w = open(false);
    const ucTLGraph& g = *w->graph();
    EXPECT_EQ(QStringLiteral("1"), child<QLineEdit>(*w, "htMax_0")->text()) << "a stored 0 loads as 1";
    EXPECT_EQ(1, g.ColsPerPage());
    EXPECT_EQ(720, g.MarginBottom());
    EXPECT_TRUE(g.ShowValues());
    EXPECT_FALSE(g.HorzLines());
    EXPECT_FALSE(g.BarFill());
    EXPECT_TRUE(g.RotateLabels());
    EXPECT_TRUE(child<QCheckBox>(*w, "chkGrpStat_3")->isChecked());
    EXPECT_EQ(0, g.GraphType()) << "an index beyond the list is passed over";
    EXPECT_EQ(0, child<QComboBox>(*w, "cboGraphType")->currentIndex());
    EXPECT_EQ(2, g.DataUnit());
    EXPECT_EQ(2, child<QComboBox>(*w, "cboUnit")->currentIndex());
    EXPECT_EQ(65280u, g.BarColor());
    EXPECT_EQ(16711680u, g.LineColor());
    EXPECT_EQ(QStringLiteral("월별 사용료"), child<QLineEdit>(*w, "txtTitle")->text());
}

// A stored colour outside the RGB range is a damaged setting: the default colour, never a value
// converted out of range.
TEST_F(FrmTLGraphTest, StoredColourOutsideTheRangeGivesTheDefault)
{
    // 16777215 = 256 * 256 * 256 - 1 is the largest number three colour bytes hold, so 16777216
    // already gives the default 255. The twenty-digit texts overflow even a 64-bit integer.
    const struct {
        const char* stored;
        quint32 bar;
    } cases[] = {
        {"65280", 65280u},
        {"16777215", 16777215u},
        {"0", 0u},
        {"16777216", 255u},
        {"-1", 255u},
        {"99999999999999999999", 255u},
        {"-99999999999999999999", 255u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store("막대색", c.stored);
        auto w = open(false);
        EXPECT_EQ(c.bar, w->graph()->BarColor());
    }
}

TEST_F(FrmTLGraphTest, ChangesAreSavedAtOnceAndComeBackAtTheNextOpening)
{
    {
        // The inner block destroys this window before the second one opens, so the values found
        // there must have come through the settings.
        auto w = open();
        child<QComboBox>(*w, "cboGraphType")->setCurrentIndex(2);
        child<QComboBox>(*w, "cboUnit")->setCurrentIndex(1);
        child<QCheckBox>(*w, "chkGrpStat_0")->click();
        child<QCheckBox>(*w, "chkGrpStat_1")->click();
        QLineEdit* cols = child<QLineEdit>(*w, "htMax_0");
        // Selecting the text makes the typed digits replace the default 50. The box passes through
        // 1 on its way to 12, and 1 is acceptable too, so no correction disturbs the typing.
        cols->selectAll();
        QTest::keyClicks(cols, QStringLiteral("12"));
        child<QLineEdit>(*w, "txtTitle")->setText(QStringLiteral("장비별 손익"));
        // Queued before the click, because the click opens the modal dialog and returns after it
        // is closed. The green chosen here has 128 in the second byte, so it is stored as 128 *
        // 256 = 32768.
        DialogService::pushDriver([](QDialog& d) {
            auto& dialog = dynamic_cast<QColorDialog&>(d);
            EXPECT_EQ(QStringLiteral("꺾은선색 선택"), dialog.windowTitle());
            EXPECT_EQ(QColor(Qt::blue), dialog.currentColor());
            dialog.setCurrentColor(QColor(0, 128, 0));
            dialog.accept();
        });
        child<chameleonButton>(*w, "btnColor_1")->click();
        EXPECT_EQ(32768u, w->graph()->LineColor());
        EXPECT_EQ(2, w->graph()->GraphType());
        EXPECT_EQ(1, w->graph()->DataUnit());
        EXPECT_TRUE(w->graph()->ShowValues());
        EXPECT_FALSE(w->graph()->HorzLines());
    }
    EXPECT_EQ(QStringLiteral("2"), stored("GraphType"));
    EXPECT_EQ(QStringLiteral("1"), stored("DataUnit"));
    EXPECT_EQ(QStringLiteral("1"), stored("값보기"));
    EXPECT_EQ(QStringLiteral("0"), stored("가로선"));
    EXPECT_EQ(QStringLiteral("12"), stored("MaxCols"));
    EXPECT_EQ(QStringLiteral("32768"), stored("꺾은선색"));

    auto again = open(false);
    EXPECT_EQ(2, again->graph()->GraphType());
    EXPECT_EQ(1, again->graph()->DataUnit());
    EXPECT_TRUE(again->graph()->ShowValues());
    EXPECT_FALSE(again->graph()->HorzLines());
    EXPECT_EQ(12, again->graph()->ColsPerPage());
    EXPECT_EQ(32768u, again->graph()->LineColor());
    EXPECT_EQ(QStringLiteral("장비별 손익"), child<QLineEdit>(*again, "txtTitle")->text());
}

TEST_F(FrmTLGraphTest, ACancelledColourDialogChangesNothing)
{
    auto w = open();
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    child<chameleonButton>(*w, "btnColor_0")->click();
    EXPECT_EQ(255u, w->graph()->BarColor());
    EXPECT_EQ(QStringLiteral("-"), stored("막대색"));
}

TEST_F(FrmTLGraphTest, NumberBoxesTakeOnlyWholeNumbersOfAtLeastOne)
{
    auto w = open();
    // The rows run in order on one window. Text that is not a number of at least 1 is replaced by
    // 1, saved as 1 and reported once. 2.5 is accepted: the box keeps it as typed, but the saved
    // value is rounded half to even, giving 2 and not 3.
    const struct {
        const char* name;
        const char* box;
        const char* typed;
        const char* shown;
        const char* saved;
        bool message;
    } cases[] = {
        {"emptied", "htMax_0", "", "1", "1", true},       {"zero", "htMax_2", "0", "1", "1", true},
        {"letters", "htMax_0", "ab", "1", "1", true},     {"rounded_to_even", "htMax_0", "2.5", "2.5", "2", false},
        {"plain", "htMax_2", "300", "300", "300", false},
    };
    for (const auto& c : cases) {
        testMessages().clear();
        QLineEdit* box = child<QLineEdit>(*w, c.box);
        box->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(QString::fromUtf8(c.shown), box->text()) << c.name;
        // Character 6 of the object name is the digit after htMax_: 0 belongs to MaxCols, 2 to
        // MGBottom.
        EXPECT_EQ(QString::fromUtf8(c.saved), stored(c.box[6] == '0' ? "MaxCols" : "MGBottom")) << c.name;
        EXPECT_EQ(c.message ? QStringList{QStringLiteral("1이상의 수치만 입력가능합니다.")} : QStringList(),
                  testMessages().boxTexts())
            << c.name;
    }
}

TEST_F(FrmTLGraphTest, PageButtonsFollowThePageAndThePageCount)
{
    auto w = open();
    QPushButton* prev = child<QPushButton>(*w, "cmdMovePage_0");
    QPushButton* next = child<QPushButton>(*w, "cmdMovePage_1");
    QLabel* page = child<QLabel>(*w, "lblPage");
    child<QLineEdit>(*w, "htMax_0")->setText(QStringLiteral("4"));

    fill(*w, 3);
    EXPECT_EQ(QStringLiteral("1/1"), page->text());
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(QStringLiteral("총 3건"), child<QLabel>(*w, "lblDataCnt")->text());

    fill(*w, 10);  // three pages of four
    // The steps build on each other, so their order matters. The first presses nothing and checks
    // the state after filling; the others go to the last page and back.
    const struct {
        QPushButton* press;
        const char* label;
        bool prevOn;
        bool nextOn;
    } steps[] = {{nullptr, "1/3", false, true},
                 {next, "2/3", true, true},
                 {next, "3/3", true, false},
                 {prev, "2/3", true, true},
                 {prev, "1/3", false, true}};
    for (const auto& s : steps) {
        if (s.press)
            s.press->click();
        EXPECT_EQ(QString::fromUtf8(s.label), page->text()) << s.label;
        EXPECT_EQ(s.prevOn, prev->isEnabled()) << s.label;
        EXPECT_EQ(s.nextOn, next->isEnabled()) << s.label;
        EXPECT_EQ(w->currentPage(), w->graph()->CurrentPage()) << s.label;
    }

    // Fewer pages after a change of columns per page bring the page back to the last one.
    next->click();
    // This second click reaches page 3. At 5 columns per page the 10 points fill 2 pages, so page
    // 3 is gone after the refresh.
    next->click();
    child<QLineEdit>(*w, "htMax_0")->setText(QStringLiteral("5"));
    child<QPushButton>(*w, "cmdRefresh")->click();
    EXPECT_EQ(QStringLiteral("2/2"), page->text());

    w->ClearGraph();
    EXPECT_EQ(QString(), child<QLabel>(*w, "lblDataCnt")->text());
    w->ReDrawGraph();
    EXPECT_EQ(QStringLiteral("총 0건"), child<QLabel>(*w, "lblDataCnt")->text());
    EXPECT_EQ(QStringLiteral("1/1"), page->text());
}

// Pixels of a colour in a rendered page.
int pixelsOf(const QImage& image, const QColor& color)
{
    // The match is exact, so pixels blended by smoothing are not counted. Callers therefore
    // compare the result with a threshold and not with an exact area.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

TEST(ucTLGraphTest, BarsAndLinesAreDrawnInTheirColours)
{
    ucTLGraph graph;
    graph.resize(600, 400);
    for (int i = 1; i <= 6; ++i)
        graph.AddValue(i * 1000.0, QStringLiteral("%1월").arg(i));
    graph.setDataUnit(1);
    const struct {
        const char* name;
        qint32 type;
        bool bars;
        bool line;
    } cases[] = {
        {"bars", ucTLGraph::kBars, true, false},
        {"line", ucTLGraph::kLine, false, true},
        {"both", ucTLGraph::kBarsAndLine, true, true},
    };
    for (const auto& c : cases) {
        graph.setGraphType(c.type);
        graph.DrawGraph(1);
        const QImage image = graph.grab().toImage();
        // Red and blue are the default bar and line colours. Filled bars cover far more pixels
        // than a thin line, hence 500 against 20. A shape that is not expected must stay at or
        // below its limit.
        EXPECT_EQ(c.bars, pixelsOf(image, Qt::red) > 500) << c.name;
        EXPECT_EQ(c.line, pixelsOf(image, Qt::blue) > 20) << c.name;
    }
}

TEST(ucTLGraphTest, PagesCountColumnsPerPageAndAnEmptyGraphHasOne)
{
    ucTLGraph graph;
    // Pages are the points divided by the columns per page, rounded up, and at least one: 51
    // points at 50 make 2, and 7 at 3 make 3. A column count of 0 works as 1, so 10 points make 10
    // pages.
    const struct {
        int points;
        int cols;
        int pages;
    } cases[] = {{0, 50, 1}, {1, 50, 1}, {50, 50, 1}, {51, 50, 2}, {10, 0, 10}, {7, 3, 3}};
    for (const auto& c : cases) {
        graph.ClearValues();
        for (int i = 0; i < c.points; ++i)
            graph.AddValue(i, QString::number(i));
        graph.setColsPerPage(c.cols);
        EXPECT_EQ(c.pages, graph.PageCount()) << c.points << " points, " << c.cols << " per page";
    }
}

TEST(ucTLGraphTest, PrintingPutsEveryPageOnThePrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    // Printing asks this factory for its printer and gets one that writes a PDF. The path is
    // captured by value because the function is stored and called later.
    CurrentPrinter::setFactory([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    ucTLGraph graph;
    for (int i = 1; i <= 7; ++i)
        graph.AddValue(i * 10.0, QString::number(i));
    graph.setColsPerPage(3);
    graph.PrintGraph(QStringLiteral("월별 사용료"));
    // The factory outlives the test, so it is reset before the checks; an ASSERT that fails below
    // would otherwise leave it set for later tests.
    CurrentPrinter::setFactory({});

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(file.readAll());
    // Seven points at three per page must give three page objects. The pattern wants a character
    // other than s after /Page, which leaves out the /Pages node that lists them.
    EXPECT_EQ(3, content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

}  // namespace

namespace {

// The print queue lists the graph's print under the graph window's title (the PDF's title).
TEST_F(FrmTLGraphTest, ThePrintJobIsNamedAfterTheWindow)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    CurrentPrinter::setFactory([pdf] { return pdfPrinterTo(pdf); });
    auto w = open();
    w->activateWindow();
    // F7 is sent after the window is active and the title box has the focus. If activation does
    // not succeed, the test ends before printing.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(Readiness::active(w.get()));
    fill(*w, 3);
    auto* title = child<QLineEdit>(*w, "txtTitle");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_F7);
    CurrentPrinter::setFactory({});
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(QStringLiteral("그래프"), PrintedPdf(pdf).title());
}

TEST_F(FrmTLGraphTest, APrinterThatCannotStartIsReportedAndPrintsNothing)
{
    CurrentPrinter::setFactory([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);  // no file to write to: the printer cannot start
        return printer;
    });
    auto w = open();
    fill(*w, 3);
    QTest::keyClick(child<QLineEdit>(*w, "txtTitle"), Qt::Key_F7);
    CurrentPrinter::setFactory({});
    // The box names btnPrint_Click although F7 started the print. Comparing the whole list also
    // shows that the failure is reported once.
    EXPECT_EQ(QStringList{QStringLiteral("Error 482 (Printer error) in procedure btnPrint_Click of Form FrmTLGraph")},
              testMessages().boxTexts());
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
