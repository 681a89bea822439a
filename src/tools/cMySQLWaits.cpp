// cMySQL: the waits on the server -- every call of the library's non-blocking interface within what the
// user action has left, the window served meanwhile, and the guard that holds an answer to its time and size.
#include "tools/cMySQL.h"

#include <QSocketNotifier>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/tcp.h>
#include <netinet/in.h>
#endif

#include "tools/WaitBudget.h"
#include "tools/cMySQLShared.h"

using namespace cMySQLShared;

namespace {

// The most bytes the connection may receive for one statement's answer, all its packets together (its
// column descriptions too, which the library reads in one go).
constexpr qint64 kMostAnswerBytes = qint64(4) << 20;
constexpr qint64 kGuardGraceMs = 200;

// The bytes the connection has received so far; -1 where the system does not say.
qint64 receivedBytes(my_socket socket)
{
#ifdef Q_OS_LINUX
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && size >= offsetof(tcp_info, tcpi_bytes_received) + 8)
        return qint64(info.tcpi_bytes_received);
#else
    Q_UNUSED(socket);
#endif
    return -1;
}

// Keeps one statement's answer within its time and size while the library reads it, also where the
// library never has to wait and so never comes back to the program's own looks at the time: a server
// that sends its answer without a pause. A thread of its own looks every few milliseconds at the time
// and at the bytes the connection has received, and cuts the connection at the first bound passed, so
// that the library's read fails at once.
class AnswerGuard {
public:
    enum class Cut { None, Late, TooLarge };

    AnswerGuard(my_socket socket, qint64 milliseconds) : m_socket(socket), m_start(receivedBytes(socket))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax<qint64>(0, milliseconds));
        m_thread = std::thread([this, deadline] { watch(deadline); });
    }
    ~AnswerGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;

    Cut cut() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_cut;
    }

private:
    void watch(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            const auto next = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
            if (m_wake.wait_until(lock, next, [this] { return m_done; }))
                return;
            const qint64 received = receivedBytes(m_socket);
            if (std::chrono::steady_clock::now() >= deadline)
                m_cut = Cut::Late;
            else if (m_start >= 0 && received - m_start > kMostAnswerBytes)
                m_cut = Cut::TooLarge;
            if (m_cut != Cut::None) {
                ::shutdown(m_socket, 2 /* both ways */);
                return;
            }
        }
    }

    my_socket m_socket;
    qint64 m_start;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    Cut m_cut = Cut::None;
    std::thread m_thread;
};

}  // namespace

namespace cMySQLShared {

MySqlError goneAway()
{
    return MySqlError(CR_SERVER_GONE_ERROR, QStringLiteral("cMysql::query"), QStringLiteral("MySQL server has gone away"));
}

void throwIfEnded(const WaitBudget::Wait& wait)
{
    if (wait.cancelled())
        throw Cancelled();
    if (wait.exhausted())
        throw OutOfTime();
}

int awaitSocket(my_socket socket, int waitFor, WaitBudget::Wait& wait, Waited& outcome)
{
    int occurred = 0;
    const ServedWait::End end = wait.serve([&](ServedWait& served) {
        const std::pair<int, QSocketNotifier::Type> kinds[] = {{MYSQL_WAIT_READ, QSocketNotifier::Read},
                                                               {MYSQL_WAIT_WRITE, QSocketNotifier::Write},
                                                               {MYSQL_WAIT_EXCEPT, QSocketNotifier::Exception}};
        for (const auto& [flag, type] : kinds) {
            if (!(waitFor & flag))
                continue;
            auto* notifier = new QSocketNotifier(qintptr(socket), type, &served);
            QObject::connect(notifier, &QSocketNotifier::activated, &served, [&occurred, &served, notifier, flag = flag] {
                occurred |= flag;
                notifier->setEnabled(false);
                served.finish();
            });
        }
    });
    if (end == ServedWait::End::Finished)
        return occurred;
    outcome = end == ServedWait::End::Cancelled ? Waited::Cancelled : Waited::Late;
    return MYSQL_WAIT_TIMEOUT;
}

}  // namespace cMySQLShared

void cMySQL::waitWithin(WaitBudget::Wait& wait, const std::function<int()>& start, const std::function<int(int)>& resume)
{
    // Within the time the action has left, however slowly the server answers.
    switch (runWithin(m_record, &wait, start, resume)) {
    case Waited::Done: return;
    case Waited::Cancelled: m_connected = false; throw Cancelled();
    case Waited::Late: m_connected = false; throw OutOfTime();
    }
}

void cMySQL::runWithinBudget(const std::function<int()>& start, const std::function<int(int)>& resume)
{
    WaitBudget::Wait wait;
    startable(wait);
    waitWithin(wait, start, resume);
}

void cMySQL::startable(const WaitBudget::Wait& wait) const
{
    if (!m_record || !m_connected)
        throw goneAway();
    throwIfEnded(wait);
}

void cMySQL::runFailable(const QString& source, const std::function<int(int*)>& start,
                         const std::function<int(int*, int)>& resume)
{
    int failed = 0;
    runWithinBudget([&] { return start(&failed); }, [&](int occurred) { return resume(&failed, occurred); });
    if (failed != 0)
        throw lastError(source);
}

void cMySQL::pingWithinBudget(const QString& source)
{
    runFailable(
        source, [&](int* failed) { return mysql_ping_start(failed, m_record); },
        [&](int* failed, int occurred) { return mysql_ping_cont(failed, m_record, occurred); });
}

std::unique_ptr<TextRecordset> cMySQL::guarded(WaitBudget::Wait& wait,
                                               const std::function<std::unique_ptr<TextRecordset>()>& read)
{
    // A little past the wait's own end, which the program's looks at the time meet first whenever the
    // library comes back to them.
    const AnswerGuard guard(mysql_get_socket(m_record), wait.milliseconds() + kGuardGraceMs);
    // Whatever the library made of a connection the guard cut, the answer ended at the guard's bound.
    const auto bounded = [&] {
        switch (guard.cut()) {
        case AnswerGuard::Cut::None: return;
        case AnswerGuard::Cut::Late: m_connected = false; throw OutOfTime();
        case AnswerGuard::Cut::TooLarge: m_connected = false; throw TooLarge();
        }
    };
    std::unique_ptr<TextRecordset> answer;
    try {
        answer = read();
    } catch (const AppError&) {
        bounded();
        throw;
    }
    bounded();
    return answer;
}
