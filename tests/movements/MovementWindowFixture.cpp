#include "MovementWindowFixture.h"

#include "movements/windows/FrmProdMove_Sub.h"
#include "support/TypeText.h"

FakeLookups::FakeLookups()
{
    MovementDialogs::registerEntryLookups(
        {[this](QWidget& entry, const QString& text) {
             calls << QStringLiteral("site:") + text;
             answer(entry, "FrmSite_Search", sites, text);
         },
         [this](QWidget& entry, const QString& text, qint64 site) {
             calls << QStringLiteral("client:%1@%2").arg(text).arg(site);
             answer(entry, "FrmClient_Search", clients, text);
         },
         [this](QWidget& entry, const QString& text, const MovementDialogs::GoodsLookupPlaces& p) {
             calls << QStringLiteral("goods:%1@%2,%3,%4,%5")
                          .arg(text)
                          .arg(p.inSite)
                          .arg(p.inClient)
                          .arg(p.outSite)
                          .arg(p.outClient);
             answer(entry, "FrmProduct_Search", goods, text);
         }});
}

FakeLookups::~FakeLookups()
{
    MovementDialogs::registerEntryLookups({});
}

void FakeLookups::answer(QWidget& entry, const char* picker, const QMap<QString, Answer>& answers, const QString& text)
{
    if (!answers.contains(text))
        return;
    QWidget window;
    window.setObjectName(QString::fromLatin1(picker));
    const Answer& a = answers.value(text);
    dynamic_cast<InputDataTarget&>(entry).InputData(&window, a.code, a.name, a.stand);
}

void MovementWindowTest::SetUp()
{
    DbFixture::SetUp();
    g_sAppTitle = QStringLiteral("장비자재관리");
    g_nOfficeCode = 1;
    g_nUserCode = 2;
    g_sUserName = QStringLiteral("관리자");
    seoul = SiteBuilder().name(QStringLiteral("서울현장")).insert();
    busan = SiteBuilder().name(QStringLiteral("부산현장")).insert();
    daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
    minguk = ClientBuilder().name(QStringLiteral("민국산업")).insert();
    rebar = ProductBuilder().name(QStringLiteral("철근")).ordinary().fees(1000, 30000, QStringLiteral("월당")).insert();
    exec(QStringLiteral("UPDATE product SET prod_stand = 'D13' WHERE prod_code = ?"), {rebar});
    digger = ProductBuilder().name(QStringLiteral("굴삭기")).fees(50000, 1500000, QStringLiteral("일당")).insert();
    lookups = std::make_unique<FakeLookups>();
    lookups->sites = {{QStringLiteral("서울"), {seoul, QStringLiteral("서울현장"), {}}},
                      {QStringLiteral("부산"), {busan, QStringLiteral("부산현장"), {}}}};
    lookups->clients = {{QStringLiteral("대한"), {daehan, QStringLiteral("대한건설"), {}}},
                        {QStringLiteral("민국"), {minguk, QStringLiteral("민국산업"), {}}}};
    lookups->goods = {{QStringLiteral("철근"), {rebar, QStringLiteral("철근"), QStringLiteral("D13")}},
                      {QStringLiteral("굴삭"), {digger, QStringLiteral("굴삭기"), QString()}}};
}

void MovementWindowTest::TearDown()
{
    lookups.reset();
    AppState::reset();
    DbFixture::TearDown();
}

void Press(QWidget& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
    // The boxes move the focus on by a posted Tab key: let it arrive.
    QCoreApplication::processEvents();
}

void TypeInto(QWidget* widget, const QString& text)
{
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QWidget* focus = widget->window()->focusWidget();
    ASSERT_TRUE(focus && (focus == widget || widget->isAncestorOf(focus))) << "the box did not take the focus";
    TypeText(focus, text);
}

void Activate(QWidget& window)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
}
