#include "db/LongReads.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "db/ByteLocks.h"

namespace LongReads {

/// The file's descriptor, and how many holds of this process stand on each mark (the locks of one
/// process on one byte are one lock: the last hold lets it go).
struct ReadersFile {
    int fd = -1;
    int held[2] = {0, 0};
    ~ReadersFile() { ByteLocks::closeSideFile(fd); }
};

namespace {

const char* const kReadersKey = "equip.longReads";

ReadersFile* fileOf(sqlite3* db)
{
    return db ? static_cast<ReadersFile*>(sqlite3_get_clientdata(db, kReadersKey)) : nullptr;
}

}  // namespace

void attach(sqlite3* db, const QString& databaseFile)
{
    // Where the file cannot serve, saves commit as they would without it: nothing is said.
    const int fd = ByteLocks::openSideFile(databaseFile + QStringLiteral("-readers"));
    if (fd < 0)
        return;
    auto* file = new ReadersFile;
    file->fd = fd;
    sqlite3_set_clientdata(db, kReadersKey, file, [](void* data) { delete static_cast<ReadersFile*>(data); });
}

Hold::Hold(sqlite3* db, Mark mark) : m_mark(mark)
{
    ReadersFile* file = fileOf(db);
    if (!file || (file->held[int(mark)] == 0 && !ByteLocks::setLock(file->fd, ByteLocks::Lock::Shared, int(mark), 1)))
        return;
    ++file->held[int(mark)];
    m_file = file;
}

Hold::~Hold()
{
    if (m_file && --m_file->held[int(m_mark)] == 0)
        ByteLocks::setLock(m_file->fd, ByteLocks::Lock::None, int(m_mark), 1);
}

bool ofAnother(sqlite3* db, Mark mark)
{
    const ReadersFile* file = fileOf(db);
    // The locks of this process never stand in the way of its own: the system names only others'.
    return file && ByteLocks::heldByAnother(file->fd, int(mark), 1);
}

void letWaitingSaversGo(sqlite3* db)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLetSaversGoMs);
    while (ofAnother(db, Mark::SaveWaits) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace LongReads
