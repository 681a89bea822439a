#pragma once
#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3_stmt;

/// The current row of a query while the engine reads it (DBQueryRows): read by position, without
/// building a QVariant, each read gives what Recordset's read of the same field gives (a null field
/// the null text or 0). Valid only inside the function the row is handed to.
class QueryRow {
public:
    int fieldCount() const { return int(m_names.size()); }
    /// The names of the columns, in order.
    const QStringList& fieldNames() const { return m_names; }
    /// Position of a column (names compared without case, the first of equal names), -1 when the query
    /// has none of that name.
    int fieldIndex(QAnyStringView name) const;
    bool fieldIsNull(int index) const;
    /// How the engine holds the field.
    enum class Kind { Integer, Real, Text, Blob, Null };
    Kind fieldKind(int index) const;
    /// The field as the engine reads it as a number: a text by its leading number (0 without one), a
    /// null 0.
    double fieldDouble(int index) const;
    QString fieldText(int index) const;
    /// The field as the engine's UTF-8 text (a number as the engine writes it, a null field empty),
    /// without building a QString; valid until the row moves on.
    QByteArrayView fieldUtf8(int index) const;
    /// The field's bytes as the engine holds them (a blob as it is, a text as UTF-8, a null field empty),
    /// without a copy; valid until the row moves on.
    QByteArrayView fieldBlob(int index) const;
    qint64 fieldInteger(int index) const;
    double fieldReal(int index) const;

    /// Made by the database services over a statement standing on a row; names are its columns.
    QueryRow(sqlite3_stmt* stmt, const QStringList& names) : m_stmt(stmt), m_names(names) {}

private:
    friend class EngineNumber;  // reads a text field as the engine's sums read it
    /// Throws the not-found error of a position outside the row.
    void check(int index) const;

    sqlite3_stmt* m_stmt;
    const QStringList& m_names;
};

/// While one lives on this thread, RowTable::forEach hands each row to its function straight from the
/// engine as it is read, instead of reading the whole result into a row set first: no copy of a large
/// result is made. The rows' functions must then change nothing in the database (a write to the table
/// being read may make the read see rows twice or not at all); reading is fine. A failure of the engine
/// part way through is thrown after the rows before it were handed on.
class StreamedReads {
public:
    StreamedReads() : m_previous(s_active) { s_active = true; }
    ~StreamedReads() { s_active = m_previous; }
    StreamedReads(const StreamedReads&) = delete;
    StreamedReads& operator=(const StreamedReads&) = delete;
    static bool active() { return s_active; }

private:
    bool m_previous;
    static inline thread_local bool s_active = false;
};
