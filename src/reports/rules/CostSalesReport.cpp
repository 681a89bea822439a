#include "reports/rules/CostSalesReport.h"

#include <QDate>
#include <iterator>

#include "db/DBReadRun.h"
#include "reports/repo/CostSalesRepo.h"
#include "reports/rules/ReportProgress.h"

namespace CostSalesReport {

namespace {

const QString kSubtotal = QStringLiteral("계");
const QString kCostTotal = QStringLiteral("원가합계");
const QString kSalesTotal = QStringLiteral("매출계");
const QString kProfitHeader = QStringLiteral("손    익");
const QString kProfit = QStringLiteral("매출이익");

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Line keyLine(const QString& key, const QString& name = {})
{
    Line line;
    line.key = key;
    line.name = name;
    return line;
}

Line subtotalLine()
{
    return keyLine(kSubtotal, QStringLiteral("[  계  ]"));
}
Line costTotalLine()
{
    return keyLine(kCostTotal, QStringLiteral("[ 원가합계 ]"));
}

/// Amount slot of a period: previous month 0, month 1, previous year 2, year to date 3.
int slotOf(Period p)
{
    switch (p) {
    case Period::PrevMonth: return 0;
    case Period::Month: return 1;
    case Period::PrevYear: return 2;
    case Period::YearToDate: return 3;
    }
    return 1;
}

/// The periods in the order the amounts are read.
constexpr Period kReadOrder[] = {Period::PrevMonth, Period::Month, Period::PrevYear, Period::YearToDate};

using Sums = std::array<double, 4>;

void addInto(Sums& sums, const Line& line, double sign = 1)
{
    for (size_t i = 0; i < 4; ++i)
        sums[i] += sign * line.amounts[i].value_or(0);
}

void writeSums(Line& line, const Sums& sums)
{
    for (size_t i = 0; i < 4; ++i)
        line.amounts[i] = sums[i];
}

/// The totals: subtotals before each category after the first and before the sales header, the cost
/// total, the sales total, then the sums into them and the profit rows.
void addTotalRows(std::vector<Line>& lines)
{
    // Insertion pass: from the second line down; the first is never looked at.
    for (size_t r = 1; r < lines.size(); ++r) {
        const bool salesHeader = lines[r].key == CostSalesRepo::kSalesCategory;
        if (r + 1 == lines.size()) {
            if (salesHeader)
                lines.insert(lines.begin() + qsizetype(r), {subtotalLine(), costTotalLine()});
            lines.push_back(keyLine(kSalesTotal, QStringLiteral("[ 매 출 계 ]")));
            break;
        }
        if (lines[r].key.isEmpty())
            continue;
        if (salesHeader) {
            lines.insert(lines.begin() + qsizetype(r), {subtotalLine(), costTotalLine()});
            r += 2;
        } else {
            lines.insert(lines.begin() + qsizetype(r), subtotalLine());
            r += 1;
        }
    }

    // Subtotal pass.
    Sums sums{};
    for (Line& line : lines) {
        if (line.key.isEmpty()) {
            addInto(sums, line);
        } else if (line.key == kSubtotal || line.key == kSalesTotal) {
            writeSums(line, sums);
            sums = {};
        }
    }

    // Cost total pass.
    sums = {};
    for (Line& line : lines) {
        if (line.key == kSubtotal) {
            addInto(sums, line);
        } else if (line.key == kCostTotal) {
            writeSums(line, sums);
            break;
        }
    }

    // Profit pass.
    lines.push_back(keyLine(kProfitHeader));
    lines.push_back(keyLine(kProfit, QStringLiteral("[ 매출이익 ]")));
    sums = {};
    for (const Line& line : lines) {
        if (line.key == kCostTotal) {
            addInto(sums, line, -1);
        } else if (line.key == kSalesTotal) {
            addInto(sums, line);
            break;
        }
    }
    writeSums(lines.back(), sums);
}

}  // namespace

std::optional<Range> GetPeriodRange(int period, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    switch (period) {
    case int(Period::Month): return Range{dayText(first), dayText(first.addMonths(1).addDays(-1))};
    case int(Period::PrevMonth): return Range{dayText(first.addMonths(-1)), dayText(first.addDays(-1))};
    case int(Period::YearToDate): return Range{dayText(QDate(year, 1, 1)), dayText(first.addMonths(1).addDays(-1))};
    case int(Period::PrevYear): return Range{dayText(QDate(year - 1, 1, 1)), dayText(QDate(year - 1, 12, 31))};
    default: return std::nullopt;
    }
}

QString monthHeader(const QString& yearText, const QString& monthText)
{
    return yearText + QStringLiteral("년 ") + monthText + QStringLiteral("월");
}

QString yearToDateHeader(const QString& yearText, const QString& monthText)
{
    return yearText + QStringLiteral("년 누계(1~") + monthText + QStringLiteral("월)");
}

double riseRate(double earlier, double current)
{
    if (earlier == 0 || current == 0)
        return 0;
    return (current - earlier) / current * 100;
}

namespace {

std::vector<Line> buildOnce(int year, int month, ReportProgress* progress, const QString& progressTitle)
{
    const auto range = [year, month](Period p) { return *GetPeriodRange(int(p), year, month); };
    if (progress)
        progress->start(progressTitle, 5);
    const auto step = [progress] {
        if (progress)
            progress->step();
    };
    std::vector<Line> lines;
    // Every sum of the four periods comes from one read of each table over all of them.
    std::vector<std::pair<QString, QString>> ranges;
    for (Period p : kReadOrder)
        ranges.emplace_back(range(p).from, range(p).to);
    const CostSalesRepo::PeriodSums sums(ranges);
    // Every sum is read: the lines are made from them alone.
    DBReadRuns::readsDone();
    const auto read = [](Period p) {
        return size_t(std::find(std::begin(kReadOrder), std::end(kReadOrder), p) - std::begin(kReadOrder));
    };

    // The year to date's sums per (category, item), ascending, give the category and item lines too:
    // its distinct pairs are exactly the pairs of its entries, so the lines need no reads of their own.
    struct CostSum {
        QString check, name;
        double sum;
    };
    std::vector<CostSum> ytdCosts;
    sums.costSums(read(Period::YearToDate), [&ytdCosts](const QString& check, const QString& name, double sum) {
        ytdCosts.push_back({check, name, sum});
    });

    // Category lines, descending.
    for (auto c = ytdCosts.rbegin(); c != ytdCosts.rend(); ++c) {
        if (c == ytdCosts.rbegin() || c->check != std::prev(c)->check)
            lines.push_back(keyLine(c->check));
    }

    // Item lines, by category then item, both descending: each inserted right below its category, so that
    // names come out ascending.
    for (auto c = ytdCosts.rbegin(); c != ytdCosts.rend(); ++c) {
        const QString wanted = c->check.trimmed();
        for (size_t r = 0; r < lines.size(); ++r) {
            if (lines[r].key.trimmed() == wanted) {
                Line item;
                item.name = c->name;
                lines.insert(lines.begin() + qsizetype(r) + 1, item);
                break;
            }
        }
    }
    step();

    // Cash-book amounts: into the first line of the item's name within its category's block.
    for (Period p : kReadOrder) {
        const int slot = slotOf(p);
        const auto put = [&lines, slot](const QString& check, const QString& name, double sum) {
            const QString wanted = check.trimmed();
            size_t r = 0;
            while (r < lines.size() && lines[r].key.trimmed() != wanted)
                ++r;
            for (++r; r < lines.size() && lines[r].key.isEmpty(); ++r) {
                if (lines[r].name == name) {
                    lines[r].amounts[size_t(slot)] = sum;
                    return;
                }
            }
        };
        if (p == Period::YearToDate) {
            for (const CostSum& c : ytdCosts)
                put(c.check, c.name, c.sum);
        } else {
            sums.costSums(read(p), put);
        }
    }
    step();

    // Cost records: added to the first line from the top that carries the cost item's name.
    for (Period p : kReadOrder) {
        const int slot = slotOf(p);
        sums.costRecordSums(read(p), [&lines, slot](const QString& kind, double sum) {
            for (Line& line : lines) {
                if (line.name == kind) {
                    line.amounts[size_t(slot)] = line.amounts[size_t(slot)].value_or(0) + sum;
                    return;
                }
            }
        });
    }
    step();

    // Sales: the header, the items of the year to date (those of its sums but the two own-site fee
    // items), their four amounts (0 without entries).
    lines.push_back(keyLine(CostSalesRepo::kSalesCategory));
    const size_t firstSales = lines.size();
    std::vector<std::pair<QString, double>> ytdSales;
    sums.salesSums(read(Period::YearToDate), [&ytdSales](const QString& name, double sum) { ytdSales.emplace_back(name, sum); });
    for (const auto& [name, sum] : ytdSales) {
        if (name == CostSalesRepo::kOwnSiteEquipmentFee || name == CostSalesRepo::kOwnSiteMaterialFee)
            continue;
        Line item;
        item.name = name;
        item.amounts = {0.0, 0.0, 0.0, 0.0};
        lines.push_back(item);
    }
    if (lines.size() > firstSales) {
        for (Period p : kReadOrder) {
            const int slot = slotOf(p);
            const auto put = [&lines, firstSales, slot](const QString& name, double sum) {
                for (size_t r = firstSales; r < lines.size(); ++r) {
                    if (lines[r].name == name)
                        lines[r].amounts[size_t(slot)] = sum;
                }
            };
            if (p == Period::YearToDate) {
                for (const auto& [name, sum] : ytdSales)
                    put(name, sum);
            } else {
                sums.salesSums(read(p), put);
            }
        }
    }
    step();

    addTotalRows(lines);

    for (Line& line : lines) {
        if (line.name.isEmpty())
            continue;
        line.rated = true;
        line.monthRate = riseRate(line.amounts[0].value_or(0), line.amounts[1].value_or(0));
        line.yearRate = riseRate(line.amounts[2].value_or(0), line.amounts[3].value_or(0));
    }
    step();
    if (progress)
        progress->finish();
    return lines;
}

}  // namespace

std::vector<Line> build(int year, int month, ReportProgress* progress, const QString& progressTitle)
{
    return DBReadOneStateOf([&] { return buildOnce(year, month, progress, progressTitle); });
}

const std::vector<ReportColumn>& columns()
{
    static const std::vector<ReportColumn> list{
        {QStringLiteral("구    분"), 15.08, ReportCellKind::Text, 0, true},
        {QStringLiteral("개정과목"), 24.12},
        {QStringLiteral("전달"), 15.08, ReportCellKind::Number, 0},
        {QStringLiteral("이번달"), 15.08, ReportCellKind::Number, 0},
        {QStringLiteral("전월 대비상승률"), 12.33, ReportCellKind::Number, 2},
        {QStringLiteral("전년"), 15.08, ReportCellKind::Number, 0},
        {QStringLiteral("이번년"), 19.5, ReportCellKind::Number, 0},
        {QStringLiteral("전년 대비상승률"), 12.33, ReportCellKind::Number, 2},
    };
    return list;
}

ReportTable tableOf(const std::vector<Line>& lines)
{
    const auto amount = [](const std::optional<double>& v) { return v ? ReportNumberText(*v) : QString(); };
    ReportTable table;
    for (const Line& line : lines) {
        ReportRow row;
        row.cells = {line.key, line.name};
        if (line.name.isEmpty() && !line.key.isEmpty()) {
            row.merged = true;
            row.backColor = kGrey;
            row.hasBackColor = true;
        } else {
            row.cells << amount(line.amounts[0]) << amount(line.amounts[1])
                      << (line.rated ? ReportNumberText(line.monthRate) : QString()) << amount(line.amounts[2])
                      << amount(line.amounts[3]) << (line.rated ? ReportNumberText(line.yearRate) : QString());
            if (!line.key.isEmpty()) {
                row.backColor = kLightGreen;
                row.hasBackColor = true;
            }
        }
        table.rows.push_back(row);
    }
    return table;
}

}  // namespace CostSalesReport
