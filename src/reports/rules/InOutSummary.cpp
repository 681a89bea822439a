#include "reports/rules/InOutSummary.h"

#include <map>

#include "movements/rows/MovementKind.h"

namespace InOutSummary {

std::pair<double, double> arriving(const MoveGroup& group)
{
    if (group.kind == MovementKind::kIn)
        return {group.inCount, group.inQuality};
    if (group.kind == MovementKind::kVoucher) {
        if (group.destination == kVoucherDepot)
            return {group.inCount, group.inQuality};
        return {group.outCount, group.outQuality};
    }
    return {0, 0};
}

std::pair<double, double> leaving(const MoveGroup& group)
{
    return {group.outCount, group.outQuality};
}

namespace {

bool countsAtDestination(const QString& kind)
{
    return kind == MovementKind::kIn || kind == MovementKind::kVoucher;
}

void add(std::optional<double>& cell, double value)
{
    cell = cell.value_or(0) + value;
}

}  // namespace

Result run(const Query& query, Source& source)
{
    Result result;
    result.dates = source.dates(query);
    if (result.dates.isEmpty())
        return result;
    const bool in = query.view == View::In;
    const std::vector<MoveGroup> groups = source.moves(query);

    std::map<QString, int> dateIndex;
    for (int i = 0; i < result.dates.size(); ++i)
        dateIndex.emplace(result.dates.at(i), i);
    const size_t width = size_t(result.dates.size()) * (in ? 1 : 2);

    std::map<std::pair<QString, QString>, Row> rows;
    const auto rowOf = [&](const MoveGroup& g) -> Row& {
        auto [it, made] = rows.try_emplace({g.name, g.stand});
        if (made) {
            it->second.name = g.name;
            it->second.stand = g.stand;
            it->second.cells.resize(width);
        }
        return it->second;
    };

    // Rows and cells of the view.
    for (const MoveGroup& g : groups) {
        const bool shown = in ? g.destination == query.location : g.source == query.location;
        if (!shown)
            continue;
        Row& row = rowOf(g);
        const auto date = dateIndex.find(g.date);
        if (date == dateIndex.end())
            continue;
        if (in) {
            if (!countsAtDestination(g.kind))
                continue;
            const auto [usable, defective] = arriving(g);
            add(row.cells[size_t(date->second)], usable + defective);
        } else {
            const auto [usable, defective] = leaving(g);
            add(row.cells[size_t(date->second) * 2], usable);
            add(row.cells[size_t(date->second) * 2 + 1], defective);
        }
    }

    // What remains at the location, for the rows of the "환수" view.
    if (!in) {
        for (const MoveGroup& g : groups) {
            const auto it = rows.find({g.name, g.stand});
            if (it == rows.end())
                continue;
            Row& row = it->second;
            if (g.destination == query.location && countsAtDestination(g.kind)) {
                const auto [usable, defective] = arriving(g);
                add(row.remain, usable + defective);
            }
            if (g.source == query.location) {
                const auto [usable, defective] = leaving(g);
                add(row.remain, -(usable + defective));
            }
        }
    }

    result.rows.reserve(rows.size());
    for (auto& entry : rows)
        result.rows.push_back(std::move(entry.second));
    return result;
}

}  // namespace InOutSummary
