#pragma once
#include <QList>
#include <vector>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"

/// A fresh database with a user of business place 1 logged in (user code 5). New sites get keys from
/// 101 on, far from the client keys, so that a client code taken for a site code (or the other way
/// round) shows.
class MastersFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_nUserCode = 5;
        g_nOfficeCode = 1;
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = 'site'"));
    }

    /// The assignments besides the depot's (client 2 at site 2), which every new database holds.
    static int madeAssignments()
    {
        return DBGetCount(QStringLiteral("client_site"), QStringLiteral("NOT (client_code = 2 AND site_code = 2)"));
    }
};

/// The keys of rows, in their order.
template <class Row, class Key>
QList<qint64> keysOf(const std::vector<Row>& rows, Key Row::*key)
{
    QList<qint64> keys;
    for (const Row& row : rows)
        keys.append(row.*key);
    return keys;
}
