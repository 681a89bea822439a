// The digests that tie a kept fee state to its ledger: the keyed hash gives its authors' answers however
// its input comes in pieces, every field of a move the span builder reads changes the move's digest
// (texts apart from their neighbours), and a state's tag changes with its goods, its date, its ledger's
// digest and every byte of the state.
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <limits>
#include <vector>

#include "calc/rules/FeeStateDigest.h"

namespace {

constexpr quint8 kReferenceKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

/// The reference message of `length` bytes: 0, 1, 2, ...
QByteArray referenceMessage(int length)
{
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(char(i));
    return bytes;
}

// SipHash-2-4 gives the answers its authors publish for their key and messages, of 64 and 128 bits,
// whether the message comes whole or cut into pieces anywhere.
TEST(FeeStateDigestTest, TheKeyedHashGivesItsAuthorsAnswersHoweverItsInputIsCut)
{
    const struct {
        int length;
        bool wide;
        FeeDigest expected;
    } vectors[] = {
        {0, false, {0x726fdb47dd0e0e31ull, 0}},
        {15, false, {0xa129ca6149be45e5ull, 0}},
        {63, false, {0x958a324ceb064572ull, 0}},
        // a3 81 7f 04 ba 25 a8 e6 | 6d f6 72 14 c7 55 02 93
        {0, true, {0xe6a825ba047f81a3ull, 0x930255c71472f66dull}},
        // da 87 c1 d8 6b 99 af 44 | 34 76 59 11 9b 22 fc 45
        {1, true, {0x44af996bd8c187daull, 0x45fc229b11597634ull}},
        // 81 77 22 8d a4 a4 5d c7 | fc a3 8b de f6 0a ff e4
        {2, true, {0xc75da4a48d227781ull, 0xe4ff0af6de8ba3fcull}},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.length);
        SCOPED_TRACE(v.wide);
        const QByteArray message = referenceMessage(v.length);
        EXPECT_EQ(v.expected, SipHash(kReferenceKey, {message}, v.wide));
        for (int cut = 0; cut <= v.length; ++cut) {
            for (int second = cut; second <= v.length; second += 3) {
                const QByteArrayView all(message);
                EXPECT_EQ(v.expected,
                          SipHash(kReferenceKey, {all.first(cut), all.sliced(cut, second - cut), all.sliced(second)}, v.wide))
                    << cut << " " << second;
            }
        }
    }
}

// A move's digest changes with every field the span builder reads of it; a text's bytes do not pass to
// its neighbour unseen, and a number's -0 is not its 0.
TEST(FeeStateDigestTest, EveryFieldOfAMoveChangesItsDigest)
{
    const QByteArray monthly("월당");
    const QByteArray dateIn("2009-05-10");
    const QByteArray dateEnd("2011-02-10");
    const FeeMove move{17, 5, 1, 10, 20, 11, 21, 3, 0, monthly, 30000.5, 0, dateIn, dateEnd};
    const QByteArray daily("일당");
    const QByteArray otherDate("2009-05-11");
    const QByteArray monthlyAndDate = monthly + dateIn.first(4);
    const QByteArray restOfDate = dateIn.sliced(4);
    const struct {
        const char* name;
        std::function<void(FeeMove&)> change;
    } changes[] = {
        {"key", [](FeeMove& m) { m.pmove_code = 18; }},
        {"kind", [](FeeMove& m) { m.kind = 0; }},
        {"site left", [](FeeMove& m) { m.out_site = 12; }},
        {"firm left", [](FeeMove& m) { m.out_client = 22; }},
        {"site reached", [](FeeMove& m) { m.in_site = 12; }},
        {"firm reached", [](FeeMove& m) { m.in_client = 22; }},
        {"counts left", [](FeeMove& m) { m.out = 3000; }},
        {"counts reached", [](FeeMove& m) { m.in = 3; }},
        {"counts reached of -0", [](FeeMove& m) { m.in = -0.0; }},
        {"fee basis", [&daily](FeeMove& m) { m.priceMd = daily; }},
        {"price a month", [](FeeMove& m) { m.month = 30000500; }},
        {"price a day", [](FeeMove& m) { m.day = 1; }},
        {"date", [&otherDate](FeeMove& m) { m.dateIn = otherDate; }},
        {"fee end", [](FeeMove& m) { m.dateEnd = QByteArrayView(); }},
        {"bytes of the date taken by the basis",
         [&monthlyAndDate, &restOfDate](FeeMove& m) {
             m.priceMd = monthlyAndDate;
             m.dateIn = restOfDate;
         }},
    };
    const FeeDigest digest = MoveDigest(move);
    EXPECT_EQ(digest, MoveDigest(move));
    std::vector<FeeDigest> seen{digest};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        FeeMove changed = move;
        c.change(changed);
        const FeeDigest other = MoveDigest(changed);
        for (const FeeDigest& before : seen) {
            EXPECT_NE(before.low, other.low);
            EXPECT_NE(before.high, other.high);
        }
        seen.push_back(other);
    }
}

// A state's tag changes with its goods, its date, the digest of its ledger (either half, and by a move
// more) and any byte of the state.
TEST(FeeStateDigestTest, AStatesTagChangesWithItsGoodsDateLedgerAndBytes)
{
    const QByteArray date("2010-01-01");
    const QByteArray bytes = QByteArray::fromHex("0101020a32303039");
    const FeeDigest ledger{0x0123456789abcdefull, 0xfedcba9876543210ull};
    const FeeDigest tag = StateTag(2, date, ledger, bytes);
    EXPECT_EQ(tag, StateTag(2, date, ledger, bytes));
    FeeDigest oneMoveMore = ledger;
    oneMoveMore += MoveDigest({});
    std::vector<FeeDigest> others{
        StateTag(3, date, ledger, bytes),
        StateTag(2, "2011-01-01", ledger, bytes),
        StateTag(2, date, {ledger.low + 1, ledger.high}, bytes),
        StateTag(2, date, {ledger.low, ledger.high + 1}, bytes),
        StateTag(2, date, oneMoveMore, bytes),
        StateTag(2, date, ledger, bytes + '\0'),
        StateTag(2, date, ledger, bytes.first(bytes.size() - 1)),
    };
    for (int i = 0; i < bytes.size(); ++i) {
        QByteArray changed = bytes;
        changed[i] = char(changed[i] ^ 0x01);
        others.push_back(StateTag(2, date, ledger, changed));
    }
    for (size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(tag, others[i]);
    }
    // Written and read back as the 16 bytes kept with the state; nothing else reads as a tag.
    EXPECT_EQ(tag, FeeDigest::fromBytes(tag.bytes()));
    EXPECT_EQ(FeeDigest::kBytes, tag.bytes().size());
    EXPECT_FALSE(FeeDigest::fromBytes(tag.bytes().first(15)).has_value());
    EXPECT_FALSE(FeeDigest::fromBytes(QByteArray()).has_value());
}

}  // namespace
