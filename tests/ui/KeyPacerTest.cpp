// The keys of the X window system handed to the program at its own pace: a key that arrives before the
// program has taken in what the input method made of the key before is kept, and sent again once it
// has, in the order typed, whatever else arrives meanwhile.
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "ui/KeyPacer.h"

namespace {

constexpr uint8_t kSent = 0x80;

xcb_key_press_event_t key(uint8_t type, uint8_t code, quint32 time)
{
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = time;
    event.event = 0x400001;
    event.state = XCB_MOD_MASK_SHIFT;
    return event;
}

/// Stands for the program and the X server around a pacer: what the input method makes of a key that
/// passes is posted to the program (as Qt's input method does), and the program's answer to it posts a
/// step of its own (as a text box queues a selection for once the focus has moved). A key the pacer
/// sends again comes back from the server as a sent event.
class Desk : public QObject {
public:
    Desk()
        : pacer([this](xcb_key_press_event_t& k) {
              log << QStringLiteral("sent %1").arg(k.detail);
              if (k.detail == refused)
                  return false;
              k.event = 0x400002;
              fromServer.push_back(k);
              return true;
          })
    {
    }

    /// The window system hands the key over; what passes goes to the input method.
    bool arrives(xcb_key_press_event_t k)
    {
        const bool kept = pacer.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &k, nullptr);
        if (!kept) {
            log << QStringLiteral("passed %1").arg(k.detail);
            QCoreApplication::postEvent(this, new Composed(k.detail));
        }
        return kept;
    }
    /// The server delivers the oldest key sent again.
    bool serverDelivers()
    {
        xcb_key_press_event_t k = fromServer.front();
        fromServer.erase(fromServer.begin());
        k.response_type |= kSent;
        return arrives(k);
    }
    /// One turn of the event loop over what is posted.
    static void turn() { QCoreApplication::sendPostedEvents(); }

    bool event(QEvent* e) override
    {
        if (e->type() == Composed::kType) {
            const int code = static_cast<Composed*>(e)->code;
            if (code < 0) {
                log << QStringLiteral("step %1").arg(-code);
            } else {
                log << QStringLiteral("composed %1").arg(code);
                QCoreApplication::postEvent(this, new Composed(-code));
            }
            return true;
        }
        return QObject::event(e);
    }

    KeyPacer pacer;
    QStringList log;
    std::vector<xcb_key_press_event_t> fromServer;
    int refused = -1;

private:
    struct Composed : QEvent {
        static inline const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
        explicit Composed(int c) : QEvent(kType), code(c) {}
        int code;
    };
};

TEST(KeyPacerTest, KeysThatArriveBeforeTheProgramTookInTheLastOneAreSentAgainInOrderOnceItHas)
{
    Desk desk;
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100))) << "the program was waiting: the key passes";
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_RELEASE, 10, 110)));
    EXPECT_EQ((QStringList{QStringLiteral("passed 10")}), desk.log);
    Desk::turn();
    // The program answered the composed text by a step of its own, still to come: nothing is sent yet.
    EXPECT_EQ((QStringList{QStringLiteral("passed 10"), QStringLiteral("composed 10")}), desk.log);
    Desk::turn();
    ASSERT_EQ(1u, desk.fromServer.size());
    EXPECT_EQ((QStringList{QStringLiteral("step 10"), QStringLiteral("sent 10")}), desk.log.mid(2))
        << "the release, after the program's step";
    EXPECT_EQ(110u, desk.fromServer.front().time) << "a key sent again keeps its stamp";
    EXPECT_EQ(XCB_MOD_MASK_SHIFT, desk.fromServer.front().state) << "and its modifiers";

    // Keys that arrive while one is on its way back are kept behind it, even one that another program
    // sent of the same key as the one on its way.
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 11, 120)));
    auto foreign = key(XCB_KEY_RELEASE, 10, 130);
    foreign.response_type |= kSent;
    EXPECT_TRUE(desk.arrives(foreign));
    EXPECT_FALSE(desk.serverDelivers()) << "the key sent again passes";
    for (int turns = 0; turns < 6; ++turns) {
        Desk::turn();
        while (!desk.fromServer.empty())
            EXPECT_FALSE(desk.serverDelivers());
    }
    const QStringList taken{QStringLiteral("passed 10"), QStringLiteral("composed 10"), QStringLiteral("step 10")};
    const QStringList after{QStringLiteral("sent 11"),     QStringLiteral("passed 11"), QStringLiteral("composed 11"),
                            QStringLiteral("step 11"),     QStringLiteral("sent 10"),   QStringLiteral("passed 10"),
                            QStringLiteral("composed 10"), QStringLiteral("step 10")};
    EXPECT_EQ(taken + QStringList{QStringLiteral("sent 10")} + taken + after, desk.log);

    Desk::turn();
    Desk::turn();
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 13, 400))) << "taken in: the next key passes at once";
}

TEST(KeyPacerTest, OnlyKeysAreKeptAndAKeyNoWindowCanTakeIsDropped)
{
    Desk desk;
    EXPECT_FALSE(desk.arrives(key(XCB_KEY_PRESS, 10, 100)));
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 11, 110)));
    EXPECT_TRUE(desk.arrives(key(XCB_KEY_PRESS, 12, 120)));
    xcb_generic_event_t other{};
    for (const uint8_t type : {XCB_BUTTON_PRESS, XCB_MOTION_NOTIFY, XCB_FOCUS_IN, XCB_EXPOSE}) {
        other.response_type = type;
        EXPECT_FALSE(desk.pacer.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &other, nullptr)) << int(type);
    }
    auto press = key(XCB_KEY_PRESS, 13, 130);
    EXPECT_FALSE(desk.pacer.nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &press, nullptr))
        << "another window system's events pass";

    desk.refused = 11;
    Desk::turn();
    Desk::turn();
    EXPECT_EQ((QStringList{QStringLiteral("passed 10"), QStringLiteral("composed 10"), QStringLiteral("step 10"),
                           QStringLiteral("sent 11"), QStringLiteral("sent 12")}),
              desk.log);
    ASSERT_EQ(1u, desk.fromServer.size());
    EXPECT_EQ(12, desk.fromServer.front().detail);
}

}  // namespace
