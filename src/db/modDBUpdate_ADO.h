#pragma once
#include <QString>
#include <QVariant>

/// Tools of the schema upgrade: probe whether a table or column exists, add a missing column.

/// What a probe found.
enum class Existence {
    Missing,
    Exists,
    /// The probe failed for another reason (a lock, a damaged file); the failure has been shown.
    Unknown,
};

/// Probes a table (kind 1) or a column of a table (kind 2) with a query. Missing: the engine reports an
/// unknown table or column (or an error in the probe's statement). Any other failure shows
/// "Error <n> (<description>) in procedure DBChkExistence of Module modDBUpdate_ADO" and gives Unknown,
/// which callers must not take for "exists". Any other kind probes nothing and gives Missing.
Existence DBChkExistence(int kind, const QString& table, const QString& column = {});

/// Type codes of DBAddColumn.
enum AddColumnType {
    kColSmallInt = 1,
    kColLong = 2,
    kColDouble = 3,
    kColVarChar = 4,  // size 0 means 255
    kColText = 5,
    kColDate = 6,
    kColTinyInt = 7,
};

/// The after statement that fills the new column of existing rows with its default.
inline constexpr const char* kDefUpdate = "DEF_UPDATE";

/// The two statements DBAddColumn runs (the engine's own dialect, names in backquotes). Text columns
/// (codes 4, 5 and 6, dates being text) compare without regard to case. For codes 4 and 5 an empty
/// default, or one of double quotes only, is the empty text ''; any other default is written as given
/// (a text default already quoted); a null default is NULL. back-fill is empty for no after statement,
/// the UPDATE for "DEF_UPDATE", else the after statement unchanged. An unknown type code gives an
/// empty alter statement.
struct AddColumnStatements {
    QString alter;
    QString backFill;
};
AddColumnStatements BuildAddColumn(const QString& table, const QString& column, int typeCode, int size,
                                   const QVariant& defaultValue, const QString& afterStatement);

/// Adds a column with a default unless it exists, then runs the after statement. Both statements run
/// through DBExecute with raise (a failure shows its message). Returns true when the column exists
/// afterwards and its statements ran; false when a statement failed, the type code is unknown, or the
/// probe could not tell whether the column exists.
bool DBAddColumn(const QString& table, const QString& column, int typeCode, int size, const QVariant& defaultValue,
                 const QString& afterStatement);
