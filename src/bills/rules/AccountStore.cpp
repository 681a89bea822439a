/*
 * Stores a cash-book entry in one transaction, inserting when its key is 0 and updating otherwise;
 * a write without effect returns before the commit.
 */
#include "bills/rules/AccountStore.h"

#include "bills/repo/AccountRepo.h"
#include "db/DBTransaction.h"

namespace AccountStore {

qint64 Save(AccountRow& row)
{
    DBTransaction transaction;
    if (row.account_code == 0) {
        const qint64 key = AccountRepo::insert(row);
        if (key < 1)
            return 0;
        transaction.commit();
        return key;
    }
    if (AccountRepo::update(row) <= 0)
        return 0;
    transaction.commit();
    return row.account_code;
}

}  // namespace AccountStore
