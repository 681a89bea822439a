/*
 * Defines the process-wide login state as plain globals that start empty, zero or false; reset()
 * restores them one by one, so a new global needs a line there too.
 */
#include "core/AppState.h"

QString g_sAppTitle;
QString g_sDBPath;
QString g_sDBFile;
qint16 g_nCSType = 0;
QString g_sLoginID;
qint32 g_nUserCode = 0;
QString g_sUserName;
qint16 g_nOfficeCode = 0;
bool g_bUseFormStyle = false;

namespace AppState {

QString applicationTitle()
{
    return QStringLiteral("장비자재관리");
}

void reset()
{
    g_sAppTitle.clear();
    g_sDBPath.clear();
    g_sDBFile.clear();
    g_nCSType = 0;
    g_sLoginID.clear();
    g_nUserCode = 0;
    g_sUserName.clear();
    g_nOfficeCode = 0;
    g_bUseFormStyle = false;
}

}  // namespace AppState
