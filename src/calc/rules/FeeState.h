#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "calc/rules/EquipmentFees.h"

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
    /// The state packed by pack() and kept at `date`, its spans given the goods' code and class. A kept
    /// state is only a short cut, and the file is shared: nullopt for bytes that do not read back whole
    /// and sane, so that the caller counts the state from the ledger instead. That is bytes of another
    /// form (made by another build) or damaged (cut short, bytes left over, a count larger than the bytes
    /// can hold, a text that is no UTF-8), and a state no pass over the ledger makes: a number that is
    /// not finite or whose size reaches 2^53, a negative quantity, a span that is closed, that stands
    /// where no fee is earned, that belongs to movement 1 or none, that starts on or after `date` or on a
    /// text that is no date ("" is the ledger's empty date), or whose fee end is no date; open spans
    /// without a movement before the date. Never allocates more than the bytes' size in spans.
    static std::optional<FeeState> unpack(QByteArrayView bytes, qint64 prodCode, const QString& className, const QString& date);
};

/// The states of one goods item at each of the dates (ascending), counted from its movements in the
/// ledger. Throws AppError when the read fails.
std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates);
