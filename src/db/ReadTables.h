#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

/// Which tables of a connection's main database each statement reads, as the engine says when it prepares
/// the statement (its authorizer names every table and column a statement reads, those behind a view
/// included), and a record of the tables the statements of a piece of work read, on whatever threads that
/// work runs. So what a report keeps from one run to the next knows every table it read without its code
/// naming them: a statement added later is recorded as well.
namespace ReadTables {

/// Has the engine say, at every prepare on db, which tables the statement reads. openConnection does so for
/// every connection it opens.
void watch(sqlite3* db);

/// What stands for the tables of a statement that could not be told (prepared on a connection that is not
/// watched, or that no longer prepares): no table of the file has that name, and nothing counts its writes.
inline constexpr const char* kUnknown = "?";

/// The tables of the main database that `statement` reads (lower case), as its prepare said; kUnknown where
/// that cannot be told.
QStringList of(sqlite3_stmt* statement);

/// The tables read by the statements of some work: the statements begun on a thread while a Recording of it
/// stands there add theirs. Thread-safe.
class Record {
public:
    void add(const QStringList& tables);
    /// The tables read so far, lower case.
    QSet<QString> tables() const;

private:
    mutable std::mutex m_lock;
    QSet<QString> m_tables;
};

/// Makes `record` the one the calling thread's statements add their tables to while it lives; the record
/// made so before (an outer piece of work's) gets them as well. Nothing when `record` is null. The works
/// that the thread hands to the worker threads (core/WorkerThreads.h) record for it too.
class Recording {
public:
    explicit Recording(std::shared_ptr<Record> record);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    const Recording* outer() const { return m_outer; }
    const std::shared_ptr<Record>& record() const { return m_record; }

private:
    std::shared_ptr<Record> m_record;
    Recording* m_outer = nullptr;
    friend void noteStatement(sqlite3_stmt* statement);
};

/// For the statement layer: `statement` begins its first step on the calling thread.
void noteStatement(sqlite3_stmt* statement);

}  // namespace ReadTables
