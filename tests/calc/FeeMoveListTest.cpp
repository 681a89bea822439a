// The fee runs' list of moves: what repeats is kept once, yet every move comes back as it was added, and
// the list orders its moves as the spans are built.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <vector>

#include "calc/repo/FeeMoveRepo.h"

namespace {

/// Every field of a move, numbers bit for bit and texts byte for byte.
QString Fields(const FeeMove& m)
{
    const auto bits = [](double value) {
        quint64 b = 0;
        std::memcpy(&b, &value, sizeof b);
        return QString::number(b, 16);
    };
    return QStringLiteral("%1 %2 %3 %4/%5 %6/%7 %8 %9 %10 %11 %12 [%13] [%14]")
        .arg(m.pmove_code)
        .arg(m.prod_code)
        .arg(m.kind)
        .arg(m.out_site)
        .arg(m.out_client)
        .arg(m.in_site)
        .arg(m.in_client)
        .arg(bits(m.out), bits(m.in), QString::fromLatin1(m.priceMd.toByteArray().toHex()), bits(m.month), bits(m.day),
             QString::fromLatin1(m.dateIn.toByteArray().toHex()))
        .arg(QString::fromLatin1(m.dateEnd.toByteArray().toHex()));
}

// Moves of goods that come in no order of their codes, on the empty date and on dates whose order by bytes
// is not that of their characters, of every kind on one date, with terms and places that repeat and terms
// that differ only in the sign of a zero (-0 is kept apart from 0: a kept state's digest tells them apart):
// each comes back with every field as it was added, in the order of the spans (goods by code, date byte
// by byte, stock-ins before voucher items before stock-outs, key), and each goods' moves are found by its
// code; a goods without moves has none.
TEST(FeeMoveListTest, GivesEveryMoveBackAsAddedInTheOrderOfTheSpans)
{
    const QByteArray monthly("월당");
    const QByteArray daily("일당");
    const QByteArray none;
    const QByteArray jan("2010-01-05");
    const QByteArray feb("2010-02-01");
    // U+FF21 before U+1F600 by their bytes, after it by their UTF-16 units.
    const QByteArray fullwidth("2010-03-01\xEF\xBC\xA1");
    const QByteArray emoji("2010-03-01\xF0\x9F\x98\x80");
    const QByteArray end("2011-03-31");
    const qint64 big = qint64(1) << 40;
    using K = FeeMove::Kind;
    const std::vector<FeeMove> added{
        {9, 30, K::StockOut, 101, 7, 1, 1, 2, 0, monthly, 45000, 0, feb, none},
        {4, 30, K::StockIn, 1, 1, 101, 7, 0, 5, monthly, 45000, 0, feb, none},
        {7, 30, K::VoucherItem, 101, 7, 102, 8, 1.5, 1.5, monthly, -0.0, 0, feb, end},
        {3, 30, K::StockIn, 1, 1, 101, 7, 0, 2, monthly, 0.0, 0, jan, end},
        {12, big, K::StockIn, 1, 1, 2, 2, 0, -0.0, daily, 0, 1200.25, none, none},
        {11, 5, K::StockOut, 2, 7, 1, 1, 3, 0, monthly, 45000, 0, emoji, none},
        {13, 5, K::StockOut, 2, 7, 1, 1, 1, 0, monthly, 45000, 0, fullwidth, none},
        {2, 5, K::StockIn, 1, 1, 2, 7, 0, 3, monthly, 45000, 0, feb, none},
        {20, 30, K::StockIn, 1, 1, 101, 7, 0, 1, daily, 0, 1500, jan, end},
        {1, big, K::VoucherItem, 2, 2, 101, 7, 1, 1, daily, 0, 1200.25, jan, none},
    };
    FeeMoveList list;
    for (const FeeMove& m : added)
        list.add(m);
    list.sortForSpans();

    std::vector<FeeMove> expected = added;
    std::sort(expected.begin(), expected.end(), [](const FeeMove& a, const FeeMove& b) {
        if (a.prod_code != b.prod_code)
            return a.prod_code < b.prod_code;
        if (a.dateIn != b.dateIn)
            return a.dateIn < b.dateIn;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.pmove_code < b.pmove_code;
    });
    ASSERT_EQ(expected.size(), list.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Fields(expected[i]), Fields(list.at(i))) << "move " << i;
        EXPECT_EQ(expected[i].dateIn, list.dateIn(i)) << "move " << i;
    }
    EXPECT_EQ((std::vector<qint64>{5, 30, big}), list.goodsCodes());
    for (const qint64 code : {qint64(5), qint64(30), big}) {
        SCOPED_TRACE(code);
        const auto [first, last] = list.ofGoods(code);
        const auto firstExpected = std::find_if(expected.begin(), expected.end(), [code](const FeeMove& m) {
            return m.prod_code == code;
        });
        EXPECT_EQ(size_t(firstExpected - expected.begin()), first);
        EXPECT_EQ(size_t(std::count_if(expected.begin(), expected.end(), [code](const FeeMove& m) { return m.prod_code == code; })),
                  last - first);
    }
    const auto [first, last] = list.ofGoods(6);
    EXPECT_EQ(first, last);
}

}  // namespace
