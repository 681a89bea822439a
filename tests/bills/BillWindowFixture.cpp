/*
 * Prepares each bill test with a fixed clock, seeded rows and pickers that answer from preset
 * entries. SetUp registers the fakes and fills in their answers by typed text, so looking up "칠"
 * can yield client 7. The helpers insert and count rows directly in the database.
 */
#include "BillWindowFixture.h"

#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "support/builders/MovementBuilder.h"

FakeBillLookups::FakeBillLookups()
{
    // The callbacks hold a bare this, so they must not outlive the object.
    BillLookups::registerLookups(
        {[this](QWidget& window, const QString& text) { pickSite(window, text); },
         [this](QWidget& window, const QString& text, qint64 site) { pickClient(window, text, site); },
         [this](QWidget& window, const QString& text, const BillLookups::GoodsPlaces& p) { pickGoods(window, text, p); }});
}

FakeBillLookups::~FakeBillLookups()
{
    // Clears whatever is registered, even lookups put in later, so a test that wants the program's
    // own must destroy this object before registering them.
    BillLookups::registerLookups({});
}

void BillTest::SetUp()
{
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    SitesAndGoodsTest::SetUp();
    // The client that the vouchers pair with the depot (site 2).
    exec(QStringLiteral("INSERT INTO client (client_code, client_name, office_code) VALUES (7, '협력7', 1)"));
    exec(QStringLiteral("UPDATE product SET prod_unit = 'EA', prod_prodcode = 'R-13' WHERE prod_code = ?"), {rebar});
    lookups = std::make_unique<FakeBillLookups>();
    answerRecords(*lookups);
    lookups->sites.insert(QStringLiteral("사업소"), {2, QStringLiteral("중기사업소"), {}});
    lookups->clients.insert(QStringLiteral("칠"), {7, QStringLiteral("협력7"), {}});
}

void BillTest::TearDown()
{
    // Does nothing when a test has already dropped the fakes.
    lookups.reset();
    Clock::reset();
    SitesAndGoodsTest::TearDown();
}

qint64 BillTest::item(qint64 billKey, qint64 prodCode, double outCount)
{
    // Only the first count varies: an outCount of 3 passes 3, 0, 0, 0.
    return MovementBuilder(prodCode)
        .kind(QStringLiteral("전표"))
        .bill(billKey)
        .from(seoul, daehan)
        .to(busan, minguk)
        .counts(outCount, 0, 0, 0)
        .insert();
}

int BillTest::itemCount(qint64 billKey)
{
    return DBGetCount(QStringLiteral("product_move"), QStringLiteral("billm_code = ?"), {billKey});
}

int BillTest::logCount(qint64 pmoveCode)
{
    return DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {pmoveCode});
}
