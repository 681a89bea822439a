/*
 * Builds the fee statement in two stages: run collects the classes, the site and partner pairs and
 * two fee vectors per pair, and tableOf turns the finished statement into text rows with running
 * totals. The order of Statement::classes ties the stages together: fee vectors, grid columns and
 * totals are all indexed by it, so columns must get the same class list that tableOf works on. The
 * calculators of one run share a single SharedSettlementMoves object, and all reading happens
 * inside DBReadOneStateOf.
 */
#include "reports/rules/UsageFeeCollection.h"

#include "calc/rules/SharedSettlement.h"
#include "db/DBReadRun.h"
#include "reports/rules/ReportProgress.h"

namespace {

QString plain(double value)
{
    QString text = QString::number(value, 'f', 6);
    // A finite value has a decimal point at this stage, so the loop stops there at the latest and
    // the zeros of the whole part survive: 1200 goes from "1200.000000" to "1200." and then to
    // "1200".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0", which must
    // not show a sign.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

const QStringList kEquipment{QStringLiteral("소형장비"), QStringLiteral("시험기구"), QStringLiteral("중장비"),
                             QStringLiteral("측량기")};

/// Runs one calculation and hands out the fee of each class; throws the calculator's failure.
std::vector<double> classFees(const UsageFeeStatementFactory& makeCalculator, const FeeLocation& location, int year, int month,
                              const QString& classArgument, bool cumulative, const QStringList& classes,
                              const std::shared_ptr<SharedSettlementMoves>& shared)
{
    // Each call makes its own calculator, so the cumulative run of a pair inherits nothing from
    // its month run except the shared moves.
    std::unique_ptr<IUsageFeeStatement> calc = makeCalculator();
    calc->SetFormMode(nullptr, location.site_code, location.client_code, year, month, classArgument, cumulative);
    calc->ShareLedgerRead(shared);
    // The throw copies the failure, so the exception outlives calc, which is destroyed on the way
    // out. It relies on failure() being set whenever Refresh_Sheet returns false.
    if (!calc->Refresh_Sheet())
        throw *calc->failure();
    std::vector<double> fees;
    fees.reserve(size_t(classes.size()));
    // The fees are pushed in the order of classes, which is what lets tableOf pair them by index.
    for (const QString& name : classes)
        fees.push_back(calc->GetPrice(name));
    return fees;
}

double sum(const std::vector<double>& values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

}  // namespace

namespace UsageFeeCollection {

const QStringList& choices()
{
    static const QStringList list{QStringLiteral("모두보기"), QStringLiteral("자재"), QStringLiteral("장비"),
                                  QStringLiteral("차량")};
    return list;
}

// An empty list means no restriction, and an unknown choice ends there too, just like "모두보기".
QStringList classFilter(const QString& choice)
{
    // The choice is written "자재" but the class name has a space in it, "자 재"; the two spellings
    // are not interchangeable.
    if (choice == QStringLiteral("자재"))
        return {QStringLiteral("자 재")};
    if (choice == QStringLiteral("장비"))
        return kEquipment;
    if (choice == QStringLiteral("차량"))
        return {QStringLiteral("경차량")};
    return {};
}

QString classArgument(const QString& choice)
{
    // The joined text has no outer quotes: the equipment choice gives 소형장비', '시험기구', '중장비', '측량기,
    // which becomes a quoted list only between a pair of single quotes.
    const QStringList names = classFilter(choice);
    return names.isEmpty() ? QStringLiteral("모두보기") : names.join(QStringLiteral("', '"));
}

double LocationFees::monthTotal() const
{
    return sum(month);
}

double LocationFees::cumulativeTotal() const
{
    return sum(cumulative);
}

namespace {

Statement readOnce(const Query& query, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
                   ReportProgress& progress, const QString& progressTitle)
{
    Statement statement;
    statement.classes = source.classNames(classFilter(query.choice));
    // Both early returns come before the progress starts. The one for missing pairs keeps the
    // classes found, so the grid can still show its class columns without rows.
    if (statement.classes.isEmpty())
        return statement;
    const std::vector<FeeLocation> locations = source.siteLocations();
    if (locations.empty())
        return statement;
    const QString argument = classArgument(query.choice);
    // Every pair's two runs take their moves from one read of the year to the month.
    const auto shared = std::make_shared<SharedSettlementMoves>(query.year, query.month, true);
    // Once the period is read the statements work on what was read: the file is free meanwhile.
    if (shared->readsAll())
        DBReadRuns::readsDone();
    progress.start(progressTitle, qint64(locations.size()));
    // The destructor ends the progress on the normal return and also when a calculator failure
    // leaves the loop.
    struct Finish {
        ReportProgress& p;
        ~Finish() { p.finish(); }
    } finish{progress};
    for (const FeeLocation& location : locations) {
        LocationFees row{location, {}, {}};
        row.month = classFees(makeCalculator, location, query.year, query.month, argument, false, statement.classes, shared);
        row.cumulative = classFees(makeCalculator, location, query.year, query.month, argument, true, statement.classes, shared);
        statement.rows.push_back(std::move(row));
        progress.step();
    }
    return statement;
}

}  // namespace

// The lambda captures by reference, and readOnce starts from an empty Statement at each call, so
// its result never mixes with rows of an earlier call.
Statement run(const Query& query, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
              ReportProgress& progress, const QString& progressTitle)
{
    // Every figure of one committed state of the ledger, whatever other PCs save meanwhile.
    return DBReadOneStateOf([&] { return readOnce(query, source, makeCalculator, progress, progressTitle); });
}

std::vector<ReportColumn> columns(const QStringList& classes)
{
    constexpr double kWidth = 11.75;
    std::vector<ReportColumn> cols{{QStringLiteral("현장 code"), kWidth, ReportCellKind::Text, 0, true},
                                   {QStringLiteral("현 장 명"), kWidth},
                                   {QStringLiteral("협력업체 code"), kWidth, ReportCellKind::Text, 0, true},
                                   {QStringLiteral("협력업체"), kWidth}};
    if (classes.isEmpty())
        return cols;
    // The bound is deliberately inclusive: the extra pass adds the pair for the row totals. Three
    // classes give 4 pairs, so 8 number columns and 12 columns in all.
    for (qsizetype k = 0; k <= classes.size(); ++k) {
        cols.push_back({QStringLiteral("당  월"), kWidth, ReportCellKind::Number});
        cols.push_back({QStringLiteral("누  계"), kWidth, ReportCellKind::Number});
    }
    return cols;
}

ReportTable tableOf(const Statement& statement)
{
    ReportTable table;
    if (statement.rows.empty())
        return table;
    const size_t n = size_t(statement.classes.size());
    // [0] without a partner, [1] with one, [2] all; each over the 2N + 2 number columns.
    std::vector<std::vector<double>> totals(3, std::vector<double>(2 * n + 2, 0.0));
    for (const LocationFees& r : statement.rows) {
        const bool noPartner = r.location.client_name == kNoPartner || r.location.client_name.isEmpty();
        QStringList cells{QString::number(r.location.site_code), r.location.site_name, QString::number(r.location.client_code),
                          noPartner ? QString() : r.location.client_name};
        std::vector<double> values;
        // Month and cumulative alternate as in columns. With three classes, indexes 0 to 5 hold
        // the class fees and 6 and 7 the row totals. Each fee vector must hold n entries.
        for (size_t k = 0; k < n; ++k) {
            values.push_back(r.month[k]);
            values.push_back(r.cumulative[k]);
        }
        values.push_back(r.monthTotal());
        values.push_back(r.cumulativeTotal());
        for (size_t i = 0; i < values.size(); ++i) {
            cells << plain(values[i]);
            // Each value enters exactly one partner group and the overall total, so totals[2] is
            // the sum of the other two.
            totals[noPartner ? 0 : 1][i] += values[i];
            totals[2][i] += values[i];
        }
        table.rows.push_back({cells});
    }
    // The index t picks both the label and the sums, so kTotalLabels must keep the order of
    // totals. Three empty cells after the label keep the sums under the number columns.
    for (int t = 0; t < 3; ++t) {
        QStringList cells{kTotalLabels[t], QString(), QString(), QString()};
        for (double v : totals[size_t(t)])
            cells << plain(v);
        table.rows.push_back({cells});
    }
    return table;
}

}  // namespace UsageFeeCollection
