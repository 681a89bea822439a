/*
 * Fetches the movements of one location and the texts of the goods they name. Movements come from
 * two statements, one for each direction, built so that no movement is given by both. Goods are
 * looked up in batches of codes or, when there are many, picked out of one read of the register.
 */
#include "reports/repo/InOutSummaryRepo.h"

#include <algorithm>

#include "db/BuiltInRows.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

using namespace InOutSummary;

std::vector<Goods> InOutSummaryRepo::goods(const std::vector<qint64>& codes, const QString& nameText)
{
    const QString select = QStringLiteral("SELECT prod_code, IFNULL(prod_name, ''), IFNULL(prod_stand, '') FROM product WHERE ")
                           + textmatch::ContainsLiteral(QStringLiteral("prod_name"));
    std::vector<Goods> goods;
    // Many goods (a depot's) are picked from one read of the register, their texts read alone.
    constexpr size_t kBatch = 500;
    // The limit is 2000 codes: 2000 still go out as four statements of 500, while 2001 take the
    // single read. Neither way sorts the goods, so a caller must not count on their order.
    if (codes.size() > 4 * kBatch) {
        // The binary search needs sorted codes, and the caller's list is const, so a copy is
        // sorted.
        std::vector<qint64> wanted = codes;
        std::sort(wanted.begin(), wanted.end());
        DBQueryRows(select, {nameText}, [&goods, &wanted](const QueryRow& row) {
            const qint64 code = row.fieldInteger(0);
            if (std::binary_search(wanted.begin(), wanted.end(), code))
                goods.push_back({code, row.fieldText(1), row.fieldText(2)});
        });
        return goods;
    }
    // Few are looked up by code, some hundred at a time.
    for (size_t first = 0; first < codes.size(); first += kBatch) {
        // The last batch takes what is left: 1200 codes go as 500, 500 and 200. With no codes the
        // loop does not run and the result is empty.
        const size_t count = std::min(kBatch, codes.size() - first);
        QVariantList values{nameText};
        for (size_t i = first; i < first + count; ++i)
            values.append(codes[i]);
        DBQueryRows(select + QStringLiteral(" AND prod_code IN (") + DBPlaceholders(qsizetype(count)) + QLatin1Char(')'), values,
                    [&goods](const QueryRow& row) {
                        goods.push_back({row.fieldInteger(0), row.fieldText(1), row.fieldText(2)});
                    });
    }
    return goods;
}

std::pair<BoundStatement, BoundStatement> InOutSummaryRepo::moveStatements(StockLocation at)
{
    // Each side seeks by its own index of locations, which holds every column read.
    const QString columns =
        QStringLiteral(
            "SELECT IFNULL(pmove_check, ''), IFNULL(pmove_date_in, ''), prod_code, pmove_in_site, pmove_in_client, pmove_out_site,"
            " pmove_out_client, pmove_in_count, pmove_in_quality, pmove_out_count, pmove_out_quality FROM product_move WHERE ")
        + BuiltInRows::CountedMovement(QStringLiteral("pmove_code")) + QStringLiteral(" AND ");
    const qint64 site = at.site();
    const qint64 client = at.client();
    // A movement from the location to itself meets both conditions. The NOT in the second
    // statement leaves it to the first, so it is not counted twice; a caller asking only for
    // leaving movements does not get it.
    return {
        {columns + QStringLiteral("pmove_in_site = ? AND pmove_in_client = ?"), {site, client}},
        {columns
             + QStringLiteral("pmove_out_site = ? AND pmove_out_client = ? AND NOT (pmove_in_site = ? AND pmove_in_client = ?)"),
         {site, client, site, client}}};
}

void InOutSummaryRepo::moves(StockLocation at, bool arriving, bool leaving, const std::function<void(const Move&)>& each)
{
    // One Move is filled anew for each row, so the callback must copy whatever it wants to keep
    // after it returns.
    Move m;
    const auto read = [&m, &each](const QueryRow& row) {
        m.kind = row.fieldUtf8(0);
        m.date = row.fieldUtf8(1);
        m.prodCode = row.fieldInteger(2);
        m.destination = StockLocation(SiteCode(row.fieldInteger(3)), ClientCode(row.fieldInteger(4)));
        m.source = StockLocation(SiteCode(row.fieldInteger(5)), ClientCode(row.fieldInteger(6)));
        // Columns 7 to 10 fill counts 0 to 3: in count, in quality, out count, out quality. The
        // order of the select list fixes this.
        for (int c = 0; c < 4; ++c)
            m.counts[size_t(c)] = EngineNumber::of(row, 7 + c);
        each(m);
    };
    const auto [into, outOf] = moveStatements(at);
    if (arriving)
        DBQueryRows(into.sql, into.values, read);
    if (leaving)
        DBQueryRows(outOf.sql, outOf.values, read);
}
