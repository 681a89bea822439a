// The bill window's item dialog typed into through the real Korean input method (ibus-hangul, 2-set keys
// sent through the X server), with the program's own goods lookup and question boxes.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

#include "BillWindowTestFixture.h"
#include "bills/Register.h"
#include "core/SettingsStore.h"
#include "db/QueryRow.h"
#include "goods/windows/FrmProduct_Search.h"
#include "shell/SearchWindow.h"
#include "grid/SpreadGrid.h"
#include "support/RealInputMethod.h"
#include "support/ScriptedMessageService.h"
#include "support/ShownFloatMessages.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"
#include "ui/FrmFloatMsg.h"
#include "ui/QtMessageService.h"
#include "ui/TypedAheadGuard.h"

namespace {

// Items of a bill typed through the real Korean input method (ibus-hangul, 2-set keys sent through the X
// server), with the program's own goods lookup, which offers to register goods it does not find: every
// syllable is composed in the goods box, each item is stored once with its own goods and count, nothing
// is asked and no goods are registered.
class BillWindowRealImeTest : public BillWindowTest {
protected:
    /// The goods of the three items, in stock, and the program's own lookups.
    void prepareThreeItems()
    {
        for (const QString& name : m_names)
            m_goods << ProductBuilder().name(name).ordinary().fees(100, 3000, QStringLiteral("월당")).insert();
        lookups.reset();
        RegisterBillsWindows();
        m_goodsBefore = DBGetCount(QStringLiteral("product"));
        m_key = billWithItems();
    }
    void TearDown() override
    {
        BillLookups::registerLookups({});
        BillWindowTest::TearDown();
    }

    /// Goods of these names, in stock, and the program's own lookups: the goods' keys in the same order.
    static QList<qint64> goodsNamed(const QStringList& names)
    {
        QList<qint64> goods;
        for (const QString& name : names)
            goods << ProductBuilder().name(name).ordinary().fees(100, 3000, QStringLiteral("월당")).insert();
        RegisterBillsWindows();
        return goods;
    }

    /// Opens the item dialog of the bill with F2 in its window and has type() type the three items into
    /// it (Esc last); each is saved once as typed.
    void expectTheThreeItemsSaved(const std::function<void(QDialog&)>& type, const QString& look)
    {
        testMessages().clear();
        FrmBill_Sub& window = open(UpdateModeEdit, m_key);
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        // The program's own message, for the program's time.
        ShownFloatMessages shown(500);
        bool closed = false;
        RealInputMethod::typeIntoNextDialog(type, closed);
        window.spList().SetFocus();
        Press(window, Qt::Key_F2);
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";

        EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(3, testMessages().floatTexts().count(QStringLiteral("자료가 저장되었습니다.")));
        EXPECT_EQ(m_goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
        const QStringList saved = itemsAfter(m_key, lastBefore, m_names, m_goods);
        EXPECT_EQ((QStringList{QStringLiteral("클램프 10"), QStringLiteral("강관 7"), QStringLiteral("용접기 2")}), saved);
        QCoreApplication::processEvents();
        WindowLook::grab(window, look);
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
    }

    /// The program's own message and question boxes instead of the scripted ones, while it lives.
    struct ProgramBoxes {
        QtMessageService boxes;
        MessageService* const scripted = setMessageService(&boxes);
        ~ProgramBoxes() { setMessageService(scripted); }
    };

    const QStringList m_names{QStringLiteral("클램프"), QStringLiteral("강관"), QStringLiteral("용접기")};
    QList<qint64> m_goods;
    int m_goodsBefore = 0;
    qint64 m_key = 0;
};

// At 150, 50 and 0 ms a key.
TEST_F(BillWindowRealImeTest, ItemsTypedAheadOfTheSavedMessageAreSavedAsTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    prepareThreeItems();
    const QStringList keys = RealInputMethod::keys({"zmffoavm", "Return", "10", "Return", "F2", "rkdrhks", "Return", "7",
                                                    "Return", "F2", "dydwjqrl", "Return", "2", "Return", "F2", "Escape"});
    for (const int delayMs : {150, 50, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<QProcess> typing;
        expectTheThreeItemsSaved(
            [&](QDialog&) {
                typing = RealInputMethod::type(keys, delayMs);
                EXPECT_TRUE(QTest::qWaitFor([&] { return typing->state() == QProcess::NotRunning; }, 30000));
                EXPECT_EQ(0, typing->exitCode()) << "xdotool";
            },
            QStringLiteral("bill-typed-through-the-input-method-%1ms").arg(delayMs));
    }
}

// The same while the program is late: its thread is held as the dialog opens and each time the focus
// enters a box (after the goods lookup, and in the save that F2 runs), while the keys after are typed,
// so that it finds them all waiting when it goes on. The parts end in the middle of the goods name after
// each F2 (ㄱ of 강관, 요 of 용접기): saving and clearing the dialog do not break the syllable the input
// method is composing, so that the goods are found, not offered for registration.
TEST_F(BillWindowRealImeTest, ItemsTypedWhileTheProgramIsHeldAtEachMoveAreSavedAsTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    prepareThreeItems();
    using RealInputMethod::keys;
    const QList<QStringList> parts{keys({"zmffoavm", "Return", "10", "Return", "F2", "r"}),
                                   keys({"kdrhks", "Return", "7", "Return", "F2", "dy"}),
                                   keys({"dwjqrl", "Return", "2", "Return", "F2", "Escape"})};
    for (const int delayMs : {15, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<RealInputMethod::HeldTyping> typing;
        expectTheThreeItemsSaved(
            [&](QDialog& dialog) {
                typing =
                    std::make_unique<RealInputMethod::HeldTyping>(parts, delayMs, RealInputMethod::focusEntersTextBoxOf(dialog));
                typing->start();
            },
            QStringLiteral("bill-typed-while-held-%1ms").arg(delayMs));
        EXPECT_TRUE(typing->done()) << typing->failure().toStdString();
    }
}

/// What a burst of typing left on screen, noted and closed once every key has been typed and taken in:
/// the pickers (by name) and the program's boxes (by text). They run loops of their own, in which the
/// timer that notes them runs.
class LeftOpen {
public:
    explicit LeftOpen(const QProcess& typing) : m_typing(typing)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { noteAndClose(); });
        m_timer.start(5);
    }
    bool waitUntilClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, 60000);
    }

    QStringList pickers;
    QStringList boxes;
    QString failure;
    bool closed = false;

private:
    void noteAndClose()
    {
        if (m_settled || m_typing.state() != QProcess::NotRunning)
            return;
        m_settled = true;
        failure = RealInputMethod::waitUntilTakenIn();
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (!shown->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                boxes << box->text();
                box->reject();
            } else if (auto* picker = qobject_cast<SearchWindow*>(shown)) {
                pickers << picker->objectName();
                picker->reject();
            }
        }
        closed = true;
    }

    const QProcess& m_typing;
    QTimer m_timer;
    bool m_settled = false;
};

/// What typing into the next dialog the program shows left on screen (typeIntoTheNextDialog).
struct WindowsLeft {
    QStringList pickers;
    QStringList boxes;
};

/// The next dialog the program shows (the item window F2 opens) is given the keyboard and the keys that
/// `typeKeys` types; once they are typed and taken in, what they left on screen is noted into `left` and
/// closed, and the dialog is closed.
void typeIntoTheNextDialog(std::function<std::unique_ptr<QProcess>()> typeKeys, WindowsLeft& left)
{
    DialogService::pushDriver([typeKeys = std::move(typeKeys), &left](QDialog& dialog) {
        Activate(dialog);
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(dialog));
        const std::unique_ptr<QProcess> typing = typeKeys();
        LeftOpen open(*typing);
        EXPECT_TRUE(open.waitUntilClosed());
        EXPECT_EQ(QString(), open.failure);
        left.pickers = open.pickers;
        left.boxes = open.boxes;
        dialog.reject();
    });
}

// A goods name that two goods hold (클램프 and 광폭클램프), typed on at an ordinary pace with its quantity,
// the save (F2) and the next item right behind it: the goods picker the lookup opens is a window the
// clerk did not ask for, and takes none of the keys of the burst, not even those typed after it showed.
// The "3" does not move its row (its list has no type-to-find), its Enter does not choose, and nothing of
// the next item reaches another window: nothing is saved, and the picker is left on screen.
TEST_F(BillWindowRealImeTest, ANameTwoGoodsHoldTypedOnAtAnOrdinaryPaceSavesNothingTheClerkDidNotChoose)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("클램프"), QStringLiteral("광폭클램프"), QStringLiteral("강관")};
    lookups.reset();
    const QList<qint64> goods = goodsNamed(names);
    const ProgramBoxes boxes;
    const qint64 key = billWithItems();
    const int goodsBefore = DBGetCount(QStringLiteral("product"));
    const QStringList keys =
        RealInputMethod::keys({"zmffoavm", "Return", "3", "Return", "F2", "rkdrhks", "Return", "5", "Return", "F2"});
    for (const int delayMs : {50, 150}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        WindowsLeft left;
        typeIntoTheNextDialog([&] { return RealInputMethod::type(keys, delayMs); }, left);
        bool pickerClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed);
        window.spList().SetFocus();
        Press(window, Qt::Key_F2);
        DialogService::clearDrivers();
        EXPECT_EQ(QStringList{QStringLiteral("FrmProduct_Search")}, left.pickers) << "the picker was not left on screen";
        EXPECT_EQ(QStringList(), left.boxes);
        EXPECT_EQ(QStringList(), itemsAfter(key, lastBefore, names, goods)) << "saved what the clerk did not choose";
        EXPECT_EQ(goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
        bill.reset();
    }
}

// The same in the voucher's header: a site name that two sites hold (현장), and the client's name and its
// Enter typed on behind it. The site picker chooses nothing and is left on screen; no site is chosen.
TEST_F(BillWindowRealImeTest, ASiteNameTwoSitesHoldTypedOnAtAnOrdinaryPaceChoosesNoSite)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    lookups.reset();
    RegisterBillsWindows();
    const ProgramBoxes boxes;
    const QStringList keys = RealInputMethod::keys({"guswkd", "Return", "eogks", "Return"});
    for (const int delayMs : {50, 150}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        FrmBill_Sub& window = open(UpdateModeNew, 0);
        DUText* site = box(window, Box::OutSite);
        site->setText(QString());
        site->setFocus();
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(window));
        bool pickerClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed);
        const std::unique_ptr<QProcess> typing = RealInputMethod::type(keys, delayMs);
        LeftOpen left(*typing);
        EXPECT_TRUE(left.waitUntilClosed());
        EXPECT_EQ(QString(), left.failure);
        DialogService::clearDrivers();
        EXPECT_EQ(QStringList{QStringLiteral("FrmSite_Search")}, left.pickers) << "the picker was not left on screen";
        EXPECT_EQ(QStringList(), left.boxes);
        EXPECT_EQ(QStringLiteral("1"), site->Tag()) << "a site was chosen: " << site->Text().toStdString();
        EXPECT_FALSE(box(window, Box::OutClient)->isEnabled()) << "the client box opened";
        bill.reset();
    }
}

/// How a clerk types: ms a key, each gap anywhere within spreadPercent of it either way, and a look at the
/// slip of lookMs after the key that opens the window.
struct Pace {
    const char* name;
    int ms;
    int spreadPercent;
    int lookMs;
    /// The seed of the uneven gaps.
    quint32 seed = 20261217;
};

/// A clerk who types on blind, slowly, unevenly, or with a glance at the slip between fields: each gap is
/// longer than the fixed pause of 350 ms a window once took as the clerk's look.
const Pace kBlindPaces[] = {{"400 ms a key", 400, 0, 0},
                            {"1000 ms a key", 1000, 0, 0},
                            {"700 ms a key, each gap within half of it either way", 700, 50, 0},
                            {"150 ms a key, a look of 0.5 s at the slip", 150, 0, 500},
                            {"250 ms a key, a look of 1.5 s at the slip", 250, 0, 1500}};

/// The keys as the clerk types them at the pace: a look after the key at index lookAfter.
QStringList typedAt(const QStringList& keys, const Pace& pace, qsizetype lookAfter)
{
    QStringList sequence = keys;
    if (pace.lookMs > 0)
        sequence.insert(lookAfter + 1, RealInputMethod::pause(pace.lookMs));
    return RealInputMethod::paced(sequence, pace.ms, pace.spreadPercent, pace.seed);
}

/// Counts the beeps of the windows that drop keys, while it lives.
struct Beeps {
    int count = 0;
    Beeps()
    {
        TypedAheadGuard::setBeep([this] { ++count; });
    }
    ~Beeps() { TypedAheadGuard::setBeep({}); }
};

// Items typed on blind in the item dialog at a slow or uneven pace, or with a look at the slip after the key
// that stops the typing: a goods name two goods hold opens the goods picker, an unknown one the question
// whether to register it, a missing quantity the refusal of F2. Whatever the pace, the window that stopped
// the typing takes none of the keys typed on (the first of them types into a window that takes no text:
// the clerk has not looked), beeps once and is left on screen; nothing is saved and no goods are registered.
class BlindTypingRealImeTest : public BillWindowRealImeTest {
protected:
    void expectTheTypingStopped(const QStringList& keys, qsizetype opensAt, const QString& picker, const QString& box,
                                const std::vector<Pace>& paces = {std::begin(kBlindPaces), std::end(kBlindPaces)})
    {
        if (m_blindGoods.isEmpty()) {
            lookups.reset();
            m_blindGoods = goodsNamed(m_blindNames);
            m_blindBill = billWithItems();
        }
        const QStringList& names = m_blindNames;
        const QList<qint64>& goods = m_blindGoods;
        const qint64 key = m_blindBill;
        const ProgramBoxes boxes;
        const int goodsBefore = DBGetCount(QStringLiteral("product"));
        for (const Pace& pace : paces) {
            SCOPED_TRACE(testing::Message() << pace.name << ": " << keys.join(QLatin1Char(' ')).toStdString());
            const Beeps beeps;
            FrmBill_Sub& window = open(UpdateModeEdit, key);
            const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
            WindowsLeft left;
            typeIntoTheNextDialog([&] { return RealInputMethod::type(typedAt(keys, pace, opensAt), 0); }, left);
            bool pickerClosed = false;
            if (!picker.isEmpty())
                RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed);
            window.spList().SetFocus();
            Press(window, Qt::Key_F2);
            DialogService::clearDrivers();
            EXPECT_EQ(picker.isEmpty() ? QStringList() : QStringList{picker}, left.pickers)
                << "the picker was not left on screen";
            ASSERT_EQ(box.isEmpty() ? 0 : 1, left.boxes.size()) << left.boxes.join(QLatin1Char('|')).toStdString();
            if (!box.isEmpty()) {
                EXPECT_TRUE(left.boxes.front().contains(box)) << left.boxes.front().toStdString();
            }
            EXPECT_EQ(QStringList(), itemsAfter(key, lastBefore, names, goods)) << "saved what the clerk did not choose";
            EXPECT_EQ(goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
            EXPECT_EQ(1, beeps.count) << "the window that stopped the typing beeps once";
            if (FrmFloatMsg* message = FrmFloatMsg::current())
                message->accept();
            bill.reset();
        }
    }

private:
    /// The goods of the cases and a bill to type items into, made for the first case of a test.
    const QStringList m_blindNames{QStringLiteral("클램프"), QStringLiteral("광폭클램프"), QStringLiteral("강관"),
                                   QStringLiteral("용접기")};
    QList<qint64> m_blindGoods;
    qint64 m_blindBill = 0;
};

// 클램프 Enter 3 Enter F2 강관 Enter 5 Enter F2, with goods 클램프 and 광폭클램프: the goods picker.
TEST_F(BlindTypingRealImeTest, TheGoodsPickerChoosesNothing)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList keys =
        RealInputMethod::keys({"zmffoavm", "Return", "3", "Return", "F2", "rkdrhks", "Return", "5", "Return", "F2"});
    expectTheTypingStopped(keys, keys.indexOf(QStringLiteral("Return")), QStringLiteral("FrmProduct_Search"), QString());
}

// 무명자재 Enter 3 Enter F2 강관 Enter 5 Enter F2: the question whether to register goods of that name.
TEST_F(BlindTypingRealImeTest, TheQuestionOfUnknownGoodsRegistersNothing)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList keys =
        RealInputMethod::keys({"anaudwkwo", "Return", "3", "Return", "F2", "rkdrhks", "Return", "5", "Return", "F2"});
    expectTheTypingStopped(keys, keys.indexOf(QStringLiteral("Return")), QString(), QStringLiteral("새로 등록하시겠습니까?"));
}

// 용접기 Enter Enter F2 강관 Enter 5 Enter F2: F2 refuses the item without its quantity.
TEST_F(BlindTypingRealImeTest, TheRefusalOfAnItemWithoutQuantitySavesNothing)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList keys =
        RealInputMethod::keys({"dydwjqrl", "Return", "Return", "F2", "rkdrhks", "Return", "5", "Return", "F2"});
    expectTheTypingStopped(keys, keys.indexOf(QStringLiteral("F2")), QString(),
                           QStringLiteral("수량이 정상적으로 입력되지 않았습니다."));
}

/// A clerk who types on blind at an even pace, and two who type unevenly (700 ms a key, each gap within
/// half of it either way), whose gaps now and then pass for a pause by a little.
const Pace kAnswerTypedOnPaces[] = {{"600 ms a key", 600, 0, 0},
                                    {"700 ms a key within half of it, seed 84", 700, 50, 0, 84},
                                    {"700 ms a key within half of it, seed 313", 700, 50, 0, 313}};

// A key that answers, typed on blind right behind the Enter that opened the window, is the first key the
// window gets: the goods picker chooses nothing with it (not its first row, 클램프), the question of
// unknown goods does not answer 예 (and opens no window to register them). Enter, at each pace; the space
// bar, Tab then Enter, and the keypad's Enter at 600 ms a key. The keys typed on after it are dropped as
// well, and the window beeps once and is left on screen.
TEST_F(BlindTypingRealImeTest, AnAnswerTypedOnRightBehindTheEnterThatOpenedTheWindowAnswersNothing)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    using RealInputMethod::keys;
    const std::vector<Pace> all(std::begin(kAnswerTypedOnPaces), std::end(kAnswerTypedOnPaces));
    const std::vector<Pace> even{kAnswerTypedOnPaces[0]};
    const QString picker = QStringLiteral("FrmProduct_Search");
    const QString question = QStringLiteral("새로 등록하시겠습니까?");
    const struct {
        QStringList keys;
        QString picker;
        QString box;
        std::vector<Pace> paces;
    } cases[] = {
        {keys({"zmffoavm", "Return", "Return", "3", "Return", "F2"}), picker, QString(), all},
        {keys({"zmffoavm", "Return", "space", "3", "Return", "F2"}), picker, QString(), even},
        {keys({"zmffoavm", "Return", "Tab", "Return", "3", "Return", "F2"}), picker, QString(), even},
        {keys({"zmffoavm", "Return", "KP_Enter", "3", "Return", "F2"}), picker, QString(), even},
        {keys({"anaudwkwo", "Return", "Return", "3", "Return", "F2"}), QString(), question, all},
        {keys({"anaudwkwo", "Return", "KP_Enter", "3", "Return", "F2"}), QString(), question, even},
    };
    for (const auto& c : cases)
        expectTheTypingStopped(c.keys, c.keys.indexOf(QStringLiteral("Return")), c.picker, c.box, c.paces);
}

// The same in the voucher's header: 강남 Enter 산업 Enter 부산 Enter, with clients 한빛산업 and 민국산업, at
// each blind pace; and 강남 Enter 산업 Enter Enter 부산 Enter, whose second Enter is the first key the picker
// gets. The client picker chooses no client, beeps once and is left on screen.
TEST_F(BillWindowRealImeTest, AClientNameTwoClientsHoldTypedOnBlindChoosesNoClient)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const qint64 gangnam = SiteBuilder().name(QStringLiteral("강남현장")).insert();
    const qint64 hanbit = ClientBuilder().name(QStringLiteral("한빛산업")).insert();
    // The clients the site's client box offers.
    for (const qint64 client : {hanbit, minguk})
        exec(QStringLiteral("INSERT INTO client_site (client_code, site_code) VALUES (?, ?)"), {client, gangnam});
    lookups.reset();
    RegisterBillsWindows();
    const ProgramBoxes boxes;
    std::vector<std::pair<QStringList, Pace>> typings;
    for (const Pace& pace : kBlindPaces)
        typings.emplace_back(RealInputMethod::keys({"rkdska", "Return", "tksdjq", "Return", "qntks", "Return"}), pace);
    for (const Pace& pace : kAnswerTypedOnPaces)
        typings.emplace_back(RealInputMethod::keys({"rkdska", "Return", "tksdjq", "Return", "Return", "qntks", "Return"}), pace);
    for (const auto& [keys, pace] : typings) {
        SCOPED_TRACE(testing::Message() << pace.name << ": " << keys.join(QLatin1Char(' ')).toStdString());
        const Beeps beeps;
        FrmBill_Sub& window = open(UpdateModeNew, 0);
        DUText* site = box(window, Box::OutSite);
        DUText* client = box(window, Box::OutClient);
        site->setText(QString());
        site->setFocus();
        const QString clientBefore = client->Tag();
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(window));
        bool pickerClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed);
        // The client's Enter opens the picker.
        const qsizetype opensAt = keys.indexOf(QStringLiteral("Return"), keys.indexOf(QStringLiteral("Return")) + 1);
        const std::unique_ptr<QProcess> typing = RealInputMethod::type(typedAt(keys, pace, opensAt), 0);
        LeftOpen left(*typing);
        EXPECT_TRUE(left.waitUntilClosed());
        EXPECT_EQ(QString(), left.failure);
        DialogService::clearDrivers();
        EXPECT_EQ(QStringList{QStringLiteral("FrmClient_Search")}, left.pickers) << "the picker was not left on screen";
        EXPECT_EQ(QStringList(), left.boxes);
        EXPECT_EQ(QStringLiteral("강남현장"), site->Text());
        EXPECT_EQ(clientBefore, client->Tag()) << "a client was chosen: " << client->Text().toStdString();
        EXPECT_EQ(1, beeps.count) << "the picker beeps once";
        bill.reset();
    }
}

// A clerk who types a name two goods hold, looks at the picker and answers it is served at once: Down and
// Enter a moment after it showed, whatever the pace of the typing before; Enter alone after a look of a
// second; a click on a row after a key typed on blind. A slow clerk whose first Enter came too soon to show
// a look is served by the Enter he presses again on hearing the beep. The choice is saved with the quantity
// typed once the quantity box has the focus.
TEST_F(BillWindowRealImeTest, AClerkWhoLooksAtThePickerIsServedAtOnce)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("클램프"), QStringLiteral("광폭클램프")};
    lookups.reset();
    const QList<qint64> goods = goodsNamed(names);
    const qint64 key = billWithItems();
    using RealInputMethod::keys;
    using RealInputMethod::pause;
    const struct {
        const char* name;
        int pace;
        /// Typed once the picker is the active window, at the pace.
        QStringList answer;
        /// Then a click on the second row, and Enter 0.3 s later.
        bool clickSecondRow;
        QString saved;
    } cases[] = {
        {"as fast as the keys go, Down and Enter 0.4 s after it showed", 0, QStringList{pause(400)} + keys({"Down", "Return"}),
         false, QStringLiteral("광폭클램프 3")},
        {"100 ms a key, Down and Enter 0.4 s after it showed", 100, QStringList{pause(400)} + keys({"Down", "Return"}), false,
         QStringLiteral("광폭클램프 3")},
        {"600 ms a key, Down and Enter 1.5 s after it showed", 600, QStringList{pause(1500)} + keys({"Down", "Return"}), false,
         QStringLiteral("광폭클램프 3")},
        {"150 ms a key, Enter alone after a look of a second", 150, QStringList{pause(1000)} + keys({"Return"}), false,
         QStringLiteral("클램프 3")},
        {"600 ms a key, 3 typed on blind, then a click on the second row", 600, QStringList{pause(600)} + keys({"3"}), true,
         QStringLiteral("광폭클램프 3")},
        {"600 ms a key, Enter 0.5 s after it showed and again 1 s later", 600,
         QStringList{pause(500), QStringLiteral("Return"), pause(1000), QStringLiteral("Return")}, false,
         QStringLiteral("클램프 3")},
        {"1000 ms a key, Enter 1.5 s after it showed and again 1 s later", 1000,
         QStringList{pause(1500), QStringLiteral("Return"), pause(1000), QStringLiteral("Return")}, false,
         QStringLiteral("클램프 3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        std::unique_ptr<QProcess> answer;
        std::unique_ptr<QProcess> quantity;
        bool closed = false;
        RealInputMethod::typeIntoNextDialog(
            [&](QDialog& dialog) {
                QPointer<QWidget> count = box(dialog, ItemBox::OutCount);
                // 3 Enter F2 Esc once the quantity box has the focus after the choice.
                QObject::connect(qApp, &QApplication::focusChanged, &dialog, [&, count](QWidget*, QWidget* now) {
                    if (!quantity && answer && count && now && (now == count || count->isAncestorOf(now)))
                        quantity = RealInputMethod::type(keys({"3", "Return", "F2", "Escape"}), 0);
                });
                const std::unique_ptr<QProcess> name = RealInputMethod::type(keys({"zmffoavm", "Return"}), c.pace);
                EXPECT_TRUE(QTest::qWaitFor([&] { return name->state() == QProcess::NotRunning; }, 30000));
            },
            closed);
        bool pickerClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed, [&](QDialog& picker) {
            // The picker is the active window.
            answer = RealInputMethod::type(RealInputMethod::paced(c.answer, c.pace), 0);
            if (!c.clickSecondRow)
                return;
            EXPECT_TRUE(QTest::qWaitFor([&] { return answer->state() == QProcess::NotRunning; }, 30000));
            EXPECT_EQ(QString(), RealInputMethod::waitUntilTakenIn());
            auto* list = picker.findChild<SpreadGrid*>(QStringLiteral("spList"));
            ASSERT_NE(nullptr, list);
            // A cell of the row below the current one that shows.
            QModelIndex second;
            for (int column = 0; column < list->model()->columnCount() && !second.isValid(); ++column) {
                const QModelIndex cell = list->model()->index(list->currentIndex().row() + 1, column);
                if (!list->visualRect(cell).isEmpty())
                    second = cell;
            }
            ASSERT_TRUE(second.isValid());
            EXPECT_EQ(QString(), RealInputMethod::act({RealInputMethod::clickAt([list, second] {
                          return list->viewport()->mapToGlobal(list->visualRect(second).center());
                      })}));
            answer = RealInputMethod::type({pause(300), QStringLiteral("Return")}, 0);
        });
        window.spList().SetFocus();
        Press(window, Qt::Key_F2);
        EXPECT_TRUE(pickerClosed) << "the answer did not choose";
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";
        EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QStringList{c.saved}, itemsAfter(key, lastBefore, names, goods));
        DialogService::clearDrivers();
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
        bill.reset();
    }
}

// F2 in the voucher opens the dialog of a new item, a window the clerk asked for: what is typed right
// behind the F2 goes into it, as fast as the keys go and at an ordinary pace, and is saved. So it is while
// the window manager is slow to show the dialog and give it the focus, as on a busy computer: the keys
// wait for the focus, none is read for the voucher the dialog blocks.
TEST_F(BillWindowRealImeTest, ANewItemTypedRightBehindF2IsSaved)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("강관")};
    lookups.reset();
    const QList<qint64> goods = goodsNamed(names);
    const qint64 key = billWithItems();
    const QStringList keys = RealInputMethod::keys({"F2", "rkdrhks", "Return", "5", "Return", "F2", "Escape"});
    const struct {
        int delayMs;
        /// How long the window manager stands still as the typing starts.
        int slowWindowManagerMs;
    } cases[] = {{0, 0}, {50, 0}, {0, 500}};
    for (const auto& c : cases) {
        const int delayMs = c.delayMs;
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key, the window manager standing still " << c.slowWindowManagerMs
                                        << " ms");
        if (c.slowWindowManagerMs > 0 && !RealInputMethod::hasWindowManager())
            continue;
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        window.spList().SetFocus();
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(window));
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        bool closed = false;
        DialogService::pushDriver([&closed](QDialog& dialog) {
            closed = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
            if (!closed)
                dialog.reject();
        });
        std::optional<RealInputMethod::SlowWindowManager> slow;
        if (c.slowWindowManagerMs > 0)
            slow.emplace(c.slowWindowManagerMs);
        const std::unique_ptr<QProcess> typing = RealInputMethod::type(keys, delayMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return typing->state() == QProcess::NotRunning && closed; }, 40000));
        slow.reset();
        EXPECT_TRUE(closed) << "the Esc typed last did not close the new item's dialog";
        EXPECT_EQ(QStringList{QStringLiteral("강관 5")}, itemsAfter(key, lastBefore, names, goods));
        DialogService::clearDrivers();
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
        bill.reset();
    }
}

// A goods name that two goods hold (클램프 and 광폭클램프) typed with its quantity right behind it, as
// fast as the keys go, while the program is held: the goods picker that the lookup opens takes none of
// the keys typed ahead of it. The quantity and Enter typed ahead neither move its row nor choose; the
// Enter pressed after a pause once it shows takes its first row (클램프, the exact name), and the quantity
// typed again in the quantity box is stored, as the same choice stores it on an idle computer.
TEST_F(BillWindowRealImeTest, TheGoodsPickerTakesOnlyKeysPressedAfterItShowed)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("클램프"), QStringLiteral("광폭클램프")};
    lookups.reset();
    const QList<qint64> goods = goodsNamed(names);
    const int goodsBefore = DBGetCount(QStringLiteral("product"));
    const qint64 key = billWithItems();
    using RealInputMethod::keys;
    // 클램프 Enter 3 Enter typed at once; a pause and Enter on seeing the picker; 3 Enter F2 Esc once the
    // quantity box has the focus.
    const QList<QStringList> parts{keys({"zmffoavm", "Return", "3", "Return"}),
                                   QStringList{RealInputMethod::kPause} + keys({"Return"}),
                                   keys({"3", "Return", "F2", "Escape"})};
    for (const int delayMs : {15, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        testMessages().clear();
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        int pickersShown = 0;
        std::unique_ptr<RealInputMethod::HeldTyping> typing;
        bool closed = false;
        RealInputMethod::typeIntoNextDialog(
            [&](QDialog& dialog) {
                QPointer<QWidget> count = box(dialog, ItemBox::OutCount);
                // Held as the picker becomes the active window, then as the quantity box takes the focus
                // after it.
                const auto holdAt = [&pickersShown, count](QObject* watched, QEvent* event) {
                    if (event->type() == QEvent::WindowActivate && qobject_cast<FrmProduct_Search*>(watched))
                        return ++pickersShown == 1;
                    const auto* widget = qobject_cast<QWidget*>(watched);
                    return pickersShown > 0 && event->type() == QEvent::FocusIn && widget && count
                           && (widget == count || count->isAncestorOf(widget));
                };
                typing = std::make_unique<RealInputMethod::HeldTyping>(parts, delayMs, holdAt);
                typing->start();
            },
            closed);
        // The picker runs as the program runs it, on the keys typed.
        bool pickerClosed = false;
        RealInputMethod::runNextDialogOnTheKeysTyped(pickerClosed);
        window.spList().SetFocus();
        Press(window, Qt::Key_F2);
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";
        EXPECT_TRUE(pickerClosed);
        EXPECT_TRUE(typing->done()) << typing->failure().toStdString();
        EXPECT_EQ(1, pickersShown);
        EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
        EXPECT_EQ(QStringList{QStringLiteral("클램프 3")}, itemsAfter(key, lastBefore, names, goods));
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
        bill.reset();
    }
}

// A goods name the program does not know, typed through the real input method with the quantity right
// behind it, as fast as the keys go: the program's own question "새로 등록하시겠습니까?" (default 예)
// waits for a key pressed after the clerk paused. The quantity and its Enter typed ahead neither answer it
// nor land in a box; the Esc pressed after a pause once it shows answers 아니요, and nothing is registered.
TEST_F(BillWindowRealImeTest, TheQuestionOfUnknownGoodsTakesOnlyKeysPressedAfterItShowed)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    lookups.reset();
    RegisterBillsWindows();
    const ProgramBoxes boxes;
    const int goodsBefore = DBGetCount(QStringLiteral("product"));
    const qint64 key = billWithItems();
    const int itemsBefore = itemCount(key);
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    QString goodsText;
    QString countText;
    bool asked = false;
    bool answered = false;
    DialogService::pushDriver([&](QDialog& dialog) {
        Activate(dialog);
        // The keys go where the X server's focus is: to the item window, as a window manager gives it.
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(dialog));
        const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
        std::unique_ptr<QProcess> typing;
        std::unique_ptr<QProcess> escape;
        // The question runs its own loop: once it shows, every key typed ahead has been sent and it has the
        // keyboard (the window system has moved its focus there), a pause and Esc, as a clerk presses it on
        // seeing the question. Any other box, the same one asked again, or the question still showing long after the
        // Esc is closed as a failure so that nothing waits for it.
        QPointer<QMessageBox> first;
        QElapsedTimer sinceEscape;
        QTimer whileAsked;
        QObject::connect(&whileAsked, &QTimer::timeout, [&] {
            QMessageBox* shown = question();
            if (!shown || !typing || typing->state() != QProcess::NotRunning)
                return;
            if (!escape) {
                if (QApplication::activeWindow() != shown)
                    return;
                first = shown;
                asked = shown->text().contains(QStringLiteral("새로 등록하시겠습니까?"));
                WindowLook::grab(*shown, QStringLiteral("bill-unknown-goods-question"));
                escape = RealInputMethod::type({RealInputMethod::kPause, QStringLiteral("Escape")}, 0);
                sinceEscape.start();
            } else if (shown != first) {
                ADD_FAILURE() << "another box: " << shown->text().toStdString();
                shown->close();
            } else if (escape->state() == QProcess::NotRunning && sinceEscape.elapsed() > 10000) {
                ADD_FAILURE() << "the Esc pressed after the question showed did not answer it";
                shown->reject();
            }
        });
        whileAsked.start(5);
        // 철판 Enter 2 Enter.
        typing = RealInputMethod::type(RealInputMethod::keys({"cjfvks", "Return", "2", "Return"}), 0);
        answered = QTest::qWaitFor([&] { return escape && escape->state() == QProcess::NotRunning && !question(); }, 15000);
        goodsText = box(dialog, ItemBox::Goods)->Text();
        countText = box(dialog, ItemBox::OutCount)->Text();
        dialog.reject();
    });
    window.spList().SetFocus();
    Press(window, Qt::Key_F2);
    EXPECT_TRUE(asked) << "the question did not show, or the keys typed ahead answered it";
    EXPECT_TRUE(answered) << "the Esc pressed after it showed did not answer it";
    EXPECT_EQ(QStringLiteral("철판"), goodsText);
    EXPECT_NE(QStringLiteral("2"), countText) << "the quantity typed ahead of the question reached its box";
    EXPECT_EQ(goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
    EXPECT_EQ(itemsBefore, itemCount(key));
}

// An item saved with F2 shows "자료가 저장되었습니다." at the centre of the screen, and the next goods
// name, unknown, opens the question "새로 등록하시겠습니까?" there while the message still shows: a click
// through the X server on the question's 아니요 answers it, nothing is registered and the message is left
// to its time.
TEST_F(BillWindowRealImeTest, AClickOnTheQuestionUnderTheSavedMessageAnswersIt)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("클램프")};
    lookups.reset();
    const QList<qint64> goods = goodsNamed(names);
    const ProgramBoxes boxes;
    const int goodsBefore = DBGetCount(QStringLiteral("product"));
    const qint64 key = billWithItems();
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
    bool messageShown = false;
    bool clicked = false;
    bool leftOpen = false;
    DialogService::pushDriver([&](QDialog& dialog) {
        Activate(dialog);
        // The keys go where the X server's focus is: to the item window, as a window manager gives it.
        EXPECT_EQ(QString(), RealInputMethod::giveKeyboardTo(dialog));
        std::unique_ptr<QProcess> clicking;
        QPointer<QMessageBox> asked;
        QElapsedTimer sinceClick;
        // The question runs its own loop: once it is the active window, 아니요 is clicked; a question still
        // showing long after the click, or another box, is closed as a failure so that nothing waits for it.
        bool messageKept = false;
        QTimer whileAsked;
        QObject::connect(&whileAsked, &QTimer::timeout, [&] {
            // The message shows half a second, which a heavily loaded test machine can spend before the
            // question opens: here it stays long enough for the question to open under it.
            if (FrmFloatMsg* message = FrmFloatMsg::current(); !messageKept && message && message->isVisible()) {
                if (auto* timer = message->findChild<QTimer*>(QStringLiteral("Timer1")); timer && timer->isActive()) {
                    timer->start(10000);
                    messageKept = true;
                }
            }
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question)
                return;
            if (!clicking) {
                if (QApplication::activeWindow() != question)
                    return;
                FrmFloatMsg* message = FrmFloatMsg::current();
                messageShown = message && message->isVisible();
                // The test screen has no window manager to keep the message, a window that stays on top,
                // above the windows that open after it: raised as one would.
                if (messageShown) {
                    message->raise();
                    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
                    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
                }
                for (QAbstractButton* button : question->buttons()) {
                    if (question->buttonRole(button) == QMessageBox::NoRole)
                        clicking = RealInputMethod::click(button->mapToGlobal(button->rect().center()));
                }
                asked = question;
                sinceClick.start();
            } else if (question != asked) {
                ADD_FAILURE() << "another box: " << question->text().toStdString();
                question->reject();
            } else if (clicking->state() == QProcess::NotRunning && sinceClick.elapsed() > 3000) {
                leftOpen = true;
                question->reject();
            }
        });
        whileAsked.start(5);
        // 클램프 Enter 10 Enter F2 (saved), 철판 Enter (unknown).
        const std::unique_ptr<QProcess> typing =
            RealInputMethod::type(RealInputMethod::keys({"zmffoavm", "Return", "10", "Return", "F2", "cjfvks", "Return"}), 0);
        clicked = QTest::qWaitFor(
            [&] {
                return clicking && clicking->state() == QProcess::NotRunning
                       && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            },
            15000);
        dialog.reject();
    });
    window.spList().SetFocus();
    Press(window, Qt::Key_F2);
    EXPECT_TRUE(messageShown) << "the question did not open while the saved message showed";
    EXPECT_TRUE(clicked) << "the question did not show";
    EXPECT_FALSE(leftOpen) << "the click on 아니요 did not answer the question";
    EXPECT_EQ(goodsBefore, DBGetCount(QStringLiteral("product"))) << "goods were registered";
    EXPECT_EQ(QStringList{QStringLiteral("클램프 10")}, itemsAfter(key, lastBefore, names, goods));
    if (FrmFloatMsg* message = FrmFloatMsg::current())
        message->accept();
}

// Without 계속 등록하기 the item dialog closes when F2 saves, and what the clerk types on for a next item
// goes to the bill's grid, whose Enter opens the stored item there with the focus in its 비고. Typed while
// the program is held, the keys behind that Enter reach the stored item's window before it shows: they
// are dropped, and the item keeps its 비고 (it became "3\n" and was saved by the F2 typed after it). The Esc
// pressed after a pause once the window shows closes it.
TEST_F(BillWindowRealImeTest, KeysTypedAheadOfAStoredItemsWindowLeaveTheItemAsItWas)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const QStringList names{QStringLiteral("클램프"), QStringLiteral("철근"), QStringLiteral("굴삭기")};
    const QList<qint64> goods{ProductBuilder().name(names[0]).ordinary().fees(100, 3000, QStringLiteral("월당")).insert(), rebar,
                              digger};
    lookups.reset();
    RegisterBillsWindows();
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMBILL_SUB_SUB_CHKCUNTINUE"), QStringLiteral("0"));
    const qint64 key = billWithItems();
    // Stored items complete enough to be saved again as they are.
    exec(
        QStringLiteral(
            "UPDATE product_move SET pmove_date_access = '2024-03-04', pmove_date_in = '2024-03-04', pmove_price_md = '월당' WHERE billm_code = ?"),
        {key});
    using RealInputMethod::keys;
    // 클램프 Enter 10 Enter F2 as the dialog opens; Enter 3 Enter F2 once the grid has the focus again; a
    // pause and Esc once the stored item's window shows.
    const QList<QStringList> parts{keys({"zmffoavm", "Return", "10", "Return", "F2"}), keys({"Return", "3", "Return", "F2"}),
                                   QStringList{RealInputMethod::kPause} + keys({"Escape"})};
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    SpreadGrid& grid = window.spList();
    const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
    bool gridTookFocus = false;
    // Held as the grid takes the focus back after the item dialog, then as the stored item's window becomes
    // the active one.
    RealInputMethod::HeldTyping typing(parts, 0, [&](QObject* watched, QEvent* event) {
        if (!gridTookFocus) {
            gridTookFocus = event->type() == QEvent::FocusIn && watched == &grid;
            return gridTookFocus;
        }
        return event->type() == QEvent::WindowActivate && qobject_cast<FrmBill_Sub_Sub*>(watched);
    });
    bool newClosed = false;
    RealInputMethod::runNextDialogOnTheKeysTyped(newClosed, [&](QDialog&) { typing.start(); });
    bool storedClosed = false;
    RealInputMethod::runNextDialogOnTheKeysTyped(storedClosed);
    grid.SetFocus();
    Press(window, Qt::Key_F2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return typing.done() && storedClosed; }, 15000))
        << "the stored item's window did not open and close";
    EXPECT_TRUE(newClosed) << "F2 closes the item dialog";
    EXPECT_TRUE(typing.done()) << typing.failure().toStdString();
    EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("클램프 10")}, itemsAfter(key, lastBefore, names, goods));
    QStringList remarks;
    DBQueryRows(QStringLiteral("SELECT pmove_bigo FROM product_move WHERE billm_code = ? AND pmove_bigo <> ''"), {key},
                [&](const QueryRow& row) { remarks << row.fieldText(0); });
    EXPECT_EQ(QStringList(), remarks) << "a stored item's 비고 was changed";
    EXPECT_EQ(QStringList({QStringLiteral("철근 5"), QStringLiteral("굴삭기 1"), QStringLiteral("클램프 10")}),
              itemsAfter(key, 0, names, goods));
    DialogService::clearDrivers();
    if (FrmFloatMsg* message = FrmFloatMsg::current())
        message->accept();
}

}  // namespace
