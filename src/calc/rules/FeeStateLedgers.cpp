#include "calc/rules/FeeStateLedgers.h"

#include <algorithm>
#include <mutex>

namespace FeeStateLedgers {

namespace {

struct Remembered {
    QString date;
    DBCommitMark mark;
    std::shared_ptr<const Known> known;
};

struct Memory {
    std::mutex mutex;
    /// The most recently remembered or asked for last.
    std::vector<Remembered> dates;
};

Memory& memory()
{
    static Memory m;
    return m;
}

/// Sorted by code, the last of equal codes kept.
void sortUnique(std::vector<std::pair<qint64, FeeDigest>>& digests)
{
    std::stable_sort(digests.begin(), digests.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<qint64, FeeDigest>> unique;
    unique.reserve(digests.size());
    for (const auto& d : digests) {
        if (!unique.empty() && unique.back().first == d.first)
            unique.back() = d;
        else
            unique.push_back(d);
    }
    digests = std::move(unique);
}

/// Lets go what was remembered at another mark than `now`: the file has moved on from it for good.
void letGoOtherMarks(Memory& m, const DBCommitMark& now)
{
    std::erase_if(m.dates, [&now](const Remembered& r) { return r.mark != now; });
}

}  // namespace

Known::Known(std::vector<std::pair<qint64, FeeDigest>> byCode) : m_byCode(std::move(byCode))
{
    sortUnique(m_byCode);
}

std::optional<FeeDigest> Known::of(qint64 code) const
{
    const auto at = std::lower_bound(m_byCode.begin(), m_byCode.end(), code, [](const auto& d, qint64 c) { return d.first < c; });
    if (at == m_byCode.end() || at->first != code)
        return std::nullopt;
    return at->second;
}

std::shared_ptr<const Known> at(const QString& date, const DBCommitMark& now)
{
    Memory& m = memory();
    const std::lock_guard lock(m.mutex);
    letGoOtherMarks(m, now);
    const auto found = std::find_if(m.dates.begin(), m.dates.end(), [&date](const Remembered& r) { return r.date == date; });
    if (found == m.dates.end())
        return nullptr;
    std::rotate(found, found + 1, m.dates.end());
    return m.dates.back().known;
}

void remember(const QString& date, const DBCommitMark& now, std::vector<std::pair<qint64, FeeDigest>> digests)
{
    Memory& m = memory();
    const std::lock_guard lock(m.mutex);
    letGoOtherMarks(m, now);
    const auto found = std::find_if(m.dates.begin(), m.dates.end(), [&date](const Remembered& r) { return r.date == date; });
    if (found != m.dates.end()) {
        // Those remembered before first: a goods' digest given now takes the place of its own.
        std::vector<std::pair<qint64, FeeDigest>> both = found->known->byCode();
        both.insert(both.end(), digests.begin(), digests.end());
        digests = std::move(both);
        m.dates.erase(found);
    }
    if (m.dates.size() >= kDates)
        m.dates.erase(m.dates.begin(), m.dates.end() - qsizetype(kDates - 1));
    m.dates.push_back({date, now, std::make_shared<const Known>(std::move(digests))});
}

}  // namespace FeeStateLedgers
