#include "calc/rules/FeeStateCheck.h"

#include <QSet>
#include <map>

#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "movements/repo/StockBalanceRepo.h"

namespace {

/// Goods rebuilt in one write transaction.
constexpr size_t kGoodsPerTransaction = 500;

/// Every kept date of each goods, ascending.
using KeptDates = std::map<qint64, std::vector<QString>>;
/// A kept state: its date, its bytes (none when beyond what its goods can have open), the most spans it
/// may hold and its tag (none from the builds before tags).
struct Kept {
    QString date;
    QByteArray bytes;
    quint64 mostSpans = 0;
    QByteArray tag;
};
/// The kept states of one goods, by date.
using States = std::vector<Kept>;

QSet<qint64> registerCodes()
{
    QSet<qint64> goods;
    for (const FeeStateRepo::Goods& g : FeeStateRepo::goods({}))
        goods.insert(g.code);
    return goods;
}

/// The kept states of the goods in the range, by goods, each read only within what its goods can have
/// open, and as kept: each is compared with a recount.
std::map<qint64, States> statesOf(StockBalanceRepo::CodeRange codes)
{
    std::map<qint64, States> states;
    ReadKeptStates(
        nullptr, codes.first, codes.last, {},
        [&states](const KeptFeeState& k) {
            states[k.code].push_back({k.date, k.bytes.toByteArray(), k.mostSpans, k.tag.toByteArray()});
        },
        KeptStateTrust::WithinSize);
    return states;
}

/// Compares one goods' kept states with its ledger, noting their dates; appends a line per difference.
/// False when any differs: its bytes, or its tag where it has one (a state of a build before the tags
/// that equals the recount is no difference; the reports count it again once).
bool compareGoods(QStringList& differences, const QSet<qint64>& goods, qint64 code, const States& list, KeptDates& kept)
{
    std::vector<QString>& dates = kept[code];
    for (const Kept& state : list)
        dates.push_back(state.date);
    if (!goods.contains(code)) {
        for (const Kept& state : list)
            differences.append(
                QStringLiteral("fee state of prod %1 at %2: the goods is not in the register").arg(code).arg(state.date));
        return false;
    }
    const std::vector<FeeStateRepo::KeptState> counted = CountKeptStates(code, dates);
    bool equal = true;
    for (size_t i = 0; i < list.size(); ++i) {
        if (counted[i].bytes == list[i].bytes) {
            if (list[i].tag.isEmpty() || list[i].tag == counted[i].digest)
                continue;
            equal = false;
            differences.append(QStringLiteral("fee state of prod %1 at %2: kept as counted, its digest does not match the ledger")
                                   .arg(code)
                                   .arg(list[i].date));
            continue;
        }
        equal = false;
        const std::optional<FeeState> state = FeeState::unpack(list[i].bytes, code, QString(), list[i].date, list[i].mostSpans);
        const std::optional<FeeState> recount = FeeState::unpack(counted[i].bytes, code, QString(), list[i].date);
        differences.append(QStringLiteral("fee state of prod %1 at %2: kept %3, counted %4 open spans")
                               .arg(code)
                               .arg(list[i].date)
                               .arg(state ? QString::number(state->openSpans.size()) : QStringLiteral("unreadable"))
                               .arg(recount ? QString::number(recount->openSpans.size()) : QStringLiteral("unreadable")));
    }
    return equal;
}

/// Compares the kept states with the ledger, a part of the register's goods at a time; appends a line
/// per difference and notes every kept date.
///
/// No lock is held between the reads, so that other PCs' saves go through during the check; a save
/// between a goods' states and its ledger (which drops the states it makes wrong) can make them look
/// different. The goods that differ are therefore compared once more inside a write transaction, where
/// no other PC can write between the reads, and only what differs then is told.
void compare(QStringList& differences, KeptDates& kept, int goodsPerPart)
{
    const QSet<qint64> goods = registerCodes();
    std::vector<qint64> differing;
    for (const StockBalanceRepo::CodeRange& part : StockBalanceRepo::codeParts(goodsPerPart)) {
        for (const auto& [code, list] : statesOf(part)) {
            QStringList lines;
            if (!compareGoods(lines, goods, code, list, kept))
                differing.push_back(code);
        }
    }
    if (differing.empty())
        return;
    DBTransaction transaction;
    const QSet<qint64> goodsNow = registerCodes();
    for (const qint64 code : differing) {
        kept.erase(code);
        std::map<qint64, States> states = statesOf({code, code});
        if (!states.empty())
            compareGoods(differences, goodsNow, code, states.begin()->second, kept);
    }
    transaction.commit();
}

void rebuildAll(const KeptDates& kept)
{
    const QSet<qint64> goods = registerCodes();
    auto next = kept.begin();
    while (next != kept.end()) {
        // The ledger is read inside the write transaction: no other PC can write between.
        DBTransaction transaction;
        std::vector<FeeStateRepo::KeptState> states;
        for (size_t n = 0; n < kGoodsPerTransaction && next != kept.end(); ++n, ++next) {
            const auto& [code, dates] = *next;
            FeeStateRepo::removeGoods(code);
            if (!goods.contains(code))
                continue;
            for (FeeStateRepo::KeptState& state : CountKeptStates(code, dates))
                states.push_back(std::move(state));
        }
        FeeStateRepo::replace(states);
        transaction.commit();
    }
}

}  // namespace

StockBalanceCheckResult CheckFeeStates(bool rebuild, int goodsPerPart)
{
    StockBalanceCheckResult result;
    try {
        if (!FeeStateRepo::available())
            return result;
        KeptDates kept;
        compare(result.differences, kept, goodsPerPart);
        if (result.differences.isEmpty() || !rebuild)
            return result;
        rebuildAll(kept);
        QStringList left;
        KeptDates again;
        compare(left, again, goodsPerPart);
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
