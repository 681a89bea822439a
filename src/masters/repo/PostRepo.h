#pragma once
#include <QString>
#include <vector>

#include "core/AppError.h"
#include "db/TableDef.h"
#include "masters/rows/PostRow.h"

class SideDatabase;

/// The zip-code table `Post` of the zip-code database "dbPost.mdb", a file of its own beside the main
/// database, reached through a connection of its own (db/SideDatabase.h). The program only reads it;
/// the update replaces the whole file. Failures throw AppError and show nothing.
namespace PostRepo {

/// A zip-code file that cannot serve the lookup. Its description says why in one short line for the
/// user; what the engine said goes to the program's log only.
class Refusal : public AppError {
public:
    explicit Refusal(const QString& reason);
};

/// The table's declaration: the five text columns ZIPCODE, SIDO, GUGUN, DONG and BUNJI.
const TableDef& table();

/// True when a search text asks for a zip code rather than a place name: with every "-" removed it
/// reads as a number.
bool isCodeSearch(const QString& text);

/// The bounds of a zip-code file that can serve the lookup. Real files hold 50,000 to 300,000 rows whose
/// values are a few words (the longest province, district, town or lot number is a few dozen bytes in
/// UTF-8, at 3 bytes a Hangul syllable) in 3 to 20 MB: the bounds lie well beyond what a real file
/// reaches and keep every check and search within a few hundred megabytes and a few seconds at the very
/// worst.
struct Bounds {
    /// Bytes of one value (85 Hangul syllables).
    qint64 longestField = 256;
    /// Rows of Post.
    qint64 mostRows = 1000000;
    /// Bytes of all values of Post together.
    qint64 mostTextBytes = qint64(64) << 20;
    /// Bytes of the whole file as the engine reads it (a file holding Post at its bounds takes about
    /// 100 MB), so that its check reads no more.
    qint64 mostFileBytes = qint64(256) << 20;
    /// Columns of Post (the real file has five).
    int mostColumns = 64;
};
/// The bounds in force: Bounds{} unless a test has set smaller ones.
const Bounds& bounds();
/// Sets the bounds (tests use small ones to stand for large files).
void setBounds(const Bounds& bounds);

/// The rows of a search, ordered by zip code (rows of one code in the file's order). An empty text gives
/// every row. A code search gives the rows whose code equals the text, dashes disregarded on both sides,
/// so that "135-080" and "135080" find each other and three digits find no longer code. Any other text
/// gives the rows whose town (DONG) begins with it. The text is always a value of the statement.
///
/// Whatever the file holds, no index of it is used, so none can change the answer, and no more rows and
/// text are read than a file within the bounds holds: more refuses the file (Refusal), as a file that
/// changed since it was checked. Throws DBQueryError for a failure of the engine, also when there is
/// no connection (db null): its number is then DBError::kNoConnection.
std::vector<PostRow> search(const SideDatabase* db, const QString& text);

/// Checks that a zip-code file can serve the lookup, the same checks for a file the update takes out of
/// its archive and for the file the lookup opens: the file is no larger than the bounds (checked
/// first, from its size alone); `Post` is an ordinary table (no view, no virtual table) of plain
/// columns (none computed by an expression of the file's), no more of them than the bounds, with the five
/// columns; it holds at least one row and no more than the bounds; no value of any column is longer than
/// the bounds and all of them together no larger; the file is sound. The sizes are taken without
/// reading the values and without any index of the file, so a file with a huge value is refused quickly
/// and no index can hide a row from the count. Throws Refusal, whose description says what is wrong in
/// one short line, for any failure (an engine failure reads as a damaged file; the details go to the
/// log).
void checkFile(const SideDatabase& db);

/// Makes the table in a new zip-code file.
void createTable(SideDatabase& db);
/// Writes one row.
void insert(SideDatabase& db, const PostRow& row);

}  // namespace PostRepo
