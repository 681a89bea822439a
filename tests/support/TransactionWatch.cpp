/*
 * Puts itself in front of the message service it replaces, notes texts shown inside a transaction,
 * then forwards each call.
 */
#include "support/TransactionWatch.h"

#include <sqlite3.h>

#include "db/modMDB_Func.h"

TransactionWatch::TransactionWatch() : m_previous(setMessageService(this))
{
}

TransactionWatch::~TransactionWatch()
{
    setMessageService(m_previous);
}

void TransactionWatch::note(const QString& text)
{
    sqlite3* db = DBNativeHandle();
    // Autocommit is off from BEGIN until COMMIT or ROLLBACK; without a connection nothing is
    // noted.
    if (db && !sqlite3_get_autocommit(db))
        m_inside.append(text);
}

int TransactionWatch::showMessage(const MessageRequest& request)
{
    note(request.text);
    return m_previous->showMessage(request);
}

void TransactionWatch::showFloatMessage(const QString& text, int delayMs)
{
    note(text);
    m_previous->showFloatMessage(text, delayMs);
}
