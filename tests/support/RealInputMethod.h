#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

/// The cases that type through a real Korean input method: they run on the virtual X screen that
/// scripts/test.sh starts, with ibus-daemon and its Hangul engine (2-set layout, Hangul mode), and send
/// their keys through the X server, as a keyboard does. Their suites are named "...RealImeTest"; CTest
/// runs them one at a time, under the xcb platform with the ibus input method.
namespace RealInputMethod {

/// Called before the application is made: under the xcb platform, points the program at the display,
/// the ibus input method and the session bus that scripts/test.sh started; without them (the tests run
/// another way) the program runs offscreen and the cases skip.
void prepare();
/// The program runs on that display with the input method.
bool ready();

/// The X key names of a sequence: each argument that names a key ("Return", "F2", "Escape", "space") is
/// taken as it is, any other is split into one key a character (2-set keys such as "zmffoavm" for
/// 클램프, digits).
QStringList keys(std::initializer_list<const char*> parts);
/// Starts typing the keys through the X server to the window that has the keyboard, a press and a
/// release each, delayMs apart (0: as fast as the server takes them); the process ends when all are sent.
std::unique_ptr<QProcess> type(const QStringList& keys, int delayMs);

}  // namespace RealInputMethod

#define SKIP_WITHOUT_REAL_INPUT_METHOD()                                                                                         \
    do {                                                                                                                         \
        if (!RealInputMethod::ready())                                                                                           \
            GTEST_SKIP() << "the X screen with the Korean input method runs only under scripts/test.sh";                         \
    } while (false)
