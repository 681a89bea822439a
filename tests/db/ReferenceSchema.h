#pragma once
#include <QStringList>

/// The main database's tables as files made before the tables were declared subsystem by subsystem
/// held them: the statements that made them, with their built-in rows, word for word. Files of that
/// form exist at installations, so the declared schema must make the same tables and the upgrade
/// must bring such a file to the declared schema.
namespace ReferenceSchema {

/// The names of the tables, in the order they were made.
QStringList tableNames();

/// The statements that made the tables and their built-in rows (without the "dbver" row).
QStringList statements();

}  // namespace ReferenceSchema
