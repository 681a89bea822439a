/*
 * Installs fake pickers for the entry dialogs while a test runs. They are set up after the base
 * fixture, whose records they answer with, and removed before it.
 */
#include "MovementWindowFixture.h"

#include "movements/windows/FrmProdMove_Sub.h"

FakeLookups::FakeLookups()
{
    MovementDialogs::registerEntryLookups(
        {[this](QWidget& entry, const QString& text) { pickSite(entry, text); },
         [this](QWidget& entry, const QString& text, qint64 site) { pickClient(entry, text, site); },
         [this](QWidget& entry, const QString& text, const MovementDialogs::GoodsLookupPlaces& p) {
             pickGoods(entry, text, p);
         }});
}

FakeLookups::~FakeLookups()
{
    // The registered functions hold this object's pointer, so they must go with it.
    MovementDialogs::registerEntryLookups({});
}

void MovementWindowTest::SetUp()
{
    SitesAndGoodsTest::SetUp();
    lookups = std::make_unique<FakeLookups>();
    answerRecords(*lookups);
}

void MovementWindowTest::TearDown()
{
    lookups.reset();
    SitesAndGoodsTest::TearDown();
}
