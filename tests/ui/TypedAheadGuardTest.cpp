// The windows the program opens over the clerk's typing judge the keys of the window system as the key
// pacer hands them to the program: in the order typed, a key the pacer keeps only once it sends it again.
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>
#include <xcb/xcb.h>

#include "support/StampedKeys.h"
#include "support/UserInput.h"
#include "ui/InputClock.h"
#include "ui/KeyPacer.h"
#include "ui/TypedAheadGuard.h"

namespace {

constexpr uint8_t kSent = 0x80;

xcb_generic_event_t keyPress(uint8_t code, quint32 stamp)
{
    xcb_generic_event_t event{};
    auto& key = reinterpret_cast<xcb_key_press_event_t&>(event);
    key.response_type = XCB_KEY_PRESS;
    key.detail = code;
    key.time = stamp;
    key.event = 0x400001;
    return event;
}

/// The window system hands the event to the program's native event filters, as Qt does.
bool handedOver(xcb_generic_event_t event)
{
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
}

void commit(QWidget& box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&box, &event);
}

// A chooser opened while the clerk typed. The key typed ahead of it passes the pacer and is dropped by the
// chooser; the clerk's next key, after a look at the chooser, comes before the program has taken in what the input
// method made of the first, and the pacer keeps it. What the input method hands over meanwhile comes of
// the key typed ahead and reaches no box, although the chooser would take the key the pacer keeps: the
// chooser's guard, installed after the pacer, still sees that key only once the pacer sends it again.
// Then the key, and what the input method makes of it, reach the chooser.
TEST(TypedAheadGuardTest, AChooserSeesTheKeysOnlyAsTheKeyPacerHandsThemOver)
{
    const InputClock::Held held;
    InputClock clock;
    clock.note(quint32(InputClock::localNow()), InputClock::localNow());
    std::vector<xcb_generic_event_t> sentAgain;
    KeyPacer pacer(KeyPacer::WindowSystem{[&sentAgain](xcb_raw_generic_event_t& e) -> std::optional<uint32_t> {
                                              xcb_generic_event_t event{};
                                              std::memcpy(&event, &e, sizeof e);
                                              sentAgain.push_back(event);
                                              return uint32_t(sentAgain.size());
                                          },
                                          [](const xcb_raw_generic_event_t&) { return true; }});
    pacer.installOnApplication();
    ASSERT_EQ(&pacer, KeyPacer::program());

    QDialog chooser;
    auto* box = new QLineEdit(&chooser);
    (new QVBoxLayout(&chooser))->addWidget(box);
    chooser.show();
    Activate(chooser);
    box->setFocus();
    const TypedAheadGuard guard(chooser, clock, TypedAheadGuard::Kind::Window, TypedAheadGuard::Takes::KeysOnceSeen);

    EXPECT_TRUE(handedOver(keyPress(27, quint32(InputClock::localNow()) - 20))) << "the key typed ahead was taken";
    InputClock::Held::advance(std::max(clock.lookAfterLastKey(), TypedAheadGuard::kReadingMs) + 50);
    EXPECT_TRUE(handedOver(keyPress(41, quint32(InputClock::localNow())))) << "the pacer let the next key pass at once";
    commit(*box, QStringLiteral("ㄱ"));
    EXPECT_EQ(QString(), box->text()) << "what the input method made of the key typed ahead reached the chooser";

    // The program takes in the first key; the pacer sends the second again, and it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sentAgain.empty(); }, 1000));
    xcb_generic_event_t again = sentAgain.front();
    again.response_type |= kSent;
    EXPECT_FALSE(handedOver(again)) << "the key pressed after the look was dropped";
    commit(*box, QStringLiteral("가"));
    EXPECT_EQ(QStringLiteral("가"), box->text());
}

/// The window a case opens over the clerk's typing, and where its focus is.
enum class Opens {
    /// A chooser whose focus is on its list, whose rows take no typing.
    ChooserOnItsList,
    /// A window whose focus is on a grid whose current cell takes typing.
    GridThatTakesTyping,
    /// A window whose focus is on an entry box.
    EntryBox,
    /// A question, 예(&Y) and 아니요(&N).
    Question,
    /// A refusal with its one button 확인.
    Refusal,
};

/// A key the clerk presses once the window has opened, gap ms after the key before.
struct Step {
    int gap;
    Qt::Key key;
    const char* text;
    /// Whether the window takes it.
    bool taken;
    /// Stamped before the window became the active window (typed before it showed, handed over late).
    bool typedBefore = false;
    /// A click in the window instead of a key.
    bool click = false;
};

/// Keys pressed as the window system hands them over, recorded once the guard has let them through, and
/// kept from the window so that a key taken (Esc, Enter) does not close it in the middle of a case.
class Recorder final : public QObject {
public:
    Recorder() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease && event->type() != QEvent::ShortcutOverride)
            return false;
        if (event->type() == QEvent::KeyPress)
            taken.insert(quint32(static_cast<QKeyEvent*>(event)->timestamp()));
        return true;
    }
    std::set<quint32> taken;
};

// What a window the clerk did not ask for takes of the keys the clerk presses once it has opened, judged
// from what the clerk does: a key that types and means nothing to the window shows that the clerk typed
// on blind, an arrow or Esc or a click that the clerk looks, and a first key after a break in the clerk's
// own rhythm is taken as a look. The clerk typed ten keys at the pace given before the key that opened the
// window; the program's clock is held.
TEST(TypedAheadGuardTest, AWindowTheClerkDidNotAskForTakesKeysOnceTheClerkLooks)
{
    using Seen = TypedAheadGuard::Seen;
    const struct {
        const char* name;
        int pace;
        Opens opens;
        std::vector<Step> steps;
        Seen seen;
        /// How long after the key that opened it the window showed (the lookup).
        int lookupMs = 30;
    } cases[] = {
        {"600 ms a key: a digit typed on into the list, Enter after a look of 1.5 s",
         600,
         Opens::ChooserOnItsList,
         {{600, Qt::Key_3, "3", false}, {1500, Qt::Key_Return, "\r", false}},
         Seen::Blind},
        {"1000 ms a key: a digit, Enter, F2 and a jamo typed on into the list",
         1000,
         Opens::ChooserOnItsList,
         {{1000, Qt::Key_3, "3", false},
          {1000, Qt::Key_Return, "\r", false},
          {1000, Qt::Key_F2, "", false},
          {1000, Qt::Key_R, "", false}},
         Seen::Blind},
        {"150 ms a key: a look of 0.5 s after the Enter, then a digit and Enter",
         150,
         Opens::ChooserOnItsList,
         {{500, Qt::Key_3, "3", false}, {150, Qt::Key_Return, "\r", false}},
         Seen::Blind},
        {"blind, then Down shows a look: Down and Enter are taken",
         600,
         Opens::ChooserOnItsList,
         {{600, Qt::Key_3, "3", false}, {600, Qt::Key_Down, "", true}, {600, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"blind, then Esc shows a look",
         600,
         Opens::ChooserOnItsList,
         {{600, Qt::Key_3, "3", false}, {1500, Qt::Key_Escape, "\x1b", true}, {300, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"blind, then a click in the window shows a look",
         600,
         Opens::ChooserOnItsList,
         {{600, Qt::Key_3, "3", false}, {600, Qt::Key_unknown, "", true, false, true}, {300, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"100 ms a key: Down and Enter 0.4 s after the window showed",
         100,
         Opens::ChooserOnItsList,
         {{400, Qt::Key_Down, "", true}, {100, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"600 ms a key: Down and Enter 1.5 s after the window showed",
         600,
         Opens::ChooserOnItsList,
         {{1500, Qt::Key_Down, "", true}, {600, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"150 ms a key: Enter alone after a look of a second",
         150,
         Opens::ChooserOnItsList,
         {{1000, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"600 ms a key: Enter alone after a look of 1.5 s",
         600,
         Opens::ChooserOnItsList,
         {{1500, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"150 ms a key: Enter and Tab typed on, then Enter after a pause",
         150,
         Opens::ChooserOnItsList,
         {{150, Qt::Key_Return, "\r", false}, {150, Qt::Key_Tab, "\t", false}, {500, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"open after a pause, then a digit typed on blind after all",
         150,
         Opens::ChooserOnItsList,
         {{1000, Qt::Key_Down, "", true}, {150, Qt::Key_3, "3", false}, {150, Qt::Key_Return, "\r", false}},
         Seen::Blind},
        {"keys typed before the window showed are dropped and tell nothing",
         150,
         Opens::ChooserOnItsList,
         {{0, Qt::Key_3, "3", false, true}, {0, Qt::Key_Return, "\r", false, true}, {1000, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"modifiers and the Hangul key typed on are taken and tell nothing",
         150,
         Opens::ChooserOnItsList,
         {{100, Qt::Key_Shift, "", true}, {100, Qt::Key_Hangul, "", true}, {100, Qt::Key_Return, "\r", false}},
         Seen::Burst},
        {"a modifier pressed in a pause does not break it",
         150,
         Opens::ChooserOnItsList,
         {{400, Qt::Key_Shift, "", true}, {400, Qt::Key_Return, "\r", true}},
         Seen::Open},
        {"677 ms a key: Enter typed on 1035 ms behind, a gap an uneven hand makes",
         677,
         Opens::ChooserOnItsList,
         {{1035, Qt::Key_Return, "\r", false}, {677, Qt::Key_3, "3", false}},
         Seen::Blind},
        {"677 ms a key: Tab typed on 1035 ms behind, then Enter",
         677,
         Opens::ChooserOnItsList,
         {{1035, Qt::Key_Tab, "\t", false}, {677, Qt::Key_Return, "\r", false}},
         Seen::Burst},
        {"150 ms a key: Enter a second behind, 0.3 s after the window showed late",
         150,
         Opens::ChooserOnItsList,
         {{300, Qt::Key_Return, "\r", false}, {1500, Qt::Key_Return, "\r", true}},
         Seen::Open,
         700},
        {"a question: a blank typed on 1035 ms behind at 677 ms a key",
         677,
         Opens::Question,
         {{1035, Qt::Key_Space, " ", false}, {677, Qt::Key_Return, "\r", false}},
         Seen::Burst},
        {"a grid whose cell takes typing: a digit typed on is dropped, a digit after a pause taken",
         150,
         Opens::GridThatTakesTyping,
         {{150, Qt::Key_3, "3", false}, {1000, Qt::Key_3, "3", true}},
         Seen::Open},
        {"an entry box: a jamo typed on is dropped and tells nothing, one after a pause is taken",
         600,
         Opens::EntryBox,
         {{600, Qt::Key_R, "", false}, {600, Qt::Key_Return, "\r", false}, {1500, Qt::Key_R, "", true}},
         Seen::Open},
        {"a question: a digit typed on, then Enter after a look of 1.5 s",
         600,
         Opens::Question,
         {{600, Qt::Key_3, "3", false}, {1500, Qt::Key_Return, "\r", false}},
         Seen::Blind},
        {"a question: its letter N typed on answers nothing and tells nothing",
         150,
         Opens::Question,
         {{150, Qt::Key_N, "n", false}, {1000, Qt::Key_N, "n", true}},
         Seen::Open},
        {"a question: another letter typed on is blind",
         150,
         Opens::Question,
         {{150, Qt::Key_K, "k", false}, {1000, Qt::Key_Y, "y", false}, {300, Qt::Key_Escape, "\x1b", true}},
         Seen::Open},
        {"a refusal: its letters are none, a letter typed on is blind",
         400,
         Opens::Refusal,
         {{400, Qt::Key_R, "", false}, {400, Qt::Key_Return, "\r", false}, {1000, Qt::Key_Return, "\r", false}},
         Seen::Blind},
    };
    int beeps = 0;
    TypedAheadGuard::setBeep([&beeps] { ++beeps; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InputClock::Held held;
        beeps = 0;
        InputClock& clock = InputClock::program();
        // The typing starts afresh, and goes on at its pace up to the key that opens the window.
        StampedKeys::waitMs(int(InputClock::kFreshStartMs) + 1000);
        for (int i = 0; i < 11; ++i) {
            clock.noteKeyPress(StampedKeys::now());
            if (i < 10)
                StampedKeys::waitMs(c.pace);
        }
        const quint32 opening = StampedKeys::now();

        QWidget* window = nullptr;
        QDialog dialog;
        QMessageBox box;
        if (c.opens == Opens::Question || c.opens == Opens::Refusal) {
            if (c.opens == Opens::Question) {
                box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
                box.setDefaultButton(box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole));
            } else {
                box.setDefaultButton(box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole));
            }
            box.setText(QStringLiteral("새로 등록하시겠습니까?"));
            window = &box;
        } else {
            auto* layout = new QVBoxLayout(&dialog);
            auto* entry = new QLineEdit(&dialog);
            auto* list = new QTableWidget(3, 2, &dialog);
            layout->addWidget(entry);
            layout->addWidget(list);
            for (int row = 0; row < 3; ++row) {
                auto* item = new QTableWidgetItem(QStringLiteral("클램프"));
                if (c.opens == Opens::ChooserOnItsList)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                list->setItem(row, 0, item);
            }
            list->setCurrentCell(0, 0);
            window = &dialog;
            window->show();
            if (c.opens == Opens::EntryBox)
                entry->setFocus();
            else
                list->setFocus();
        }
        StampedKeys::waitMs(c.lookupMs);  // the lookup
        window->show();
        Activate(*window);
        if (c.opens == Opens::Question || c.opens == Opens::Refusal)
            box.defaultButton()->setFocus();
        const Recorder recorder;
        const bool asks = c.opens == Opens::Question || c.opens == Opens::Refusal;
        const TypedAheadGuard guard(*window, clock, asks ? TypedAheadGuard::Kind::Question : TypedAheadGuard::Kind::Window,
                                    TypedAheadGuard::Takes::KeysOnceSeen);
        int dropped = 0;
        quint32 typedBefore = opening;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "key " << QKeySequence(step.key).toString().toStdString() << " after " << step.gap
                                            << " ms");
            StampedKeys::waitMs(step.gap);
            if (step.click) {
                QTest::mouseClick(window->focusWidget(), Qt::LeftButton);
                EXPECT_EQ(Seen::Open, guard.seen()) << "a click in the window does not show that the clerk looks";
                continue;
            }
            const quint32 stamp = step.typedBefore ? ++typedBefore : StampedKeys::now();
            StampedKeys::press(step.key, QString::fromUtf8(step.text), stamp);
            EXPECT_EQ(step.taken, recorder.taken.count(stamp) == 1);
            dropped += step.taken ? 0 : 1;
        }
        EXPECT_EQ(c.seen, guard.seen());
        EXPECT_EQ(dropped > 0 ? 1 : 0, beeps) << "the first key dropped beeps, once";
    }
    TypedAheadGuard::setBeep({});
}

// A clerk who types unevenly, each gap anywhere from half the pace to half as long again (700 ms a key,
// ±50 %), types a goods name of eight keys, the Enter that opens the goods picker (30 ms later) and Enter
// again, blind: however the gaps fall, the second Enter does not choose. Now and then such a hand leaves a
// gap half as long again as the longest of those before it, which passes for a pause; it shows no look at
// the window. The gaps of each seed are those RealInputMethod::paced types.
TEST(TypedAheadGuardTest, AnEnterTypedOnBlindAtAnUnevenPaceNeverChooses)
{
    const InputClock::Held held;
    InputClock& clock = InputClock::program();
    TypedAheadGuard::setBeep([] {});
    QDialog chooser;
    auto* list = new QTableWidget(3, 2, &chooser);
    (new QVBoxLayout(&chooser))->addWidget(list);
    for (int row = 0; row < 3; ++row) {
        auto* item = new QTableWidgetItem(QStringLiteral("클램프"));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        list->setItem(row, 0, item);
    }
    list->setCurrentCell(0, 0);
    constexpr int kPaceMs = 700;
    constexpr int kSpreadMs = kPaceMs / 2;
    for (quint32 seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto gap = [&random] { return kPaceMs - kSpreadMs + int(random() % quint32(2 * kSpreadMs + 1)); };
        StampedKeys::waitMs(int(InputClock::kFreshStartMs) + 1000);
        for (int key = 0; key < 9; ++key) {
            if (key > 0)
                StampedKeys::waitMs(gap());
            clock.noteKeyPress(StampedKeys::now());
        }
        constexpr int kLookupMs = 30;
        StampedKeys::waitMs(kLookupMs);
        chooser.show();
        Activate(chooser);
        list->setFocus();
        const Recorder recorder;
        const TypedAheadGuard guard(chooser, clock, TypedAheadGuard::Kind::Window, TypedAheadGuard::Takes::KeysOnceSeen);
        StampedKeys::waitMs(gap() - kLookupMs);
        const quint32 stamp = StampedKeys::now();
        StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), stamp);
        EXPECT_EQ(0u, recorder.taken.count(stamp)) << "the Enter typed on chose";
        chooser.hide();
    }
    TypedAheadGuard::setBeep({});
}

/// A key as the clerk presses it, gap ms after the key before.
struct Pressed {
    int gap;
    Qt::Key key;
    const char* text;
};

constexpr int kLookupMs = 30;

/// A chooser on its list and a question, each opened in turn over the clerk's typing on the held clock.
class TypedOnto {
public:
    TypedOnto()
    {
        m_chooserList = new QTableWidget(3, 2, &m_chooser);
        (new QVBoxLayout(&m_chooser))->addWidget(m_chooserList);
        for (int row = 0; row < 3; ++row) {
            auto* item = new QTableWidgetItem(QStringLiteral("클램프"));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_chooserList->setItem(row, 0, item);
        }
        m_chooserList->setCurrentCell(0, 0);
        m_question.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
        m_question.setDefaultButton(m_question.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole));
        m_question.setText(QStringLiteral("새로 등록하시겠습니까?"));
        TypedAheadGuard::setBeep([this] { ++m_beeps; });
    }
    ~TypedOnto() { TypedAheadGuard::setBeep({}); }
    TypedOnto(const TypedOnto&) = delete;
    TypedOnto& operator=(const TypedOnto&) = delete;

    /// The clerk types keys the `typing` gaps apart after a fresh start, the last of them the one that opens the
    /// window (the question, or else the chooser, kLookupMs later), then presses `keys` (those pressed before
    /// the window showed reach it once it has): which of them the window took, one for one, and how often it
    /// beeped.
    std::pair<std::vector<bool>, int> type(bool question, const std::vector<int>& typing, const std::vector<Pressed>& keys)
    {
        const InputClock::Held held;
        InputClock& clock = InputClock::program();
        m_beeps = 0;
        StampedKeys::waitMs(int(InputClock::kFreshStartMs) + 1000);
        clock.noteKeyPress(StampedKeys::now());
        for (const int gap : typing) {
            StampedKeys::waitMs(gap);
            clock.noteKeyPress(StampedKeys::now());
        }
        QWidget& window = question ? static_cast<QWidget&>(m_question) : m_chooser;
        const quint32 opening = StampedKeys::now();
        StampedKeys::waitMs(kLookupMs);
        window.show();
        Activate(window);
        if (question)
            m_question.defaultButton()->setFocus();
        else
            m_chooserList->setFocus();
        std::vector<bool> taken;
        {
            const Recorder recorder;
            const TypedAheadGuard guard(window, clock, question ? TypedAheadGuard::Kind::Question : TypedAheadGuard::Kind::Window,
                                        TypedAheadGuard::Takes::KeysOnceSeen);
            int at = 0;
            for (const Pressed& key : keys) {
                at += key.gap;
                StampedKeys::waitMs(std::max(0, at - int(StampedKeys::now() - opening)));
                const quint32 stamp = opening + quint32(at);
                StampedKeys::press(key.key, QString::fromUtf8(key.text), stamp);
                taken.push_back(recorder.taken.count(stamp) == 1);
            }
        }
        window.hide();
        return {taken, m_beeps};
    }

private:
    QDialog m_chooser;
    QTableWidget* m_chooserList = nullptr;
    QMessageBox m_question;
    int m_beeps = 0;
};

/// Enter, pressed gap ms after the key before.
Pressed enter(int gap)
{
    return {gap, Qt::Key_Return, "\r"};
}

std::string describe(const std::vector<Pressed>& keys, const std::vector<bool>& taken)
{
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        text += " " + std::to_string(keys[i].gap) + " " + QKeySequence(keys[i].key).toString().toStdString();
        text += i < taken.size() && taken[i] ? " (taken)" : "";
    }
    return text;
}

// A clerk who types at his own pace, looks at the window that showed and answers it by Enter is served by
// his second Enter at the latest: his first, however soon after it showed, is dropped with a beep at most,
// and the beep makes him look; the same Enter again, once he could have heard it, is his answer. Every Enter
// dropped beeps. A key the window dropped sets no pace for the next: an answer after it, after a look of the
// clerk's own rhythm, is taken.
TEST(TypedAheadGuardTest, AClerkWhoLooksAndAnswersByEnterIsServedByHisSecondEnterAtTheLatest)
{
    TypedOnto onto;
    for (const bool question : {false, true}) {
        for (const int pace : {400, 600, 800, 1000, 1500}) {
            for (const int look : {300, 700, 1500, 3000}) {
                for (const int again : {800, 1200, 2800}) {
                    SCOPED_TRACE(testing::Message() << (question ? "a question, " : "a chooser, ") << pace << " ms a key, Enter "
                                                    << look << " ms after it showed, Enter again " << again << " ms later");
                    const std::vector<Pressed> keys{enter(kLookupMs + look), enter(again), enter(again)};
                    const auto [taken, beeps] = onto.type(question, std::vector<int>(10, pace), keys);
                    EXPECT_TRUE(taken[0] || taken[1]) << describe(keys, taken);
                    EXPECT_TRUE(taken[2]);
                    EXPECT_EQ(std::count(taken.begin(), taken.end(), false), beeps) << "every Enter dropped beeps";
                }
            }
        }
    }
    const struct {
        const char* name;
        int pace;
        std::vector<Pressed> keys;
        /// Which of the keys the window takes first.
        size_t firstTaken;
    } cases[] = {
        {"800 ms a key, Enters 1.5, 1, 1, 1, 2.5 and 3.5 s apart",
         800,
         {enter(1500), enter(1000), enter(1000), enter(1000), enter(2500), enter(3500)},
         1},
        {"1000 ms a key, Enters 1.5, 1, 1, 1, 2.5 and 3.5 s apart",
         1000,
         {enter(1500), enter(1000), enter(1000), enter(1000), enter(2500), enter(3500)},
         1},
        {"1000 ms a key: the space bar 1.5 s after, Enter after a look of 2 s",
         1000,
         {{1500, Qt::Key_Space, " "}, enter(2000)},
         1},
        {"1000 ms a key: Tab 1.5 s after, Enter after a look of 2 s", 1000, {{1500, Qt::Key_Tab, "\t"}, enter(2000)}, 1},
        {"1500 ms a key: Enter 0.3 s after it showed, Enter 0.4 s later, and again 0.8 s later",
         1500,
         {enter(kLookupMs + 300), enter(400), enter(800)},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [taken, beeps] = onto.type(false, std::vector<int>(10, c.pace), c.keys);
        for (size_t i = 0; i < taken.size(); ++i)
            EXPECT_EQ(i >= c.firstTaken, bool(taken[i])) << describe(c.keys, taken);
    }
}

// Keys typed on blind behind the Enter that opened a chooser or a question choose nothing and answer
// nothing, whatever the pace, even, or uneven (700 ms a key, each gap anywhere within half of it either way,
// with the seeds of RealInputMethod::paced): Enter, the space bar, Tab then Enter, or the keypad's Enter
// right behind it, then the next item; and a name two goods hold, the quantity, F2 and the next item, as fast
// as the keys go and at any pace up to a second a key. After the first beep, no answer comes with no other
// key between but the clerk's keys typed on.
TEST(TypedAheadGuardTest, KeysTypedOnBlindBehindTheEnterThatOpenedTheWindowTakeNothing)
{
    const Pressed three{0, Qt::Key_3, "3"};
    const Pressed jamo{0, Qt::Key_R, ""};
    const Pressed f2{0, Qt::Key_F2, ""};
    const Pressed five{0, Qt::Key_5, "5"};
    const Pressed enterKey{0, Qt::Key_Return, "\r"};
    const std::vector<std::vector<Pressed>> behindTheEnter{
        {enterKey, three, enterKey, f2},
        {{0, Qt::Key_Space, " "}, three, enterKey, f2},
        {{0, Qt::Key_Tab, "\t"}, enterKey, three, enterKey, f2},
        {{0, Qt::Key_Enter, "\r"}, three, enterKey, f2},
    };
    // 3 Enter F2 강관 Enter 5 Enter F2 behind the Enter of 클램프.
    const std::vector<Pressed> nextItem{three, enterKey, f2, jamo, jamo, jamo, jamo, jamo, enterKey, five, enterKey, f2};
    TypedOnto onto;
    const auto expectNothingTaken = [&onto](bool question, const std::vector<int>& typing, std::vector<Pressed> keys,
                                            const std::function<int()>& gap) {
        for (Pressed& key : keys)
            key.gap = gap();
        const auto [taken, beeps] = onto.type(question, typing, keys);
        EXPECT_EQ(std::vector<bool>(keys.size(), false), taken) << describe(keys, taken);
        EXPECT_LE(1, beeps);
    };
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "a question" : "a chooser");
        for (int pace = 300; pace <= 1000; pace += 100) {
            SCOPED_TRACE(testing::Message() << pace << " ms a key");
            for (const std::vector<Pressed>& keys : behindTheEnter)
                expectNothingTaken(question, std::vector<int>(8, pace), keys, [pace] { return pace; });
        }
        for (quint32 seed = 0; seed < 300; ++seed) {
            SCOPED_TRACE(testing::Message() << "700 ms a key within half of it, seed " << seed);
            for (const std::vector<Pressed>& keys : behindTheEnter) {
                std::mt19937 random(seed);
                const auto gap = [&random] { return 350 + int(random() % 701u); };
                std::vector<int> typing;
                for (int key = 0; key < 8; ++key)
                    typing.push_back(gap());
                expectNothingTaken(question, typing, keys, gap);
            }
        }
    }
    for (int pace = 0; pace <= 1000; pace += 100) {
        SCOPED_TRACE(testing::Message() << pace << " ms a key: 클램프 Enter 3 Enter F2 강관 Enter 5 Enter F2");
        // As fast as the keys go (a millisecond apart), they come before the chooser showed.
        const int gap = std::max(pace, 1);
        expectNothingTaken(false, std::vector<int>(8, gap), nextItem, [gap] { return gap; });
    }
}

}  // namespace
