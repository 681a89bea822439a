#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/EquipmentFees.h"
#include "calc/rules/FeeStateDigest.h"

class DBReadConnection;

/// The fee state of one goods item at the start of a date: the spans it has open there, in the order
/// the span builder keeps them (calc/rules/EquipmentFees.h), after every movement of it dated before
/// that date (byte order of the date texts, an empty date first). From it and the movements from that
/// date on, the builder gives every span that is open at the date or opened later exactly as a pass
/// over the whole ledger gives it; spans closed before the date earn nothing from it on.
///
/// Packed into bytes to be kept in the database (calc/repo/FeeStateRepo.h): every number, code and text
/// of a span comes back as it was, bit for bit. The class of the goods is not packed; it is the goods'
/// own when the state is read.
struct FeeState {
    std::vector<FeeSpan> openSpans;
    /// The goods had a movement before the date (which every fee run up to a later date took).
    bool movedBefore = false;

    QByteArray pack() const;
    /// No bound on the spans of a state but its bytes.
    static constexpr quint64 kAnySpans = ~quint64(0);

    /// The state packed by pack() and kept at `date`, its spans given the goods' code and class. A kept
    /// state is only a short cut, and the file is shared: nullopt for bytes that do not read back whole
    /// and sane, so that the caller counts the state from the ledger instead. That is bytes of another
    /// form (made by another build) or damaged (cut short, bytes left over, a count larger than the bytes
    /// can hold, a text that is no UTF-8), and a state no pass over the ledger makes: more spans than
    /// `mostSpans` (what its goods can have open, ReadKeptStates), a number that is not finite or whose
    /// size reaches 2^53, a negative quantity, a span that is closed, that stands where no fee is
    /// earned, that belongs to the built-in movement 1, that starts on or after `date` or on a text that is
    /// no date ("" is the ledger's empty date), or whose fee end is no date; spans out of the order they
    /// were opened in (a start before the one of the span before it), two spans of one movement; open
    /// spans without a movement before the date. Never allocates more than the bytes' size in spans, nor
    /// for more than `mostSpans`.
    static std::optional<FeeState> unpack(QByteArrayView bytes, qint64 prodCode, const QString& className, const QString& date,
                                          quint64 mostSpans = kAnySpans);
};

/// A kept state is read from the file only within what its goods can have open at its date: the bytes of
/// a state of up to kFewStateBytes are read with those of its neighbours; a larger one only when its size
/// is within kMostSpanBytes (besides kStateHeadBytes) for each stock-in and voucher item of its goods
/// before the date, and then with their count as the most spans it may hold; beyond that it is not read
/// from the file at all.
constexpr qint64 kFewStateBytes = qint64(16) << 10;
constexpr qint64 kMostSpanBytes = 256;
constexpr qint64 kStateHeadBytes = 32;

/// How far ReadKeptStates believes a kept state.
enum class KeptStateTrust {
    /// Only when its tag is the one this build gives it from the ledger as it stands (the fee runs).
    Tagged,
    /// As kept, within its size bound (the maintenance check, which compares each state with a recount).
    WithinSize,
};

/// A kept state as ReadKeptStates hands it on (its views valid during the call only).
struct KeptFeeState {
    qint64 code = 0;
    QString date;
    /// Empty for a state beyond its bound and, Tagged, for one whose tag fails.
    QByteArrayView bytes;
    /// The most spans it may hold (for unpack).
    quint64 mostSpans = FeeState::kAnySpans;
    /// Its tag as kept (WithinSize), empty when it has none.
    QByteArrayView tag;
    /// Tagged, of a state believed: the digest of its goods' ledger before its date, from which a run
    /// that goes on from the state digests the ledger before a later date.
    FeeDigest ledger;
};

/// The digest of the ledger of goods `code` before `date`, when a pass over the ledger made it or it is
/// known otherwise (calc/rules/FeeStateLedgers.h).
using LedgerDigestOf = std::function<std::optional<FeeDigest>(qint64 code, const QString& date)>;

/// What ReadKeptStates does with a tagged state whose ledger digest `known` does not give.
enum class UnknownLedger {
    /// It is not believed (the digests of a pass over the ledger are all there are).
    Distrusted,
    /// Its goods' moves before its date are read for it.
    Read,
};

/// The kept states of the goods from `firstCode` to `lastCode` at the dates (every date when none are
/// given), read on the connection given (the program's own when null) within their size bounds, handed
/// on by code and date. Tagged, a state is handed on with its bytes only when its tag is StateTag of its
/// goods, date and bytes and of the digest of the goods' stock-ins, voucher items and stock-outs before
/// its date as the ledger holds them now: `known` gives that digest where a pass over the ledger made it
/// or it is known to hold; a state whose digest it lacks is not believed (`unknown` Distrusted) or its
/// goods' movements are read here (Read, and every state's without `known`), of all such states' goods
/// in one walk over the goods index. So a state is believed only while it is the one this build
/// counts from the ledger as it stands: not one planted or damaged, one of an earlier build (no tag), nor
/// one whose ledger another tool changed behind the triggers' back. Throws AppError when a read fails.
void ReadKeptStates(DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates,
                    const std::function<void(const KeptFeeState& state)>& each, KeptStateTrust trust = KeptStateTrust::Tagged,
                    const LedgerDigestOf& known = {}, UnknownLedger unknown = UnknownLedger::Distrusted);

/// The states of one goods item at each of the dates (ascending), counted from its movements in the
/// ledger, and when `ledgers` is given the digest of its ledger before each date there. Throws AppError
/// when the read fails.
std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates,
                                     std::vector<FeeDigest>* ledgers = nullptr);

/// The states of one goods item at each of the dates (ascending), counted from the ledger, packed and
/// tagged as a run keeps them. Throws AppError when the read fails.
std::vector<FeeStateRepo::KeptState> CountKeptStates(qint64 prodCode, const std::vector<QString>& dates);
