#pragma once
#include <QString>
#include <vector>

#include "db/TableDef.h"
#include "masters/rows/PostRow.h"

class SideDatabase;

/// The zip-code table `Post` of the zip-code database "dbPost.mdb", a file of its own beside the main
/// database, reached through a connection of its own (db/SideDatabase.h). The program only reads it;
/// the update replaces the whole file. Failures throw AppError and show nothing.
namespace PostRepo {

/// The table's declaration: the five text columns ZIPCODE, SIDO, GUGUN, DONG and BUNJI.
const TableDef& table();

/// True when a search text asks for a zip code rather than a place name: with every "-" removed it
/// reads as a number.
bool isCodeSearch(const QString& text);

/// The rows of a search, ordered by zip code. An empty text gives every row. A code search gives the
/// rows whose code equals the text, dashes disregarded on both sides, so that "135-080" and "135080"
/// find each other and three digits find no longer code. Any other text gives the rows whose town
/// (DONG) begins with it. The text is always a value of the statement. Throws DBQueryError, also when
/// there is no connection (db null): its number is then DBError::kNoConnection.
std::vector<PostRow> search(const SideDatabase* db, const QString& text);

/// The bounds of a zip-code file that can serve the lookup. Real files hold 50,000 to 300,000 rows whose
/// values are a few words (the longest province, district, town or lot number is a few dozen bytes in
/// UTF-8, at 3 bytes a Hangul syllable): the bounds lie well beyond what a real file reaches and keep
/// every search within a few hundred megabytes at the very worst.
inline constexpr qint64 kLongestField = 256;             // bytes of one value (85 Hangul syllables)
inline constexpr qint64 kMostRows = 1000000;             // rows of Post
inline constexpr qint64 kMostTextBytes = qint64(64) << 20;  // bytes of all values of Post together

/// Checks that a zip-code file can serve the lookup, the same checks for a file the update takes out of
/// its archive and for the file the lookup opens: `Post` is an ordinary table (no view, no virtual
/// table) of plain columns (none computed by an expression of the file's) with the five columns; it
/// holds at least one row and no more than kMostRows; no value of any column is longer than
/// kLongestField bytes and all of them together no more than kMostTextBytes; the file is sound. The
/// sizes are taken without reading the values, so a file with a huge value is refused quickly. Throws
/// AppError whose description says, in a sentence for the user, what is wrong.
void checkFile(const SideDatabase& db);

/// Makes the table in a new zip-code file.
void createTable(SideDatabase& db);
/// Writes one row.
void insert(SideDatabase& db, const PostRow& row);

}  // namespace PostRepo
