#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "calc/rules/FeeStateDigest.h"
#include "db/modMDB_Func.h"

/// What this process knows of the goods' ledgers before the kept fee states' dates: the digest of each
/// goods' moves before a date (calc/rules/FeeStateDigest.h) that a fee run read from the ledger or counted
/// while keeping states, with the commit mark (DBCommitMarkNow) at which it held. While the mark stands,
/// nothing was committed to the file by anyone (another PC, another tool, the program's own save), so the
/// ledger is what it was and so are its digests: a run that starts at that mark checks the kept states'
/// tags against them instead of reading every move before the date again. A digest per goods (16 bytes
/// and its code) of a few dates at most; only on the program's thread.
namespace FeeStateLedgers {

/// The digests of the goods' ledgers before one date, by goods code.
class Known {
public:
    explicit Known(std::vector<std::pair<qint64, FeeDigest>> byCode);
    /// The digest of goods `code`'s ledger, nullopt when it is not known.
    std::optional<FeeDigest> of(qint64 code) const;
    size_t size() const { return m_byCode.size(); }
    /// Ascending by code, one each.
    const std::vector<std::pair<qint64, FeeDigest>>& byCode() const { return m_byCode; }

private:
    std::vector<std::pair<qint64, FeeDigest>> m_byCode;
};

/// The dates whose digests are remembered at once: those of the states kept (three dates) at most.
constexpr size_t kDates = 3;

/// The digests remembered of `date` when they were remembered at `now`, the mark as the file stands; null
/// otherwise (nothing remembered, or something was committed since). A mark never comes back once the file
/// has moved on from it (a commit, the connection opened anew), so whatever was remembered at another mark
/// is let go here: it could never be given again.
std::shared_ptr<const Known> at(const QString& date, const DBCommitMark& now);

/// Remembers digests of goods' ledgers before `date` that hold at `now`, the mark as the file stands:
/// added to those remembered of the date at the same mark (replacing a goods' own). Whatever was
/// remembered at another mark is let go, as by `at`. The date remembered or asked for least recently goes
/// when more than kDates would be remembered.
void remember(const QString& date, const DBCommitMark& now, std::vector<std::pair<qint64, FeeDigest>> digests);

}  // namespace FeeStateLedgers
