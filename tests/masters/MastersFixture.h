#pragma once
#include <QList>
#include <vector>

#include "core/AppState.h"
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
