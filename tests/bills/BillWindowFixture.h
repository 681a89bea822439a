#pragma once
#include <QMap>
#include <QStringList>
#include <QWidget>

#include "bills/windows/BillLookups.h"
#include "shell/WindowCalls.h"
#include "support/FakeCaller.h"
#include "support/FakePickers.h"
#include "support/SitesAndGoodsFixture.h"
#include "support/UserInput.h"

/// The pickers of the bill windows over fixed answers (FakePickers).
class FakeBillLookups : public FakePickers {
public:
    FakeBillLookups();
    ~FakeBillLookups();
};

/// A fresh database with two sites, two clients and goods, the logged-in user 2 of business place 1
/// (SitesAndGoodsTest), the depot pairing (2, 7), the clock at 2024-03-05 10:00 and the fake pickers.
class BillTest : public SitesAndGoodsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A "전표" item of a bill, from (seoul, daehan) to (busan, minguk) unless the row says otherwise.
    qint64 item(qint64 billKey, qint64 prodCode, double outCount = 1);
    /// Rows of product_move of a bill, and of its log.
    int itemCount(qint64 billKey);
    int logCount(qint64 pmoveCode);

    std::unique_ptr<FakeBillLookups> lookups;
};
