#include "db/LongReads.h"

#include <sqlite3.h>

#include <QByteArray>

#include "db/ByteLocks.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace LongReads {

bool earlierBuildsReportReads(sqlite3* db)
{
#ifdef Q_OS_UNIX
    const char* const name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name)
        return false;
    // The open never waits (a pipe of that name would wait for a writer) and never follows a link.
    const QByteArray path = QByteArray(name) + "-readers";
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // This process holds no lock on the file: closing it lets go of nothing.
    const bool reads = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ByteLocks::heldByAnother(fd, 0, 1);
    ByteLocks::closeSideFile(fd);
    return reads;
#else
    Q_UNUSED(db);
    return false;
#endif
}

}  // namespace LongReads
