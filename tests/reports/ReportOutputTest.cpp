// What the user gets from reports 7 to 10 after a query: the print (F7, through the print preview and its
// print dialog, onto a PDF) and the Excel workbook (F8, read back), each showing the grid's joined
// cells, row headers and hidden columns as the window shows them; and nothing from a failed query.
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "ReportsFixture.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadFpPreview.h"
#include "grid/print/modSpreadPrint.h"
#include "reports/windows/FrmReport_10.h"
#include "reports/windows/FrmReport_7.h"
#include "reports/windows/FrmReport_8.h"
#include "reports/windows/FrmReport_9.h"
#include "support/PrintedPdf.h"
#include "support/ScriptedMessageService.h"
#include "support/XlsxReadBack.h"
#include "support/builders/ProductBuilder.h"
#include "support/fakes/FakeCalculators.h"
#include "ui/DialogService.h"
#include "ui/FormPrinter.h"
#include "support/builders/AccountBuilder.h"

namespace {

using Words = std::vector<PrintedPdf::Word>;
using Period = std::tuple<QString, QString, QString>;
using PerformanceKey = std::tuple<QString, QString, QString>;

const QString kNoData = QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요.");

/// The words of a text on a page, from left to right.
Words wordsOf(const Words& words, const QString& text)
{
    Words out;
    std::copy_if(words.begin(), words.end(), std::back_inserter(out), [&text](const auto& w) { return w.text == text; });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    return out;
}

/// The line of a page's text that holds a text, without its leading blanks ("" when none does).
QString lineWith(const QString& page, const QString& text)
{
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (line.contains(text))
            return line.trimmed();
    return {};
}

class ReportOutputTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        Clock::setNow(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        g_objFpPreview = std::make_unique<SpreadFpPreview>();
        g_objFpPreview->SetAppName(QStringLiteral("장비자재관리"));
        FormPrinter::setCurrentPrinterName({});
        QPrinter& printer = SpreadPrint::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(1);
        ExcelExport::setFileOpener([this](const QString& file) {
            opened << file;
            return DesktopOpener::Outcome::Opened;
        });
        fees = std::make_shared<FakeEquipmentFees::Script>();
        depreciation = std::make_shared<FakeDepreciation::Script>();
        performance = std::make_shared<FakePerformanceFigures::Script>();
    }
    void TearDown() override
    {
        ExcelExport::setFileOpener({});
        SpreadPrint::printer().setOutputFileName({});
        g_objPrintSheet = nullptr;
        g_sPrintAppName.clear();
        g_sPrintRegKey.clear();
        ReportsFixture::TearDown();
    }

public:
    // The helpers the tables of cases call.
    using DbFixture::exec;

    void entry(const QString& category, const QString& name, double price, const QString& date)
    {
        AccountBuilder(name).category(category).price(price).date(date).insert();
    }

    /// Report 7 over a cost and a sale: rows 경비, 전기료, 계, 원가합계, 매 출 액, 임대 수입, 매출계, 손 익,
    /// 매출이익; the grey rows 1, 5 and 8 stand in the hidden column 1.
    ReportWindow& openCostSales()
    {
        entry(QStringLiteral("경비"), QStringLiteral("전기료"), 1234567, QStringLiteral("2024-05-02"));
        entry(QStringLiteral("매 출 액"), QStringLiteral("임대 수입"), 2000, QStringLiteral("2024-04-15"));
        return open(new FrmReport_7);
    }
    /// Report 8 over two items of one name: pairs 1 and 2, the totals pair 3; the name merged down
    /// column 2 over both items.
    ReportWindow& openFeeComparison()
    {
        for (int i = 0; i < 2; ++i)
            ProductBuilder().name(QStringLiteral("트럭")).ordinary().className(QStringLiteral("경차량")).insert();
        return open(new FrmReport_8(FakeEquipmentFees::factory(fees)));
    }
    /// Report 9 with a month's fee of one equipment item.
    ReportWindow& openProfitLoss()
    {
        const qint64 goods =
            ProductBuilder().name(QStringLiteral("굴삭기")).ordinary().className(QStringLiteral("중장비")).insert();
        fees->fees[Period{QStringLiteral("중장비"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}] = {
            {goods, 1234567}};
        return open(new FrmReport_9(FakeEquipmentFees::factory(fees), FakeDepreciation::factory(depreciation)));
    }
    /// Report 10 with the chosen month's revenue and costs: its ratio 50%, the other blocks' 0%.
    ReportWindow& openPerformance()
    {
        auto& month = performance->values[{2024, 5}];
        month[PerformanceKey{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 1234567;
        month[PerformanceKey{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 617284;
        return open(new FrmReport_10(FakePerformanceFigures::factory(performance)));
    }

    /// F7 as the user goes on: the preview's print button, then the print dialog's print button; the
    /// page goes to a new PDF.
    PrintedPdf printByKeys(ReportWindow& report)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("print%1.pdf").arg(++m_prints));
        SpreadPrint::printer().setOutputFileName(pdf);
        DialogService::pushDriver(
            [](QDialog& preview) { static_cast<FrmSPPrint_Preview&>(preview).ButtonCellClicked(FrmSPPrint_Preview::ColPrint); });
        DialogService::pushDriver([](QDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click(); });
        press(report, Qt::Key_F7);
        EXPECT_EQ(0, DialogService::pendingDrivers()) << "the preview and the print dialog opened";
        return PrintedPdf(pdf);
    }
    /// F8 answered Yes; the workbook the export opened, read back.
    XlsxBook exportByKeys(ReportWindow& report)
    {
        opened.clear();
        testMessages().answer(vbYes);
        press(report, Qt::Key_F8);
        if (opened.size() != 1) {
            ADD_FAILURE() << "no workbook opened";
            return {};
        }
        QString error;
        const auto book = XlsxBook::read(opened.first(), &error);
        EXPECT_TRUE(book) << error.toStdString();
        return book.value_or(XlsxBook());
    }

    std::shared_ptr<FakeEquipmentFees::Script> fees;
    std::shared_ptr<FakeDepreciation::Script> depreciation;
    std::shared_ptr<FakePerformanceFigures::Script> performance;
    QStringList opened;

private:
    QTemporaryDir m_dir;
    int m_prints = 0;
};

/// The merged ranges of report 8's sheet over two items and the totals pair: the header cells over
/// both header rows (not the two year columns J and L), the corner and the pair numbers in column A, the
/// name over both items (B3:B6), and the goods cells and the note of each pair.
QStringList feeComparisonMerges()
{
    QStringList merged{"A1:A2", "A3:A4", "A5:A6", "A7:A8", "B3:B6"};
    for (const char* col : {"B", "C", "D", "E", "F", "G", "H", "I", "K", "M"})
        merged << QStringLiteral("%1:%2").arg(QString::fromLatin1(col) + "1", QString::fromLatin1(col) + "2");
    for (const char* col : {"C", "D", "E", "F", "G", "K", "M"})
        for (int row : {3, 5, 7})
            merged << QStringLiteral("%1%2:%1%3").arg(QString::fromLatin1(col)).arg(row).arg(row + 1);
    return merged;
}

/// What one report's print and workbook must show after its query.
struct OutputCase {
    const char* name;
    std::function<ReportWindow&(ReportOutputTest&)> open;
    /// Texts the first printed page shows exactly once (a joined block prints its text once).
    QStringList printedOnce;
    /// Further checks of the first printed page: its text and its words.
    std::function<void(const QString&, const Words&)> print;
    /// The merged ranges of the sheet (all of them, sorted).
    QStringList merged;
    /// Cells of the sheet and their texts; "" for a cell that holds nothing.
    std::vector<std::pair<const char*, const char*>> cells;
};

TEST_F(ReportOutputTest, EachReportPrintsAndExportsItsJoinedCellsAndRowHeadersAsTheWindowShowsThem)
{
    const OutputCase cases[] = {
        {"원가내역 및 매출액: the grey rows from the hidden column, no row numbers in print",
         [](ReportOutputTest& t) -> ReportWindow& { return t.openCostSales(); },
         {QStringLiteral("경비"), QStringLiteral("전기료"), QStringLiteral("임대 수입"), QStringLiteral("매 출 액")},
         [](const QString& page, const Words& words) {
             // The row numbers stay off the page: the item's line starts with its name.
             EXPECT_TRUE(lineWith(page, QStringLiteral("전기료")).startsWith(QStringLiteral("전기료")))
                 << lineWith(page, QStringLiteral("전기료")).toStdString();
             EXPECT_TRUE(lineWith(page, QStringLiteral("손")).startsWith(QStringLiteral("손")))
                 << lineWith(page, QStringLiteral("손")).toStdString();
             // The grey row's text stands over the columns, from the left edge of the name column.
             const Words grey = wordsOf(words, QStringLiteral("경비"));
             const Words name = wordsOf(words, QStringLiteral("전기료"));
             ASSERT_EQ(1u, grey.size());
             ASSERT_EQ(1u, name.size());
             EXPECT_NEAR(name[0].left, grey[0].left, 12);
         },
         {"A2:G2", "A6:G6", "A9:G9"},
         {{"A1", "개정과목"}, {"A2", "경비"}, {"B2", ""}, {"A3", "전기료"}, {"A6", "매 출 액"}, {"A9", "손    익"}}},
        {"장비사용료 손익대비표: the pairs numbered in the joined row header, the name merged down column 2",
         [](ReportOutputTest& t) -> ReportWindow& { return t.openFeeComparison(); },
         {QStringLiteral("트럭"), QStringLiteral("소  계"), QStringLiteral("[합  계]")},
         [](const QString&, const Words& words) {
             // The pair numbers stand left of the names, each once; the rows a pair covers show no number.
             const Words names = wordsOf(words, QStringLiteral("트럭"));
             ASSERT_FALSE(names.empty());
             const auto inRowHeader = [&](const char* text) {
                 const Words found = wordsOf(words, QString::fromLatin1(text));
                 return std::count_if(found.begin(), found.end(), [&](const auto& w) { return w.right < names[0].left; });
             };
             for (const char* pair : {"1", "2", "3"})
                 EXPECT_EQ(1, inRowHeader(pair)) << "pair " << pair;
             for (const char* covered : {"4", "5", "6"})
                 EXPECT_EQ(0, inRowHeader(covered)) << "row " << covered;
         },
         feeComparisonMerges(),
         {{"A3", "1"},
          {"A4", ""},
          {"A5", "2"},
          {"A7", "3"},
          {"B1", "물 품 명"},
          {"B3", "트럭"},
          {"B4", ""},
          {"B5", ""},
          {"B7", "소  계"},
          {"B8", "[합  계]"},
          {"J1", "장비사용료"},
          {"J2", "연간누계"},
          {"J7", "0"},
          {"K7", ""}}},
        {"손익 분석: three row-header columns with their joins under the 3 x 2 corner",
         [](ReportOutputTest& t) -> ReportWindow& { return t.openProfitLoss(); },
         {QStringLiteral("매출액(수입)"), QStringLiteral("매출원가"), QStringLiteral("매출이익"), QStringLiteral("인 건 비"),
          QStringLiteral("현    장"), QStringLiteral("사 무 실"), QStringLiteral("구    분")},
         [](const QString&, const Words& words) {
             // The corner stands over the three row-header columns and between the two header rows.
             const Words corner = wordsOf(words, QStringLiteral("구    분"));
             const Words left = wordsOf(words, QStringLiteral("매출원가"));
             const Words top = wordsOf(words, QStringLiteral("2024년 05월"));
             const Words second = wordsOf(words, QStringLiteral("장비.차량"));
             ASSERT_TRUE(!corner.empty() && !left.empty() && !top.empty() && !second.empty());
             EXPECT_GT(corner[0].left, left[0].right);
             EXPECT_GT(corner[0].top, top[0].top);
             EXPECT_LT(corner[0].top, second[0].top);
             // 매출원가 stands at the middle of its eight rows, below 감가상각비 and above 유 류 대.
             const Words firstCost = wordsOf(words, QStringLiteral("감가상각비"));
             const Words fuel = wordsOf(words, QStringLiteral("유 류 대"));
             ASSERT_FALSE(firstCost.empty());
             ASSERT_FALSE(fuel.empty());
             EXPECT_GT(left[0].top, firstCost[0].top);
             EXPECT_LT(left[0].top, fuel[0].top);
         },
         {"A1:C2", "A3:C3", "A4:A11", "A12:C12", "B4:C4", "B5:B6", "B7:C7", "B8:C8", "B9:C9", "B10:C10", "B11:C11", "D1:G1",
          "H1:K1"},
         {{"A1", "구    분"},
          {"A3", "매출액(수입)"},
          {"A4", "매출원가"},
          {"A5", ""},
          {"B4", "감가상각비"},
          {"B5", "인 건 비"},
          {"B6", ""},
          {"C5", "현    장"},
          {"C6", "사 무 실"},
          {"B11", "합    계"},
          {"A12", "매출이익"},
          {"D1", "2024년 05월"},
          {"D2", "장비.차량"},
          {"D3", "1234567"}}},
        {"업무 실적 보고: the ratio row as one text over each block, the row captions",
         [](ReportOutputTest& t) -> ReportWindow& { return t.openPerformance(); },
         {QStringLiteral("50%"), QStringLiteral("사 용 료(A)"), QStringLiteral("차    액(C)")},
         [](const QString& page, const Words& words) {
             // Each ratio stands over its block's four columns, between their 장비 and 계 (the first two
             // blocks stand whole on the first page).
             const Words ratios = wordsOf(words, QStringLiteral("0%"));
             const Words first = wordsOf(words, QStringLiteral("장비"));
             const Words last = wordsOf(words, QStringLiteral("계"));
             ASSERT_GE(ratios.size(), 2u);
             ASSERT_GE(first.size(), 2u);
             ASSERT_GE(last.size(), 2u);
             for (size_t b = 0; b < 2; ++b) {
                 EXPECT_GT(ratios[b].left, first[b].right) << "block " << b;
                 EXPECT_LT(ratios[b].right, last[b].left) << "block " << b;
             }
             EXPECT_EQ(int(first.size()) + 1, lineWith(page, QStringLiteral("50%")).count(QLatin1Char('%')))
                 << "the caption's % and one ratio per block on the page";
         },
         {"A1:A2", "B1:E1", "B6:E6", "F1:I1", "F6:I6", "J1:M1", "J6:M6", "N1:Q1", "N6:Q6"},
         {{"A1", "구    분"},
          {"A3", "사 용 료(A)"},
          {"A6", "B / A (%)"},
          {"B1", "2024년 03월"},
          {"J1", "2024년 05월"},
          {"J6", "50%"},
          {"K6", ""},
          {"B6", "0%"},
          {"M3", "1234567"}}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportWindow& report = c.open(*this);
        press(report, Qt::Key_F5);
        ASSERT_FALSE(report.lastRunFailed());
        ASSERT_GT(report.spList().MaxRows(), 0);

        // The first page holds the row headers and the first columns; the others follow on more pages.
        const PrintedPdf pdf = printByKeys(report);
        ASSERT_GE(pdf.pageCount(), 1);
        const QString page = pdf.pageText(1);
        const Words words = pdf.words(1);
        for (const QString& text : c.printedOnce)
            EXPECT_EQ(1u, wordsOf(words, text).size()) << text.toStdString() << " in\n" << page.toStdString();
        c.print(page, words);
        EXPECT_TRUE(report.spList().rowHeadersVisible()) << "the grid shows its row headers again";

        const XlsxBook book = exportByKeys(report);
        QStringList merged = book.merged;
        merged.sort();
        QStringList expected = c.merged;
        expected.sort();
        EXPECT_EQ(expected, merged);
        for (const auto& [ref, text] : c.cells) {
            const QString at = QString::fromLatin1(ref);
            if (*text)
                EXPECT_EQ(QString::fromUtf8(text), book.cell(at).text) << ref;
            else
                EXPECT_FALSE(book.has(at)) << ref << " holds " << book.cell(at).text.toStdString();
        }
        report.CloseWindow();
        QCoreApplication::processEvents();
    }
}

TEST_F(ReportOutputTest, AfterAFailedQueryNothingIsPrintedOrExported)
{
    const struct {
        const char* name;
        std::function<ReportWindow&(ReportOutputTest&)> open;
        std::function<void(ReportOutputTest&)> fail;
        std::function<void(ReportOutputTest&)> mend = [](ReportOutputTest&) {};
    } cases[] = {
        {"원가내역 및 매출액", [](ReportOutputTest& t) -> ReportWindow& { return t.openCostSales(); },
         [](ReportOutputTest& t) { t.exec(QStringLiteral("ALTER TABLE account RENAME TO account_gone")); },
         [](ReportOutputTest& t) { t.exec(QStringLiteral("ALTER TABLE account_gone RENAME TO account")); }},
        {"장비사용료 손익대비표", [](ReportOutputTest& t) -> ReportWindow& { return t.openFeeComparison(); },
         [](ReportOutputTest& t) { t.fees->failure = AppError(3021, QStringLiteral("no such table: product_move")); }},
        {"손익 분석", [](ReportOutputTest& t) -> ReportWindow& { return t.openProfitLoss(); },
         [](ReportOutputTest& t) { t.depreciation->failure = AppError(3021, QStringLiteral("no such table: product")); }},
        {"업무 실적 보고", [](ReportOutputTest& t) -> ReportWindow& { return t.openPerformance(); },
         [](ReportOutputTest& t) { t.performance->failure = AppError(3021, QStringLiteral("no such table: account")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fees->failure.reset();
        depreciation->failure.reset();
        performance->failure.reset();
        ReportWindow& report = c.open(*this);
        press(report, Qt::Key_F5);
        ASSERT_GT(report.spList().MaxRows(), 0) << "a good query first";
        c.fail(*this);
        testMessages().clear();
        press(report, Qt::Key_F5);
        ASSERT_TRUE(report.lastRunFailed());
        EXPECT_EQ(1, testMessages().boxTexts().size()) << "the database's message once";

        // No preview opens (an unexpected dialog fails the test) and no workbook is written.
        press(report, Qt::Key_F7);
        EXPECT_EQ(ReportWindow::failedRunPrintText(), testMessages().lastBox().text);
        opened.clear();
        press(report, Qt::Key_F8);
        EXPECT_EQ(kNoData, testMessages().lastBox().text);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(0, testMessages().pendingAnswers()) << "no question was asked";
        c.mend(*this);
        report.CloseWindow();
        QCoreApplication::processEvents();
    }
}

}  // namespace
