#include "db/LockCalls.h"

#include <QByteArray>
#include <atomic>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace LockCalls {

namespace {

const char* const kAnswersVariable = "EQUIP_LOCK_ANSWERS";

/// How this process answers; read from the environment at the first call.
std::atomic<int> s_answers{-1};

}  // namespace

void answerAs(Answers answers)
{
    s_answers = int(answers);
    switch (answers) {
    case Answers::System: qunsetenv(kAnswersVariable); break;
    case Answers::RangeAsked: qputenv(kAnswersVariable, "range-asked"); break;
    case Answers::RangeAskedOwnToo: qputenv(kAnswersVariable, "range-asked-own-too"); break;
    case Answers::None: qputenv(kAnswersVariable, "none"); break;
    }
}

Answers answers()
{
    int answers = s_answers;
    if (answers < 0) {
        const QByteArray named = qgetenv(kAnswersVariable);
        answers = int(named == "range-asked"           ? Answers::RangeAsked
                      : named == "range-asked-own-too" ? Answers::RangeAskedOwnToo
                      : named == "none"                ? Answers::None
                                                       : Answers::System);
        s_answers = answers;
    }
    return Answers(answers);
}

#ifdef Q_OS_UNIX

struct flock question(long long from, long long to)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(from);
    range.l_len = to == kToTheEnd ? 0 : off_t(to - from);
    return range;
}

int lockCall(int fd, int command, struct flock* range)
{
    const Answers way = answers();
    if (way == Answers::None) {
        errno = ENOLCK;
        return -1;
    }
    if (command != F_GETLK || way == Answers::System)
        return ::fcntl(fd, command, range);
    const struct flock asked = *range;
#ifdef F_OFD_GETLK
    if (way == Answers::RangeAskedOwnToo) {
        // The client's own list holds this process's locks as well: a question of the open file (not of the
        // process) meets them, and the client names such a lock as it is.
        struct flock any = asked;
        any.l_pid = 0;
        if (::fcntl(fd, F_OFD_GETLK, &any) == 0 && any.l_type != F_UNLCK && any.l_pid == ::getpid()) {
            *range = any;
            return 0;
        }
    }
#endif
    // Another's lock: the client tried the range asked on the server, and names that.
    if (::fcntl(fd, F_GETLK, range) != 0)
        return -1;
    if (range->l_type != F_UNLCK) {
        range->l_start = asked.l_start;
        range->l_len = asked.l_len;
        range->l_whence = SEEK_SET;
    }
    return 0;
}

bool named(int fd, long long from, long long to, struct flock* answer)
{
    struct flock range = question(from, to);
    const bool held = lockCall(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    if (answer)
        *answer = range;
    return held;
}

#endif

}  // namespace LockCalls
