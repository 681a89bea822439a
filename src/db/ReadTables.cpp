#include "db/ReadTables.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <cstring>
#include <vector>

#include "core/WorkerThreads.h"

namespace ReadTables {

namespace {

/// The tables the engine named while the calling thread prepared a statement to be told them (of()); the
/// engine's other prepares are passed over.
thread_local bool t_telling = false;
thread_local std::vector<QString> t_named;
/// The Recording that stands on the calling thread, the innermost.
thread_local Recording* t_recording = nullptr;

/// The tables each statement text reads, as its prepare said: kept for the statements prepared again, and for
/// those a connection keeps prepared (their text is looked up at their first step). Bounded: a text not found
/// is prepared once more to be told.
constexpr qsizetype kTextsKept = 4096;
std::mutex s_textsLock;
QHash<QByteArray, QStringList> s_texts;

const char* const kWatchedKey = "equip.readTables";

/// The tables of the file that a statement reads: not the engine's catalogue, nor the schema's functions
/// (pragma_table_info and the like), whose answers change only with the schema.
int authorize(void*, int action, const char* table, const char*, const char* database, const char*)
{
    if (t_telling && action == SQLITE_READ && table && database && std::strcmp(database, "main") == 0
        && std::strncmp(table, "sqlite_", 7) != 0 && std::strncmp(table, "pragma_", 7) != 0)
        t_named.push_back(QString::fromUtf8(table).toLower());
    return SQLITE_OK;
}

QStringList namedSoFar()
{
    QStringList tables;
    for (const QString& table : t_named)
        if (!tables.contains(table))
            tables.append(table);
    t_named.clear();
    return tables;
}

/// Stands the records `from` on (innermost first) on the calling thread while `work` runs.
void standing(const std::vector<std::shared_ptr<Record>>& records, size_t from, const std::function<void()>& work)
{
    if (from == records.size()) {
        work();
        return;
    }
    // The outer ones first, so that the innermost stands last.
    standing(records, from + 1, [&] {
        const Recording recording(records[from]);
        work();
    });
}

/// The works a computation hands to the worker threads record what they read where it records.
[[maybe_unused]] const bool s_carried = (WorkerThreads::carryAlong([]() -> WorkerThreads::Carried {
                                             std::vector<std::shared_ptr<Record>> records;
                                             for (const Recording* r = t_recording; r; r = r->outer())
                                                 records.push_back(r->record());
                                             if (records.empty())
                                                 return {};
                                             return [records](const std::function<void()>& work) { standing(records, 0, work); };
                                         }),
                                         true);

}  // namespace

void watch(sqlite3* db)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_set_clientdata(db, kWatchedKey, db, nullptr);
}

QStringList of(sqlite3_stmt* statement)
{
    const char* const sql = sqlite3_sql(statement);
    if (!sql)
        return {};
    const QByteArray text(sql);
    {
        const std::lock_guard lock(s_textsLock);
        if (const auto known = s_texts.constFind(text); known != s_texts.constEnd())
            return *known;
    }
    sqlite3* const db = sqlite3_db_handle(statement);
    if (!sqlite3_get_clientdata(db, kWatchedKey))
        return {QString::fromLatin1(kUnknown)};
    // Prepared once more, to be told: the engine names the tables at every prepare on a watched connection.
    t_named.clear();
    t_telling = true;
    sqlite3_stmt* again = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &again, nullptr);
    sqlite3_finalize(again);
    t_telling = false;
    QStringList tables = namedSoFar();
    if (rc != SQLITE_OK)
        return {QString::fromLatin1(kUnknown)};
    const std::lock_guard lock(s_textsLock);
    if (s_texts.size() >= kTextsKept)
        s_texts.clear();
    s_texts.insert(text, tables);
    return tables;
}

void Record::add(const QStringList& tables)
{
    const std::lock_guard lock(m_lock);
    for (const QString& table : tables)
        m_tables.insert(table);
}

QSet<QString> Record::tables() const
{
    const std::lock_guard lock(m_lock);
    return m_tables;
}

Recording::Recording(std::shared_ptr<Record> record) : m_record(std::move(record))
{
    if (!m_record)
        return;
    m_outer = t_recording;
    t_recording = this;
}

Recording::~Recording()
{
    if (m_record)
        t_recording = m_outer;
}

void noteStatement(sqlite3_stmt* statement)
{
    if (!t_recording)
        return;
    const QStringList tables = of(statement);
    for (Recording* r = t_recording; r; r = r->m_outer)
        r->m_record->add(tables);
}

}  // namespace ReadTables
