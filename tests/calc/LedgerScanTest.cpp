// The pass over the ledger splits the ledger's keys into pieces that threads read side by side: every key
// of the range falls in exactly one piece, the pieces in order and of sizes that differ by one at most,
// for any keys the engine allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "calc/rules/LedgerScan.h"

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

struct KeyRange {
    const char* name;
    qint64 first;
    qint64 last;
    int pieces;
};

TEST(LedgerScanTest, ThePiecesTakeEveryKeyOnce)
{
    const KeyRange cases[] = {
        {"small keys", 2, 100, 8},
        {"a last key of 2^62, two connections", 2, qint64(1) << 62, 8},
        {"a last key of 2^62, eight connections", 2, qint64(1) << 62, 32},
        {"the largest key", 2, kMax, 32},
        {"keys below zero", -1000, -3, 12},
        {"across zero", -7, 7, 4},
        {"from far below zero to far above", -(qint64(1) << 62), qint64(1) << 62, 12},
        {"every key", kMin, kMax, 32},
        {"every key in one piece", kMin, kMax, 1},
        {"the smallest keys", kMin, kMin + 2, 4},
        {"from the smallest to zero", kMin, 0, 7},
        {"the largest keys", kMax - 3, kMax, 3},
        {"one key", 42, 42, 8},
        {"one key, one piece", kMax, kMax, 1},
        {"more pieces than keys", 5, 7, 32},
        {"as many pieces as keys", 5, 12, 8},
    };
    for (const KeyRange& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes less one, without sign: the whole range's 2^64 keys have no size of 64 bits.
        const quint64 beyondFirst = quint64(c.last) - quint64(c.first);
        const quint64 expectedPieces = std::min<quint64>(quint64(c.pieces), beyondFirst + 1 == 0 ? ~quint64(0) : beyondFirst + 1);
        quint64 next = quint64(c.first);
        bool lastReached = false;
        quint64 pieces = 0;
        quint64 smallest = ~quint64(0);
        quint64 largest = 0;
        for (int piece = 0; piece < c.pieces; ++piece) {
            const auto keys = LedgerScan::keysOfPiece(c.first, c.last, piece, c.pieces);
            if (!keys)
                continue;
            SCOPED_TRACE(piece);
            ASSERT_FALSE(lastReached) << "a piece after the one with the last key";
            ASSERT_EQ(qint64(next), keys->first) << "each piece begins where the one before it ended";
            ASSERT_LE(keys->first, keys->second);
            const quint64 size = quint64(keys->second) - quint64(keys->first);
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            ++pieces;
            lastReached = keys->second == c.last;
            next = quint64(keys->second) + 1;
        }
        EXPECT_TRUE(lastReached);
        EXPECT_EQ(expectedPieces, pieces);
        EXPECT_LE(largest - smallest, 1u);
    }
}

TEST(LedgerScanTest, AnEmptyRangeOrAPieceOutsideTheSplitHasNoKeys)
{
    EXPECT_FALSE(LedgerScan::keysOfPiece(0, -1, 0, 4)) << "a ledger without movements";
    EXPECT_FALSE(LedgerScan::keysOfPiece(kMax, kMin, 0, 1));
    EXPECT_FALSE(LedgerScan::keysOfPiece(2, 100, 4, 4));
    EXPECT_FALSE(LedgerScan::keysOfPiece(2, 100, -1, 4));
    EXPECT_FALSE(LedgerScan::keysOfPiece(2, 100, 0, 0));
}

}  // namespace
