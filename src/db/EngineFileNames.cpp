#include "db/EngineFileNames.h"

#include <QFile>
#include <cstring>

#include "db/EngineFiles.h"
#include "db/SideFileTexts.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace EngineFileNames {

namespace {

/// The end of a rollback journal's name.
constexpr char kJournalEnd[] = "-journal";

}  // namespace

bool isJournalName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t end = sizeof kJournalEnd - 1;
    return length > end && std::strcmp(name + length - end, kJournalEnd) == 0;
}

#ifdef Q_OS_UNIX

unsigned notAJournal(const char* name)
{
    struct stat st {};
    if (!name || ::lstat(name, &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) ? 0 : unsigned(st.st_mode);
}

#else

unsigned notAJournal(const char*)
{
    return 0;
}

#endif

}  // namespace EngineFileNames

namespace EngineFiles {

QString journalInTheWay(const QString& databaseFile)
{
    const QString journal = databaseFile + QString::fromLatin1(EngineFileNames::kJournalEnd);
    const unsigned mode = EngineFileNames::notAJournal(QFile::encodeName(journal).constData());
    return mode == 0 ? QString() : SideFileTexts::journalInTheWay(journal, mode);
}

}  // namespace EngineFiles
