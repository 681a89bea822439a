// The keys of the X window system handed to the program at its own pace: a key that arrives before the
// program has taken in what the input method made of the key before is kept, and sent again once it
// has, in the order typed; what the user does behind a kept key (a click, the focus given to another
// program, the window manager's request to close a window) waits behind it, in the order it came.
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "ui/KeyPacer.h"

namespace {

constexpr uint8_t kSent = 0x80;
constexpr xcb_window_t kWindow = 0x400001;
constexpr xcb_window_t kDialog = 0x400002;
enum Atom : xcb_atom_t { Protocols = 300, DeleteWindow, TakeFocus, ActiveWindow, Ping, OtherMessage };

/// An event of the X server, as Qt hands it over: 32 bytes and the full number of the last request of
/// the program the server had taken when it made the event.
xcb_generic_event_t pointerOrKey(uint8_t type, uint8_t detail, quint32 time)
{
    xcb_generic_event_t event{};
    auto& e = reinterpret_cast<xcb_key_press_event_t&>(event);
    e.response_type = type;
    e.detail = detail;
    e.time = time;
    e.event = kWindow;
    e.state = XCB_MOD_MASK_SHIFT;
    e.event_x = 40;
    e.event_y = 20;
    return event;
}
xcb_generic_event_t key(uint8_t type, uint8_t code, quint32 time)
{
    return pointerOrKey(type, code, time);
}
xcb_generic_event_t focus(uint8_t type, xcb_window_t window = kWindow)
{
    xcb_generic_event_t event{};
    auto& e = reinterpret_cast<xcb_focus_in_event_t&>(event);
    e.response_type = type;
    e.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    e.event = window;
    return event;
}
xcb_generic_event_t message(xcb_atom_t type, xcb_atom_t first)
{
    xcb_generic_event_t event{};
    auto& e = reinterpret_cast<xcb_client_message_event_t&>(event);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = kWindow;
    e.type = type;
    e.data.data32[0] = first;
    return event;
}
xcb_generic_event_t plain(uint8_t type)
{
    xcb_generic_event_t event{};
    event.response_type = type;
    return event;
}

/// A name for the log.
QString nameOf(const xcb_generic_event_t& e)
{
    const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
    switch (e.response_type & ~kSent) {
    case XCB_KEY_PRESS: return QStringLiteral("key %1").arg(k.detail);
    case XCB_KEY_RELEASE: return QStringLiteral("up %1").arg(k.detail);
    case XCB_BUTTON_PRESS: return QStringLiteral("press");
    case XCB_BUTTON_RELEASE: return QStringLiteral("release");
    case XCB_MOTION_NOTIFY: return QStringLiteral("move %1").arg(k.time);
    case XCB_ENTER_NOTIFY: return QStringLiteral("enter");
    case XCB_LEAVE_NOTIFY: return QStringLiteral("leave");
    case XCB_FOCUS_IN: return QStringLiteral("focus in");
    case XCB_FOCUS_OUT: return QStringLiteral("focus out");
    case XCB_CLIENT_MESSAGE: return QStringLiteral("message");
    case XCB_MAP_NOTIFY: return QStringLiteral("window shown");
    default: return QStringLiteral("event %1").arg(e.response_type);
    }
}

/// Stands for the program and the X server around a pacer: what the input method makes of a key that
/// passes is posted to the program (as Qt's input method does), and the program's answer to it posts a
/// step of its own (as a text box queues a selection for once the focus has moved); a click passes and
/// the program answers it a turn later (as a grid opens the clicked cell's editor). An event the pacer
/// sends again comes back from the server as a sent event, numbered by the request that sent it.
class Desk : public QObject {
public:
    explicit Desk(int focusWaitMs = KeyPacer::kFocusWaitMs)
        : pacer(KeyPacer::WindowSystem{[this](xcb_raw_generic_event_t& e) -> std::optional<uint32_t> {
                                           xcb_generic_event_t sent{};
                                           std::memcpy(&sent, &e, sizeof e);
                                           log << QStringLiteral("sent ") + nameOf(sent);
                                           if ((sent.response_type & ~kSent) == refused)
                                               return std::nullopt;
                                           sent.full_sequence = ++request;
                                           fromServer.push_back(sent);
                                           return request;
                                       },
                                       [this](const xcb_raw_generic_event_t&) { return focusHere; }, Protocols, DeleteWindow,
                                       TakeFocus, ActiveWindow, [this] { return focusAwaited; }, [this] { ++focusGiven; },
                                       focusWaitMs})
    {
    }

    /// The window system hands the event over; what passes goes to the program. An event the server
    /// made after an event sent again would arrive after it: one that arrives while an event sent again
    /// is on its way was made before the request that sent it.
    bool arrives(xcb_generic_event_t e)
    {
        if (!(e.response_type & kSent))
            e.full_sequence = fromServer.empty() ? request : request - 1;
        const bool kept = pacer.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &e, nullptr);
        if (!kept) {
            log << QStringLiteral("passed ") + nameOf(e);
            const uint8_t type = e.response_type & ~kSent;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                QCoreApplication::postEvent(this, new Answer(QStringLiteral("composed ") + nameOf(e), true));
            if (type == XCB_BUTTON_PRESS)
                QCoreApplication::postEvent(this, new Answer(QStringLiteral("clicked"), false));
        }
        return kept;
    }
    /// The server delivers the oldest event sent again.
    bool serverDelivers()
    {
        xcb_generic_event_t e = fromServer.front();
        fromServer.erase(fromServer.begin());
        e.response_type |= kSent;
        return arrives(e);
    }
    /// Qt takes the oldest event sent again out of its queue unread.
    void qtDropsSent() { fromServer.erase(fromServer.begin()); }
    /// One turn of the event loop over what is posted.
    static void turn() { QCoreApplication::sendPostedEvents(); }
    /// Turns the loop, the server delivering what was sent again, until nothing is left to send.
    void settle()
    {
        for (int turns = 0; turns < 200; ++turns) {
            turn();
            while (!fromServer.empty())
                EXPECT_FALSE(serverDelivers()) << "an event sent again was kept";
        }
    }
    /// The log from the first line that starts with what is given.
    QStringList logFrom(const QString& start) const
    {
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log.at(i).startsWith(start))
                return log.mid(i);
        }
        return {};
    }

    bool event(QEvent* e) override
    {
        if (e->type() != Answer::kType)
            return QObject::event(e);
        auto* answer = static_cast<Answer*>(e);
        log << answer->text;
        if (answer->stepAfter)
            QCoreApplication::postEvent(this, new Answer(QStringLiteral("step"), false));
        return true;
    }

    KeyPacer pacer;
    QStringList log;
    std::vector<xcb_generic_event_t> fromServer;
    uint32_t request = 1000;
    bool focusHere = false;
    int refused = -1;
    /// The window that has the focus is blocked by a modal window the program shows.
    bool focusAwaited = false;
    /// The times the pacer gave the modal window the focus.
    int focusGiven = 0;

private:
    struct Answer : QEvent {
        static inline const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
        Answer(QString t, bool step) : QEvent(kType), text(std::move(t)), stepAfter(step) {}
        QString text;
        bool stepAfter;
    };
};

TEST(KeyPacerTest, KeysThatArriveBeforeTheProgramTookInTheLastOneAreSentAgainInOrderOnceItHas)
{
    Desk desk;
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100))) << "the program was waiting: the key passes";
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_RELEASE, 10, 110)));
    EXPECT_EQ((QStringList{QStringLiteral("passed key 10")}), desk.log);
    Desk::turn();
    // The program answered the composed text by a step of its own, still to come: nothing is sent yet.
    EXPECT_EQ((QStringList{QStringLiteral("passed key 10"), QStringLiteral("composed key 10")}), desk.log);
    Desk::turn();
    ASSERT_EQ(1u, desk.fromServer.size());
    EXPECT_EQ((QStringList{QStringLiteral("step"), QStringLiteral("sent up 10")}), desk.log.mid(2))
        << "the release, after the program's step";
    const auto& again = reinterpret_cast<const xcb_key_press_event_t&>(desk.fromServer.front());
    EXPECT_EQ(110u, again.time) << "a key sent again keeps its stamp";
    EXPECT_EQ(XCB_MOD_MASK_SHIFT, again.state) << "and its modifiers";

    // Keys that arrive while one is on its way back are kept behind it, even one that another program
    // sent of the same key as the one on its way.
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 11, 120)));
    auto foreign = key(XCB_KEY_RELEASE, 10, 130);
    foreign.response_type |= kSent;
    EXPECT_TRUE(desk.arrives(foreign));
    EXPECT_FALSE(desk.serverDelivers()) << "the key sent again passes";
    desk.settle();
    EXPECT_EQ((QStringList{"passed up 10", "composed up 10", "step", "sent key 11", "passed key 11", "composed key 11", "step",
                           "sent up 10", "passed up 10", "composed up 10", "step"}),
              desk.logFrom(QStringLiteral("passed up 10")));

    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 13, 400))) << "taken in: the next key passes at once";
}

// Behind a kept key, what the user does waits its turn; what the window system tells the program about
// its windows, and a move of the focus within the program, pass at once.
TEST(KeyPacerTest, WhatTheUserDoesBehindAKeptKeyWaitsAndTheRestPasses)
{
    const struct {
        const char* what;
        xcb_generic_event_t event;
        bool focusInProgram;
        bool kept;
    } cases[] = {
        {"a press of a mouse button", pointerOrKey(XCB_BUTTON_PRESS, 1, 120), false, true},
        {"a release of a mouse button", pointerOrKey(XCB_BUTTON_RELEASE, 1, 120), false, true},
        {"a move of the mouse", pointerOrKey(XCB_MOTION_NOTIFY, 0, 120), false, true},
        {"the mouse entering a window", pointerOrKey(XCB_ENTER_NOTIFY, 0, 120), false, true},
        {"the mouse leaving a window", pointerOrKey(XCB_LEAVE_NOTIFY, 0, 120), false, true},
        {"the focus leaving the program", focus(XCB_FOCUS_OUT), false, true},
        {"the focus leaving for another window of the program", focus(XCB_FOCUS_OUT), true, false},
        {"the focus coming to another window of the program", focus(XCB_FOCUS_IN, kDialog), true, false},
        {"the window manager closing a window", message(Protocols, DeleteWindow), true, true},
        {"the window manager handing a window the focus", message(Protocols, TakeFocus), false, true},
        {"the window manager activating a window", message(ActiveWindow, 1), false, true},
        {"the window manager asking whether the program answers", message(Protocols, Ping), false, false},
        {"another message", message(OtherMessage, DeleteWindow), false, false},
        {"a part of a window to draw", plain(XCB_EXPOSE), false, false},
        {"a window moved", plain(XCB_CONFIGURE_NOTIFY), false, false},
        {"a property changed", plain(XCB_PROPERTY_NOTIFY), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desk desk;
        desk.focusHere = c.focusInProgram;
        EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 11, 110)));
        EXPECT_EQ(c.kept, desk.arrives(c.event));
        desk.settle();
        const QString name = nameOf(c.event);
        const QStringList after = desk.logFrom(QStringLiteral("sent key 11"));
        if (c.kept) {
            EXPECT_EQ((QStringList{"sent key 11", "passed key 11", "composed key 11", "step", "sent " + name, "passed " + name}),
                      after.mid(0, 6))
                << "sent again once the key before it was taken in";
        } else {
            EXPECT_EQ(QStringLiteral("passed ") + name, desk.log.at(1)) << "passed before the kept key";
        }
    }

    Desk desk;
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
    auto press = key(XCB_KEY_PRESS, 13, 130);
    EXPECT_FALSE(desk.pacer.nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &press, nullptr))
        << "another window system's events pass";
}

// Keys typed, a click on the next box, keys again, and the focus given to another program and back, all
// while the program is busy: each is taken in after the one before, a click or a key only once the
// program has taken in what the one before made (the click waits for the last key's composed text).
TEST(KeyPacerTest, ClicksAndTheFocusLeavingTheProgramAreTakenInAfterTheKeysTypedBefore)
{
    Desk desk;
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
    for (const xcb_generic_event_t& e :
         {key(XCB_KEY_RELEASE, 10, 105), pointerOrKey(XCB_MOTION_NOTIFY, 0, 106), pointerOrKey(XCB_BUTTON_PRESS, 1, 110),
          pointerOrKey(XCB_BUTTON_RELEASE, 1, 115), key(XCB_KEY_PRESS, 11, 120), focus(XCB_FOCUS_OUT), focus(XCB_FOCUS_IN)})
        EXPECT_TRUE(desk.arrives(e)) << nameOf(e).toStdString();
    desk.focusHere = true;
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 12, 130))) << "the focus back, a key typed then waits as well";
    desk.settle();
    EXPECT_EQ((QStringList{"passed key 10",
                           "composed key 10",
                           "step",
                           "sent up 10",
                           "passed up 10",
                           "composed up 10",
                           "step",
                           "sent move 106",
                           "passed move 106",
                           "sent press",
                           "passed press",
                           "clicked",
                           "sent release",
                           "passed release",
                           "sent key 11",
                           "passed key 11",
                           "composed key 11",
                           "step",
                           "sent focus out",
                           "passed focus out",
                           "sent focus in",
                           "passed focus in",
                           "sent key 12",
                           "passed key 12",
                           "composed key 12",
                           "step"}),
              desk.log);
}

// A move of the focus between the program's windows passes kept keys (the keys typed after the key that
// opened a window belong to it), but not once the focus has left the program: the focus coming back,
// and the window manager handing the program the focus, wait behind the leaving, kept or on its way.
TEST(KeyPacerTest, TheFocusComingBackWaitsBehindItsLeaving)
{
    for (const bool onItsWay : {false, true}) {
        SCOPED_TRACE(onItsWay ? "the leaving on its way" : "the leaving kept");
        Desk desk;
        EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 11, 110)));
        EXPECT_TRUE(desk.arrives(focus(XCB_FOCUS_OUT)));
        if (onItsWay) {
            Desk::turn();
            Desk::turn();
            ASSERT_EQ(1u, desk.fromServer.size());
            EXPECT_FALSE(desk.serverDelivers());
            Desk::turn();
            Desk::turn();
            ASSERT_EQ(1u, desk.fromServer.size());
            ASSERT_EQ(XCB_FOCUS_OUT, desk.fromServer.front().response_type);
        }
        desk.focusHere = true;
        EXPECT_TRUE(desk.arrives(focus(XCB_FOCUS_IN, kDialog)));
        EXPECT_TRUE(desk.arrives(message(Protocols, TakeFocus)));
        desk.settle();
        EXPECT_EQ((QStringList{"sent focus out", "passed focus out", "sent focus in", "passed focus in", "sent message",
                               "passed message"}),
                  desk.logFrom(QStringLiteral("sent focus out")));
    }
}

// Nothing kept waits for what cannot come: an event no window of the program can take is dropped, as the
// window system drops it; an event sent again that Qt takes out of its queue unread (a move of the mouse
// another follows, a window entered right after one was left) is given up once input the server made
// after it arrives, while input made before it does not count.
TEST(KeyPacerTest, AnEventThatCannotArriveDoesNotHoldUpTheOthers)
{
    {
        SCOPED_TRACE("no window");
        Desk desk;
        EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
        EXPECT_TRUE(desk.arrives(pointerOrKey(XCB_BUTTON_PRESS, 1, 110)));
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 12, 120)));
        desk.refused = XCB_BUTTON_PRESS;
        desk.settle();
        EXPECT_EQ((QStringList{"sent press", "sent key 12", "passed key 12", "composed key 12", "step"}),
                  desk.logFrom(QStringLiteral("sent press")));
    }
    {
        SCOPED_TRACE("taken out unread");
        Desk desk;
        EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
        for (const xcb_generic_event_t& e :
             {key(XCB_KEY_PRESS, 11, 110), pointerOrKey(XCB_LEAVE_NOTIFY, 0, 112), pointerOrKey(XCB_ENTER_NOTIFY, 0, 113)})
            EXPECT_TRUE(desk.arrives(e));
        Desk::turn();
        Desk::turn();
        ASSERT_EQ(1u, desk.fromServer.size());
        EXPECT_FALSE(desk.serverDelivers()) << "key 11";
        Desk::turn();
        Desk::turn();
        ASSERT_EQ(1u, desk.fromServer.size());
        EXPECT_FALSE(desk.serverDelivers()) << "the leaving";
        EXPECT_TRUE(desk.fromServer.empty()) << "the entering is sent only after Qt took the leaving in";
        Desk::turn();
        ASSERT_EQ(1u, desk.fromServer.size());
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 12, 120))) << "made before the entering was sent again";
        desk.qtDropsSent();
        Desk::turn();
        Desk::turn();
        EXPECT_TRUE(desk.fromServer.empty()) << "the entering is still awaited";
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 13, 130))) << "made after it: the entering was taken out";
        desk.settle();
        EXPECT_EQ((QStringList{"sent enter", "sent key 12", "passed key 12", "composed key 12", "step", "sent key 13",
                               "passed key 13", "composed key 13", "step"}),
                  desk.logFrom(QStringLiteral("sent enter")));
    }
}

// A window the program opens modally takes the keys typed right behind what opened it: until the focus
// reaches it (the window manager gives it, or the program itself once the window shows), the keys wait,
// and the program gives it the focus; then they go on in order. A focus that never comes holds them no
// longer than the wait allows (none here).
TEST(KeyPacerTest, KeysWaitForTheFocusToReachAModalWindowTheProgramOpened)
{
    for (const bool focusComes : {true, false}) {
        SCOPED_TRACE(focusComes ? "the focus comes" : "the focus does not come");
        Desk desk(focusComes ? KeyPacer::kFocusWaitMs : 0);
        desk.focusHere = true;
        desk.focusAwaited = true;
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 10, 100))) << "a key passed while the focus was awaited";
        EXPECT_TRUE(desk.arrives(key(XCB_KEY_RELEASE, 10, 110)));
        EXPECT_EQ(1, desk.focusGiven) << "the program did not give the modal window the focus";
        EXPECT_FALSE(desk.arrives(plain(XCB_MAP_NOTIFY))) << "the window shown";
        EXPECT_EQ(2, desk.focusGiven) << "the program did not give the modal window the focus once it showed";
        Desk::turn();
        Desk::turn();
        EXPECT_EQ(QStringList{QStringLiteral("passed window shown")}, desk.log)
            << "a key went on before the focus reached the modal window";
        if (focusComes) {
            desk.focusAwaited = false;
            EXPECT_FALSE(desk.arrives(focus(XCB_FOCUS_IN, kDialog))) << "the focus reaching the modal window waited";
        } else {
            // The wait runs out.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        desk.settle();
        const QStringList keys = desk.logFrom(QStringLiteral("sent key 10"));
        EXPECT_EQ((QStringList{QStringLiteral("sent key 10"), QStringLiteral("passed key 10"), QStringLiteral("composed key 10"),
                               QStringLiteral("step"), QStringLiteral("sent up 10"), QStringLiteral("passed up 10"),
                               QStringLiteral("composed up 10"), QStringLiteral("step")}),
                  keys)
            << desk.log.join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(desk.pacer.idle());
    }
}

}  // namespace
