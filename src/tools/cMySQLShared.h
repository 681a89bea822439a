#pragma once
// What the files of cMySQL share among themselves: the failures of the program's own making, the text
// sent in the code page, and the run of a call of the library's non-blocking interface within a wait.
// Not for use outside those files (callers go through tools/cMySQL.h).

#include <mysql.h>
#include <errmsg.h>

#include <QByteArray>
#include <QString>
#include <QTimer>

#include "core/AppError.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"

namespace cMySQLShared {

// A text the code page cannot carry to the server: said in words, naming the character -- never one of
// the account's password, which the user neither typed nor may see.
class UnwritableText : public AppError {
public:
    explicit UnwritableText(const QString& character)
        : AppError(0,
                   QStringLiteral("서버로 보낼 수 없는 글자(%1)가 들어 있습니다.").arg(character) + QStringLiteral("\r\n")
                       + QStringLiteral("이 글자를 빼고 다시 입력해 주십시오."),
                   Words::Own)
    {
    }
    static UnwritableText inPassword()
    {
        return UnwritableText(QStringLiteral("서버 계정의 암호에 서버로 보낼 수 없는 글자가 들어 있습니다.")
                                  + QStringLiteral("\r\n") + QStringLiteral("관리자에게 서버 계정 설정을 요청하세요."),
                              0);
    }

private:
    UnwritableText(const QString& text, int) : AppError(0, text, Words::Own) {}
};

// The user action's time for waiting on the servers is used up: the step is not started.
class OutOfTime : public AppError {
public:
    OutOfTime()
        : AppError(CR_SERVER_LOST,
                   QStringLiteral("서버의 응답을 기다릴 시간이 다 되었습니다.") + QStringLiteral("\r\n")
                       + QStringLiteral("잠시후 다시 시도하여 주십시오."),
                   Words::Own)
    {
    }
};

// The user stopped the action's waits: the step ends without a box of its own.
class Cancelled : public AppError {
public:
    Cancelled() : AppError(CR_SERVER_LOST, QStringLiteral("서버의 응답을 기다리지 않고 취소하였습니다."), Words::Own) {}
};

// The server sent more than any answer of the program's statements holds.
class TooLarge : public AppError {
public:
    TooLarge()
        : AppError(CR_NET_PACKET_TOO_LARGE,
                   QStringLiteral("서버의 응답이 너무 커서 받지 않았습니다.") + QStringLiteral("\r\n")
                       + QStringLiteral("잠시후 다시 시도하여 주십시오."),
                   Words::Own)
    {
    }
};

// The text in the code page; throws UnwritableText naming the first character it cannot carry.
QByteArray toAnsi(const QString& text);

// A C string for an optional library argument: null for an empty text.
inline const char* orNull(const QByteArray& bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

// The connection is not there (never made, or dropped): what a step on it fails with.
MySqlError goneAway();

// Throws when a wait may not start: the action cancelled, or no time left.
void throwIfEnded(const WaitBudget::Wait& wait);

// The box of a failure: `numbered` (the number and the library's or the server's words), or the text alone where
// it is the program's own (AppError::inOwnWords).
QString boxText(const AppError& error, const QString& numbered);

// How a call of the library's non-blocking interface ended.
enum class Waited { Done, Late, Cancelled };

// Waits until the socket is ready for what the library waits for, serving the window meanwhile, within
// what the wait has left. Returns what occurred, as the library takes it: MYSQL_WAIT_TIMEOUT alone when
// the wait ended first (its outcome then says why).
int awaitSocket(my_socket socket, int waitFor, WaitBudget::Wait& wait, Waited& outcome);

// Runs one call of the library's non-blocking interface (its _start and _cont functions) to its end.
// While the call waits on the server the window is served, and it waits no longer than the wait has
// left, however the server spreads its bytes; past it, or on a cancel, the waits end as timed out, so
// the call fails and the library drops the connection. Without a wait nothing is waited for.
template <typename Start, typename Continue>
Waited runWithin(MYSQL* record, WaitBudget::Wait* wait, Start start, Continue resume)
{
    int status = start();
    Waited outcome = Waited::Done;
    while (status != 0) {
        int occurred = MYSQL_WAIT_TIMEOUT;
        if (!wait) {
            outcome = Waited::Late;
        } else if (outcome == Waited::Done) {
            if (status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT)) {
                occurred = awaitSocket(mysql_get_socket(record), status, *wait, outcome);
            } else {
                // A time-out of the library's own, without the socket.
                const qint64 own = qint64(mysql_get_timeout_value_ms(record));
                const ServedWait::End end =
                    wait->serve([own](ServedWait& served) { QTimer::singleShot(own, &served, [&served] { served.finish(); }); });
                if (end != ServedWait::End::Finished)
                    outcome = end == ServedWait::End::Cancelled ? Waited::Cancelled : Waited::Late;
            }
        }
        status = resume(occurred);
    }
    return outcome;
}

}  // namespace cMySQLShared
