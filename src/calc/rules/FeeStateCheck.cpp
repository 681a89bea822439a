#include "calc/rules/FeeStateCheck.h"

#include <QSet>
#include <map>

#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "core/AppError.h"
#include "db/DBTransaction.h"

namespace {

/// Goods rebuilt in one write transaction.
constexpr size_t kGoodsPerTransaction = 500;

/// Every kept date of each goods, ascending.
using KeptDates = std::map<qint64, std::vector<QString>>;

/// Compares the kept states with the ledger, goods by goods; appends a line per difference.
void compare(QStringList& differences, KeptDates& kept)
{
    QSet<qint64> goods;
    for (const FeeStateRepo::Goods& g : FeeStateRepo::goods({}))
        goods.insert(g.code);
    // Goods by goods as the kept states are read: each goods' ledger is read beside that read.
    qint64 current = 0;
    std::vector<std::pair<QString, QByteArray>> list;
    const auto check = [&] {
        if (list.empty())
            return;
        if (!goods.contains(current)) {
            for (const auto& [date, bytes] : list)
                differences.append(
                    QStringLiteral("fee state of prod %1 at %2: the goods is not in the register").arg(current).arg(date));
        } else {
            const std::vector<FeeState> counted = CountFeeStates(current, kept[current]);
            for (size_t i = 0; i < list.size(); ++i) {
                if (counted[i].pack() == list[i].second)
                    continue;
                const std::optional<FeeState> state = FeeState::unpack(list[i].second, current, QString(), list[i].first);
                differences.append(QStringLiteral("fee state of prod %1 at %2: kept %3, counted %4 open spans")
                                       .arg(current)
                                       .arg(list[i].first)
                                       .arg(state ? QString::number(state->openSpans.size()) : QStringLiteral("unreadable"))
                                       .arg(counted[i].openSpans.size()));
            }
        }
        list.clear();
    };
    FeeStateRepo::allStates([&](qint64 code, const QString& date, QByteArrayView bytes) {
        if (code != current)
            check();
        current = code;
        list.emplace_back(date, bytes.toByteArray());
        kept[code].push_back(date);
    });
    check();
}

void rebuildAll(const KeptDates& kept)
{
    QSet<qint64> goods;
    for (const FeeStateRepo::Goods& g : FeeStateRepo::goods({}))
        goods.insert(g.code);
    auto next = kept.begin();
    while (next != kept.end()) {
        // The ledger is read inside the write transaction: no other PC can write between.
        DBTransaction transaction;
        std::vector<std::tuple<qint64, QString, QByteArray>> states;
        for (size_t n = 0; n < kGoodsPerTransaction && next != kept.end(); ++n, ++next) {
            const auto& [code, dates] = *next;
            FeeStateRepo::removeGoods(code);
            if (!goods.contains(code))
                continue;
            const std::vector<FeeState> counted = CountFeeStates(code, dates);
            for (size_t i = 0; i < dates.size(); ++i)
                states.emplace_back(code, dates[i], counted[i].pack());
        }
        FeeStateRepo::replace(states);
        transaction.commit();
    }
}

}  // namespace

StockBalanceCheckResult CheckFeeStates(bool rebuild)
{
    StockBalanceCheckResult result;
    try {
        if (!FeeStateRepo::available())
            return result;
        KeptDates kept;
        compare(result.differences, kept);
        if (result.differences.isEmpty() || !rebuild)
            return result;
        rebuildAll(kept);
        QStringList left;
        KeptDates again;
        compare(left, again);
        result.rebuilt = left.isEmpty();
        if (!left.isEmpty())
            result.failure = QStringLiteral("the rebuilt fee states still differ: ") + left.front();
    } catch (const AppError& error) {
        result.failure = error.description();
    } catch (const std::exception& error) {
        // Memory running out, above all: the check fails, the program goes on.
        result.failure = QString::fromUtf8(error.what());
    }
    return result;
}
