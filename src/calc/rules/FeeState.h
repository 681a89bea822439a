#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "calc/rules/EquipmentFees.h"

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

/// A kept state is believed only within what its goods can have open at its date: each open span was
/// opened by a stock-in or voucher item of its own before the date. Every state, small or large, is
/// checked against the movements its spans name (ReadKeptStates). The bytes of a state of up to
/// kFewStateBytes are read with those of its neighbours; a larger one only when its size is within
/// kMostSpanBytes (besides kStateHeadBytes) for each such movement of its goods, and then with their count
/// as the most spans it may hold; beyond that it is not read from the file at all.
constexpr qint64 kFewStateBytes = qint64(16) << 10;
constexpr qint64 kMostSpanBytes = 256;
constexpr qint64 kStateHeadBytes = 32;

/// How far ReadKeptStates believes a kept state.
enum class KeptStateTrust {
    /// As far as the ledger bears it out (the fee runs).
    BorneOut,
    /// Within its size bound only (the maintenance check, which compares each state with a recount).
    WithinSize,
};

/// The kept states of the goods from `firstCode` to `lastCode` at the dates (every date when none are
/// given), read on the connection given (the program's own when null) within those bounds, handed on by
/// code and date: each goods' code, the state's date, its bytes and the most spans it may hold (for
/// unpack). The bytes come empty, which reads as none, for a state beyond its bound and, BorneOut, for
/// one that does not unpack and one the ledger does not bear out: each of its spans must be one that a
/// stock-in or voucher item of its goods opened before the date (the movement of the span's key, of the
/// span's date and place), holding no more than that movement brought. So no state is believed with more
/// spans than its goods can have open, nor a span with more than its movement brought. The movements are
/// read from the goods index, those of many states in one walk; the fee terms of the spans, which it does
/// not hold, are not compared (the maintenance check compares them). Throws AppError when a read fails.
void ReadKeptStates(DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates,
                    const std::function<void(qint64 code, const QString& date, QByteArrayView bytes, quint64 mostSpans)>& each,
                    KeptStateTrust trust = KeptStateTrust::BorneOut);

/// The states of one goods item at each of the dates (ascending), counted from its movements in the
/// ledger. Throws AppError when the read fails.
std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates);
