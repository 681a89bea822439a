#include "goods/rules/GoodsStore.h"

#include <optional>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/ProdCode.h"

namespace GoodsStore {

namespace {

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kDuplicate = QStringLiteral("중복된 물품CODE가 존재합니다.");
const QString kSeriesExhausted =
    QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(product.prod_prodcode)");
const QString kAutoCodeQuestion =
    QStringLiteral("물품CODE가 자동으로 설정되어 있습니다. 기존의 물품CODE가 변경됩니다.\r\n저장하시겠습니까?");

GoodsSaveResult failed(GoodsSaveResult result, const QString& message, GoodsField focus = GoodsField::None)
{
    result.saved = false;
    result.message = message;
    result.focus = focus;
    return result;
}

/// The required-field message for an empty box.
GoodsSaveResult required(GoodsSaveResult result, const QString& fieldName, GoodsField focus)
{
    const QString message = QStringLiteral("[") + fieldName + QStringLiteral("]은(는) 필수 입력 사항입니다.");
    MsgInfo(message, QStringLiteral("필수입력"));
    return failed(std::move(result), message, focus);
}

/// The save's failure message, after the database layer's box when a failure caused it.
GoodsSaveResult saveFailed(GoodsSaveResult result, const std::optional<AppError>& error = std::nullopt, bool whileReading = false)
{
    if (error) {
        if (whileReading)
            ShowDBQueryFailure(*error);
        else
            ShowDBExecuteFailure(*error);
    }
    MsgInfo(kSaveFailed);
    return failed(std::move(result), kSaveFailed);
}

/// How the write under the lock ended.
enum class Written { Saved, Exhausted, Taken, NoRow };

/// Steps 4 to 7 in one write transaction. Throws AppError when the transaction or a statement fails
/// (rolled back by then).
Written writeUnderLock(const GoodsSaveRequest& request, GoodsSaveResult& result)
{
    DBTransaction transaction;
    if (request.autoCode) {
        result.code = NextProdCode(kGoodsCodeLength);
        if (result.code.isEmpty())
            return Written::Exhausted;
    }
    const bool isNew = request.mode == UpdateModeNew;
    if (ProdCodeExists(result.code, isNew ? -1 : request.key))
        return Written::Taken;

    ProductRow row = request.fields;
    row.prod_prodcode = result.code;
    if (isNew) {
        row.office_code = g_nOfficeCode;
        result.key = ProductRepo::insert(row);
    } else {
        row.prod_code = request.key;
        if (ProductRepo::update(row) < 1)
            return Written::NoRow;
    }
    transaction.commit();
    return Written::Saved;
}

}  // namespace

GoodsSaveResult SaveGoods(const GoodsSaveRequest& request)
{
    GoodsSaveResult result;
    result.key = request.key;
    result.code = request.fields.prod_prodcode;

    if (!request.autoCode && result.code.isEmpty())
        return required(std::move(result), QStringLiteral("물품CODE"), GoodsField::Code);
    if (request.fields.prod_name.isEmpty())
        return required(std::move(result), QStringLiteral("물품명"), GoodsField::Name);

    if (request.mode == UpdateModeEdit) {
        if (request.autoCode) {
            // A plain question: Yes and No, No the default, no icon.
            const MessageRequest question{kAutoCodeQuestion, g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbNo};
            if (messageService().showMessage(question) != vbYes)
                return failed(std::move(result), QString());
        } else {
            try {
                if (ProdCodeExists(result.code, request.key)) {
                    MsgPlain(kDuplicate);
                    return failed(std::move(result), kDuplicate, GoodsField::Code);
                }
            } catch (const AppError& error) {
                return saveFailed(std::move(result), error, true);
            }
        }
    }

    if (request.autoCode) {
        // Drawn first without the write lock, so that the message of an exhausted series never shows
        // while other PCs wait for the lock; drawn again under it for the row.
        try {
            result.code = NextProdCode(kGoodsCodeLength);
        } catch (const AppError& error) {
            return saveFailed(std::move(result), error, true);
        }
        if (result.code.isEmpty())
            return failed(std::move(result), kSeriesExhausted);
    }

    Written written = Written::NoRow;
    try {
        written = writeUnderLock(request, result);
    } catch (const AppError& error) {
        if (request.mode == UpdateModeNew)
            result.key = request.key;
        return saveFailed(std::move(result), error);
    }
    switch (written) {
    case Written::Saved: result.saved = true; return result;
    case Written::Exhausted: return failed(std::move(result), kSeriesExhausted);
    case Written::Taken:
    case Written::NoRow: break;
    }
    return saveFailed(std::move(result));
}

}  // namespace GoodsStore
