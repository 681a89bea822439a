#pragma once
#include <QString>
#include <QtGlobal>

/// The login state: one record for the whole process, read by every window.
/// Start-up sets the title, database folder, file and installation mode; the login sets the user fields.

/// Application title: settings-store application name and default message-box title.
extern QString g_sAppTitle;
/// Folder of the main database.
extern QString g_sDBPath;
/// Full path of the open main database file; set once the database is open.
extern QString g_sDBFile;
/// Installation mode: 0 server, 1 client.
extern qint16 g_nCSType;
/// Login ID of the logged-in user.
extern QString g_sLoginID;
/// User code written into every audit column.
extern qint32 g_nUserCode;
/// User name: the left header of every grid printout.
extern QString g_sUserName;
/// Business place of the logged-in user; at least 1 after a successful login.
extern qint16 g_nOfficeCode;
/// House colouring of windows and grids applies only while this is true.
extern bool g_bUseFormStyle;

namespace AppState {
/// The title this program gives itself at start-up.
QString applicationTitle();
/// Puts every field back to its initial value (empty, 0, false).
void reset();
}  // namespace AppState
