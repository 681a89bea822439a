#pragma once
#include "support/DbFixture.h"
#include "support/FakePickers.h"

/// A fresh database with two sites ("서울현장", "부산현장"), two firms ("대한건설", "민국산업") and two
/// goods, and the logged-in user 2 ("관리자") of business place 1: what the movement and bill windows are
/// tried on.
class SitesAndGoodsTest : public DbFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The pickers' answers for the records above: "서울", "부산", "대한", "민국", "철근" and "굴삭".
    void answerRecords(FakePickers& pickers) const;

    qint64 seoul = 0, busan = 0, daehan = 0, minguk = 0;
    /// Ordinary goods "철근" (standard "D13", 1,000 a day, 30,000 a month, per month).
    qint64 rebar = 0;
    /// A unit of unique equipment "굴삭기" (50,000 a day, per day).
    qint64 digger = 0;
};
