#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>
#include <optional>

#include "calc/repo/FeeMoveRepo.h"

/// The digests that tie a kept fee state (calc/rules/FeeState.h) to the ledger it was counted from.
///
/// A move's digest is a keyed hash of 128 bits (SipHash-2-4) over every field of it that the span builder
/// reads, as the fee runs read them (FeeMove): key, kind, both places, both counts, fee basis,
/// prices, date and fee end. The digest of a goods' ledger before a date is the sum, 64 bits a half, of
/// the digests of its stock-ins, voucher items and stock-outs dated before it: the same whatever order
/// the moves are read in (a pass over the ledger split among threads, the goods index, the order of the
/// spans), and a sum of one more or one less move as the ledger grows by a year. A change to any field of
/// any of those moves, a move more or one left out, changes it but by a chance of about 2^-128.
///
/// A state's tag is the keyed hash of the goods' code, the state's date, the digest of the goods' ledger
/// before that date and the state's packed bytes: kept with the state, it tells whether the state is the
/// one this build counted from the ledger as it stands. The key is the program's own; the tag guards
/// against a state or a ledger changed behind the program's back (another tool, a damaged file, an earlier
/// build), not against someone who reads the program to forge one.
struct FeeDigest {
    quint64 low = 0;
    quint64 high = 0;

    bool operator==(const FeeDigest&) const = default;
    FeeDigest& operator+=(const FeeDigest& other)
    {
        low += other.low;
        high += other.high;
        return *this;
    }

    static constexpr qsizetype kBytes = 16;
    /// Its 16 bytes (low half first, each least significant byte first).
    QByteArray bytes() const;
    /// The digest of 16 bytes; nullopt for any other size.
    static std::optional<FeeDigest> fromBytes(QByteArrayView bytes);
};

/// The digest of one move.
FeeDigest MoveDigest(const FeeMove& move);

/// The tag of a state of goods `prodCode` at `date` (UTF-8), packed as `bytes`, counted from a ledger whose
/// moves of the goods before the date have the digest `ledger`.
FeeDigest StateTag(qint64 prodCode, QByteArrayView date, const FeeDigest& ledger, QByteArrayView bytes);

/// SipHash-2-4 of the bytes of `pieces` one after the other under the 16-byte key, with 64 or 128 bits
/// of output (`wide`; the 64 are `low`), as its authors define it: the first eight bytes of its output
/// are `low`, least significant first.
FeeDigest SipHash(const quint8 (&key)[16], std::initializer_list<QByteArrayView> pieces, bool wide);
