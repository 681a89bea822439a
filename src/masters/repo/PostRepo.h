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

/// Checks that a zip-code file can serve the lookup: the file is sound, `Post` is an ordinary table
/// (no view, no virtual table) of plain columns (none computed by an expression of the file's) with the
/// five columns. Returns its number of rows. Throws AppError when it is not.
qint64 checkedRowCount(const SideDatabase& db);

/// Makes the table in a new zip-code file.
void createTable(SideDatabase& db);
/// Writes one row.
void insert(SideDatabase& db, const PostRow& row);

}  // namespace PostRepo
