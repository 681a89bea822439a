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
    /// The state packed by pack(), its spans given the goods' code and class; nullopt for bytes that are
    /// not a state of this form (made by another build, or damaged).
    static std::optional<FeeState> unpack(QByteArrayView bytes, qint64 prodCode, const QString& className);
};

/// The states of one goods item at each of the dates (ascending), counted from its movements in the
/// ledger. Throws AppError when the read fails.
std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates);
