// The windows the program opens over the clerk's typing judge the keys of the window system as the key
// pacer hands them to the program: in the order typed, a key the pacer keeps only once it sends it again.
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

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
// chooser; the clerk's next key, after a pause, comes before the program has taken in what the input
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
    const TypedAheadGuard guard(chooser, clock, TypedAheadGuard::Kind::Window, TypedAheadGuard::Takes::KeysAfterAPause);

    EXPECT_TRUE(handedOver(keyPress(27, quint32(InputClock::localNow()) - 20))) << "the key typed ahead was taken";
    InputClock::Held::advance(TypedAheadGuard::kPauseMs + 50);
    EXPECT_TRUE(handedOver(keyPress(41, quint32(InputClock::localNow())))) << "the pacer let the next key pass at once";
    commit(*box, QStringLiteral("ㄱ"));
    EXPECT_EQ(QString(), box->text()) << "what the input method made of the key typed ahead reached the chooser";

    // The program takes in the first key; the pacer sends the second again, and it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sentAgain.empty(); }, 1000));
    xcb_generic_event_t again = sentAgain.front();
    again.response_type |= kSent;
    EXPECT_FALSE(handedOver(again)) << "the key pressed after the pause was dropped";
    commit(*box, QStringLiteral("가"));
    EXPECT_EQ(QStringLiteral("가"), box->text());
}

}  // namespace
