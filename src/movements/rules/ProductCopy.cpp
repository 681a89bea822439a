#include "movements/rules/ProductCopy.h"

#include <optional>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/ProdCode.h"

namespace {

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

qint64 failed(const std::optional<AppError>& error = std::nullopt, bool whileReading = false)
{
    if (error) {
        if (whileReading)
            ShowDBQueryFailure(*error);
        else
            ShowDBExecuteFailure(*error);
    }
    MsgInfo(kSaveFailed);
    return -1;
}

/// The insert under the lock: the new key, or -1 when the series is exhausted or the code taken.
/// Throws AppError when the transaction or a statement fails (rolled back by then).
qint64 insertCopy(ProductRow copy)
{
    DBTransaction transaction;
    copy.prod_prodcode = NextProdCode(kCopyCodeLength);
    if (copy.prod_prodcode.isEmpty() || ProdCodeExists(copy.prod_prodcode, -1))
        return -1;
    const qint64 key = ProductRepo::insert(copy);
    transaction.commit();
    return key;
}

}  // namespace

qint64 CopyProduct(qint64 prodCode)
{
    std::optional<ProductRow> source;
    try {
        source = ProductRepo::byKey(prodCode);
        if (!source)
            return -1;
        // Drawn first without the write lock, so that the message of an exhausted series never shows
        // while other PCs wait for the lock; drawn again under it for the row.
        if (NextProdCode(kCopyCodeLength).isEmpty())
            return failed();
    } catch (const AppError& error) {
        return failed(error, true);
    }

    qint64 key = -1;
    try {
        key = insertCopy(*source);
    } catch (const AppError& error) {
        return failed(error);
    }
    return key > 0 ? key : failed();
}
