#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/OptionValues.h"
#include "db/QueryRow.h"
#include "db/TableDef.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

/// The audit stamps of a row: the user codes and database times of its insert and of its last save.
struct AuditStamps {
    qint64 insEmp = 0;
    QString insDate;
    qint64 editEmp = 0;
    QString editDate;
};

/// A table and the row struct of a repository, declared once: each field names its column (kind,
/// default, collation) and the member of the struct that holds it. From that one list come the table's
/// declaration for the schema registry, the column lists of SELECT, INSERT and UPDATE, and the mapping
/// between a row set and the struct. The audit columns follow from the table's prefix and map to one
/// AuditStamps member.
///
/// Failures follow the repository convention (db/modMDB_Func.h): nothing is shown, AppError is thrown.
///
///     const RowTable<UserRow> kUsers{
///         TableDef{QStringLiteral("local_user"), QStringLiteral("local_"), 0, {}, {}, {}},
///         {{KeyColumn(QStringLiteral("code")), &UserRow::code},
///          {TextColumn(QStringLiteral("loginid")), &UserRow::loginId}},
///         &UserRow::audit};
///     std::optional<UserRow> user = kUsers.byKey(2);
template <class Row>
class RowTable {
public:
    using Member = std::variant<std::monostate, qint64 Row::*, double Row::*, QString Row::*>;
    /// A column and the member that holds it (std::monostate for a column the struct does not carry:
    /// an insert leaves it at its default, an update leaves it alone).
    struct Field {
        ColumnDef column;
        Member member;
    };

    /// The table's name, audit prefix, version, indexes and built-in rows come from table (its columns
    /// must be empty); the columns from the fields, then the audit columns when the prefix is set.
    RowTable(TableDef table, std::vector<Field> fields, AuditStamps Row::*audit = nullptr)
        : m_table(std::move(table)), m_fields(std::move(fields)), m_audit(audit)
    {
        for (const Field& f : m_fields)
            m_table.columns.push_back(f.column);
        if (!m_table.auditPrefix.isEmpty()) {
            for (const ColumnDef& c : AuditColumns(m_table.auditPrefix))
                m_table.columns.push_back(c);
        }
    }

    /// The table's declaration, for the schema registry.
    const TableDef& table() const { return m_table; }

    /// "SELECT " every column " FROM " the table, then the tail (" WHERE ...", " ORDER BY ...") when given.
    QString selectSql(const QString& tail = {}) const
    {
        QStringList names;
        for (const ColumnDef& c : m_table.columns)
            names.append(c.name);
        QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_table.name;
        if (!tail.isEmpty())
            sql += QLatin1Char(' ') + tail;
        return sql;
    }

    /// The current row of a row set. Columns the query did not select, and columns without a value,
    /// leave the member at its initial value (0 or the empty text).
    Row read(const Recordset& rs) const { return read(rs, fieldIndexes(rs)); }

    /// Runs a query (DBQuery) and reads every row of it.
    std::vector<Row> query(const QString& sql, const QVariantList& values = {}) const
    {
        std::vector<Row> rows;
        forEach(sql, values, [&rows](const Row& row) { rows.push_back(row); });
        return rows;
    }

    /// Runs a query (DBQuery) and hands its rows in order to each, one at a time, without keeping them
    /// (the way to read many rows into another shape). Returns the number of rows.
    ///
    /// While a StreamedReads lives (db/QueryRow.h) the rows come straight from the engine as it reads
    /// them (DBQueryRows), and each must change nothing in the database; otherwise the whole result is
    /// read first and each may do what it likes.
    int forEach(const QString& sql, const QVariantList& values, const std::function<void(const Row&)>& each) const
    {
        if (StreamedReads::active())
            return forEachRow([&](const RowReader& reader) { return DBQueryRows(sql, values, reader); }, each);
        Recordset rs;
        DBQuery(rs, sql, values);
        const int count = rs.recordCount();
        // Where each column stands in the row set, looked up once for all rows.
        const FieldIndexes indexes = fieldIndexes(rs);
        for (; !rs.eof(); rs.moveNext())
            each(read(rs, indexes));
        CloseRecordset(rs);
        return count;
    }

    /// What reads one row of a query as the engine hands it over.
    using RowReader = std::function<void(const QueryRow&)>;
    /// The rows of a query that `run` runs on a connection of the caller's (such as
    /// SideDatabase::queryRows), handing each row to the reader it is given as the engine reads it: each
    /// row is read as read() reads a row set's and handed in order to `each`. Returns what run returns.
    int forEachRow(const std::function<int(const RowReader&)>& run, const std::function<void(const Row&)>& each) const
    {
        std::optional<FieldIndexes> indexes;
        return run([&](const QueryRow& row) {
            if (!indexes)
                indexes = fieldIndexes(row);
            each(read(row, *indexes));
        });
    }

    /// As forEachRow, each row with the texts of the statement's columns `joined` (columns of the tables it joins to
    /// this one), in their order; `run` runs the statement, handing each row to the reader it is given.
    void forEachJoinedRow(const std::function<void(const RowReader&)>& run, const QStringList& joined,
                          const std::function<void(const Row&, const QStringList&)>& each) const
    {
        std::optional<std::vector<int>> at;
        QStringList texts;
        forEachRow(
            [&](const RowReader& reader) {
                run([&](const QueryRow& row) {
                    if (!at) {
                        at.emplace();
                        for (const QString& name : joined)
                            at->push_back(row.fieldIndex(name));
                    }
                    texts.clear();
                    for (const int i : *at)
                        texts.append(row.fieldText(i));
                    reader(row);
                });
                return 0;
            },
            [&](const Row& read) { each(read, texts); });
    }

    /// The row of a key, every column read; nullopt when there is none.
    std::optional<Row> byKey(qint64 key) const
    {
        std::vector<Row> rows = query(selectSql(QStringLiteral("WHERE ") + keyName() + QStringLiteral(" = ?")), {key});
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }

    /// The INSERT of a row: every column the struct carries but the key and the columns not written
    /// (ColumnDef::notWritten), the audit stamps as the row holds them.
    BoundStatement insertStatement(const Row& row) const
    {
        QStringList names;
        QVariantList values;
        for (const Field& f : m_fields) {
            if (f.column.isKey() || f.column.notWritten || std::holds_alternative<std::monostate>(f.member))
                continue;
            names.append(f.column.name);
            values.append(value(row, f.member));
        }
        if (m_audit && !m_table.auditPrefix.isEmpty()) {
            const AuditStamps& stamps = row.*m_audit;
            names << auditName("insemp") << auditName("insdate") << auditName("editemp") << auditName("editdate");
            values << stamps.insEmp << stamps.insDate << stamps.editEmp << stamps.editDate;
        }
        return {QStringLiteral("INSERT INTO ") + m_table.name + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                    + QStringLiteral(") VALUES (") + DBPlaceholders(values.size()) + QLatin1Char(')'),
                values};
    }

    /// Inserts a row: both audit stamps become the logged-in user (g_nUserCode) and the database's
    /// time (GetDBNow), the key becomes the new autonumber. Returns the new key.
    qint64 insert(Row& row) const
    {
        if (m_audit) {
            AuditStamps& stamps = row.*m_audit;
            stamps.insEmp = stamps.editEmp = g_nUserCode;
            stamps.insDate = stamps.editDate = GetDBNow();
        }
        const BoundStatement statement = insertStatement(row);
        DBExecute(statement.sql, statement.values, DBExecOption::Raise | DBExecOption::NoMessage);
        const qint64 key = DBGetIdentity();
        for (const Field& f : m_fields) {
            if (f.column.isKey())
                row.*std::get<qint64 Row::*>(f.member) = key;
        }
        return key;
    }

    /// Saves a changed row by its key: every column the struct carries but the key, the columns
    /// written by the insert only and the columns not written at all; the edit stamps become the logged-in user and the
    /// database's time, the insert stamps stay. Returns the number of rows changed (0 when the key is gone).
    int update(Row& row) const
    {
        QStringList sets;
        QVariantList values;
        qint64 key = 0;
        for (const Field& f : m_fields) {
            if (f.column.isKey()) {
                key = row.*std::get<qint64 Row::*>(f.member);
                continue;
            }
            if (f.column.insertOnly || f.column.notWritten || std::holds_alternative<std::monostate>(f.member))
                continue;
            sets.append(f.column.name + QStringLiteral(" = ?"));
            values.append(value(row, f.member));
        }
        if (m_audit && !m_table.auditPrefix.isEmpty()) {
            AuditStamps& stamps = row.*m_audit;
            stamps.editEmp = g_nUserCode;
            stamps.editDate = GetDBNow();
            sets << auditName("editemp") + QStringLiteral(" = ?") << auditName("editdate") + QStringLiteral(" = ?");
            values << stamps.editEmp << stamps.editDate;
        }
        values.append(key);
        return DBExecute(QStringLiteral("UPDATE ") + m_table.name + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                             + QStringLiteral(" WHERE ") + keyName() + QStringLiteral(" = ?"),
                         values, DBExecOption::Raise | DBExecOption::NoMessage);
    }

    /// Deletes the row of a key. Returns the number of rows deleted.
    int remove(qint64 key) const
    {
        return DBExecute(QStringLiteral("DELETE FROM ") + m_table.name + QStringLiteral(" WHERE ") + keyName()
                             + QStringLiteral(" = ?"),
                         {key}, DBExecOption::Raise | DBExecOption::NoMessage);
    }

private:
    /// The position in a row set of each field (in field order) and of the four audit columns (insemp,
    /// insdate, editemp, editdate); -1 for a column the row set lacks.
    struct FieldIndexes {
        std::vector<int> fields;
        int audit[4] = {-1, -1, -1, -1};
    };

    /// Of a row set or of a query's current row (QueryRow): both read fields alike.
    template <class Fields>
    FieldIndexes fieldIndexes(const Fields& rs) const
    {
        FieldIndexes indexes;
        indexes.fields.reserve(m_fields.size());
        for (const Field& f : m_fields)
            indexes.fields.push_back(rs.fieldIndex(f.column.name));
        if (m_audit && !m_table.auditPrefix.isEmpty()) {
            const char* suffixes[4] = {"insemp", "insdate", "editemp", "editdate"};
            for (int i = 0; i < 4; ++i)
                indexes.audit[i] = rs.fieldIndex(m_table.auditPrefix + QLatin1String(suffixes[i]));
        }
        return indexes;
    }

    template <class Fields>
    Row read(const Fields& rs, const FieldIndexes& indexes) const
    {
        Row row;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (indexes.fields[i] >= 0)
                assign(row, m_fields[i].member, rs, indexes.fields[i]);
        }
        if (m_audit && !m_table.auditPrefix.isEmpty()) {
            AuditStamps& stamps = row.*m_audit;
            if (indexes.audit[0] >= 0)
                stamps.insEmp = rs.fieldInteger(indexes.audit[0]);
            if (indexes.audit[1] >= 0)
                stamps.insDate = rs.fieldText(indexes.audit[1]);
            if (indexes.audit[2] >= 0)
                stamps.editEmp = rs.fieldInteger(indexes.audit[2]);
            if (indexes.audit[3] >= 0)
                stamps.editDate = rs.fieldText(indexes.audit[3]);
        }
        return row;
    }

    QString keyName() const
    {
        const ColumnDef* key = m_table.key();
        if (!key)
            throw AppError(DBError::kItemNotFound, m_table.name + QStringLiteral(" has no key"));
        return key->name;
    }
    QString auditName(const char* suffix) const { return m_table.auditPrefix + QLatin1String(suffix); }
    /// Reads a field into a member by its kind; a null field gives 0 or the null text.
    template <class Fields>
    static void assign(Row& row, const Member& member, const Fields& rs, int index)
    {
        if (const auto* m = std::get_if<qint64 Row::*>(&member))
            row.** m = rs.fieldInteger(index);
        else if (const auto* m = std::get_if<double Row::*>(&member))
            row.** m = rs.fieldReal(index);
        else if (const auto* m = std::get_if<QString Row::*>(&member))
            row.** m = rs.fieldText(index);
    }
    static QVariant value(const Row& row, const Member& member)
    {
        if (const auto* m = std::get_if<qint64 Row::*>(&member))
            return row.**m;
        if (const auto* m = std::get_if<double Row::*>(&member))
            return row.**m;
        if (const auto* m = std::get_if<QString Row::*>(&member))
            return row.**m;
        return {};
    }
    TableDef m_table;
    std::vector<Field> m_fields;
    AuditStamps Row::*m_audit;
};
