#include "db/KeptRows.h"

// The engine with its key calls.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <QDataStream>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/OwnTempFiles.h"
#include "db/DBReadRun.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"

namespace {

/// The rows of one statement as the engine gave them, kept in a database of their own in a temporary
/// folder, encrypted with a random key. Rows are gathered in memory while the statement reads and written
/// out only before a settling run, so that keeping them adds nothing to the time the statement holds the
/// file, nor to a run that counts.
class RowStore {
public:
    RowStore() = default;
    ~RowStore()
    {
        if (m_db)
            sqlite3_close(m_db);
    }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    /// Adds a row read (packed in memory until write()).
    void add(const QueryRow& row)
    {
        const int fields = row.fieldCount();
        m_columns = fields;
        for (int i = 0; i < fields; ++i) {
            const QueryRow::Kind kind = row.fieldKind(i);
            m_pending.append(char(kind));
            switch (kind) {
            case QueryRow::Kind::Integer: putRaw(row.fieldInteger(i)); break;
            case QueryRow::Kind::Real: putRaw(row.fieldReal(i)); break;
            case QueryRow::Kind::Text:
            case QueryRow::Kind::Blob: {
                const QByteArrayView bytes = kind == QueryRow::Kind::Text ? row.fieldUtf8(i) : row.fieldBlob(i);
                putRaw(quint32(bytes.size()));
                m_pending.append(bytes.data(), bytes.size());
                break;
            }
            case QueryRow::Kind::Null: break;
            }
        }
        ++m_pendingRows;
    }

    /// Writes the rows gathered to the store; false when it cannot be made or written.
    bool write()
    {
        if (!open())
            return false;
        bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* insert = nullptr;
        QString sql = QStringLiteral("INSERT INTO r VALUES (");
        for (int i = 0; i < m_columns; ++i)
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        sql += QLatin1Char(')');
        ok = ok && sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &insert, nullptr) == SQLITE_OK;
        const char* at = m_pending.constData();
        const char* const end = at + m_pending.size();
        for (qint64 r = 0; ok && r < m_pendingRows; ++r) {
            for (int c = 1; c <= m_columns && at < end; ++c) {
                const auto kind = QueryRow::Kind(*at++);
                switch (kind) {
                case QueryRow::Kind::Integer: sqlite3_bind_int64(insert, c, takeRaw<qint64>(at)); break;
                case QueryRow::Kind::Real: sqlite3_bind_double(insert, c, takeRaw<double>(at)); break;
                case QueryRow::Kind::Text:
                case QueryRow::Kind::Blob: {
                    const auto size = takeRaw<quint32>(at);
                    if (kind == QueryRow::Kind::Text)
                        sqlite3_bind_text(insert, c, at, int(size), SQLITE_STATIC);
                    else
                        sqlite3_bind_blob(insert, c, at, int(size), SQLITE_STATIC);
                    at += size;
                    break;
                }
                case QueryRow::Kind::Null: sqlite3_bind_null(insert, c); break;
                }
            }
            ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        }
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        m_pending.clear();
        m_pending.squeeze();
        m_pendingRows = 0;
        return ok;
    }

    /// Hands every row kept to `each`, in the order read, under the statement's column names; the number
    /// of rows, or -1 when the store cannot be read.
    int replay(const QStringList& names, const std::function<void(const QueryRow&)>& each) const
    {
        sqlite3_stmt* rows = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, "SELECT * FROM r ORDER BY rowid", -1, &rows, nullptr) != SQLITE_OK)
            return -1;
        struct Finalize {
            sqlite3_stmt* rows;
            ~Finalize() { sqlite3_finalize(rows); }
        } finalize{rows};
        int count = 0;
        const QueryRow row(rows, names);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
            each(row);
            ++count;
        }
        return rc == SQLITE_DONE ? count : -1;
    }

private:
    template <class T>
    void putRaw(T value)
    {
        m_pending.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template <class T>
    static T takeRaw(const char*& at)
    {
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }

    bool open()
    {
        if (m_db)
            return true;
        if (!m_folder.isValid())
            return false;
        std::array<unsigned char, 32> key{};
        if (RAND_bytes(key.data(), int(key.size())) != 1)
            return false;
        const QByteArray path = m_folder.filePath(QStringLiteral("rows.db")).toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            return false;
        // Given as raw key data (x'…', in hex): the engine takes it as the cipher's key as it is. Given as a
        // passphrase, it would stretch it first (a tenth of a second for every store, and a report may keep
        // dozens of statements), which a random key has no need of.
        std::array<char, 2 + 2 * std::tuple_size_v<decltype(key)> + 1> text{};
        text[0] = 'x';
        text[1] = '\'';
        static const char kHex[] = "0123456789abcdef";
        for (size_t i = 0; i < key.size(); ++i) {
            text[2 + 2 * i] = kHex[key[i] >> 4];
            text[3 + 2 * i] = kHex[key[i] & 0xf];
        }
        text.back() = '\'';
        const bool keyed = sqlite3_key(m_db, text.data(), int(text.size())) == SQLITE_OK;
        OPENSSL_cleanse(text.data(), text.size());
        key.fill(0);
        QString create = QStringLiteral("CREATE TABLE r (");
        for (int i = 0; i < m_columns; ++i)
            create += (i == 0 ? QString() : QStringLiteral(", ")) + QStringLiteral("c%1").arg(i);
        if (m_columns == 0)
            create += QStringLiteral("c0");
        create += QLatin1Char(')');
        return keyed
               && sqlite3_exec(m_db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr)
                      == SQLITE_OK
               && sqlite3_exec(m_db, create.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    QTemporaryDir m_folder{OwnTempFiles::nameTemplate(QStringLiteral("kept"))};
    sqlite3* m_db = nullptr;
    int m_columns = 0;
    QByteArray m_pending;
    qint64 m_pendingRows = 0;
};

/// One statement's rows as a run kept them: what it read and the marks before it, its column names and the
/// rows (none when the read did not end, or they could not be kept).
struct KeptStatement {
    DBReadRuns::ReadBasis basis;
    QStringList names;
    std::shared_ptr<RowStore> rows;
};

}  // namespace

int DBQueryRowsKept(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    if (DBReadRuns::current() == DBReadRuns::Run::None || DBInWriteTransaction())
        return DBQueryRows(sql, values, each);
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << sql << values;
    }
    const std::shared_ptr<KeptStatement> kept = DBReadRuns::kept<KeptStatement>(key);
    if (kept->rows && kept->basis.holds(false)) {
        const int replayed = kept->rows->replay(kept->names, each);
        if (replayed >= 0)
            return replayed;
    }
    kept->rows.reset();
    DBReadRuns::ReadBasis basis = DBReadRuns::ReadBasis::before();
    auto rows = std::make_shared<RowStore>();
    QStringList names;
    int count = 0;
    {
        const ReadTables::Recording recording = basis.recording();
        count = DBQueryRows(sql, values, [&](const QueryRow& row) {
            if (names.isEmpty())
                names = row.fieldNames();
            rows->add(row);
            each(row);
        });
    }
    DBReadRuns::noteKeptRowsRead(count);
    if (count > 0) {
        // Written out only for a settling run, and before it holds the file: a run that counts keeps
        // nothing, and a quiet report pays nothing for the keeping but the rows in memory.
        DBReadRuns::beforeSettling([kept, rows, basis = std::move(basis), names = std::move(names)] {
            if (rows->write()) {
                kept->basis = basis;
                kept->names = names;
                kept->rows = rows;
            }
        });
    }
    return count;
}

std::vector<std::pair<qint64, qint64>> DBKeyRanges(const QString& table, const QString& keyColumn, qint64 keys)
{
    std::optional<std::pair<qint64, qint64>> span;
    // Each in a subquery of its own: both in one would scan the table.
    DBQueryRows(QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(keyColumn, table), {},
                [&span](const QueryRow& row) {
                    if (!row.fieldIsNull(0) && !row.fieldIsNull(1))
                        span = std::pair(row.fieldInteger(0), row.fieldInteger(1));
                });
    std::vector<std::pair<qint64, qint64>> ranges;
    if (!span || keys < 1)
        return ranges;
    for (qint64 first = span->first;;) {
        // Counted without overflow near the greatest key.
        const qint64 last = span->second - first < keys ? span->second : first + keys - 1;
        ranges.emplace_back(first, last);
        if (last == span->second)
            break;
        first = last + 1;
    }
    return ranges;
}
