#include "goods/rules/CostRecordStore.h"

#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductInfoRepo.h"

namespace CostRecordStore {

namespace {

const QString kNoGoods = QStringLiteral("물품이 정상적으로 등록되지 않았습니다.");
const QString kNoRepayChoice = QStringLiteral("감가상각 적용 여부가 선택되지 않았습니다.");
const QString kUnknownKind = QStringLiteral("이력구분이 정상적으로 등록되지 않았습니다.");
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

SaveResult refused(SaveResult result, const QString& message)
{
    MsgPlain(message);
    result.message = message;
    return result;
}

SaveResult saveFailed(SaveResult result)
{
    MsgInfo(kSaveFailed);
    result.message = kSaveFailed;
    return result;
}

}  // namespace

SaveResult Save(const SaveRequest& request, const ItemNameCount& itemNameCount)
{
    SaveResult result;
    result.key = request.key;

    const double goods = DUTextFormat::LeadingValue(request.goodsTag);
    if (goods < 2)
        return refused(std::move(result), kNoGoods);
    if (request.repayCheck != kRepayApplied && request.repayCheck != kRepayNotApplied)
        return refused(std::move(result), kNoRepayChoice);
    try {
        if (itemNameCount(request.costKind) < 1)
            return refused(std::move(result), kUnknownKind);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return saveFailed(std::move(result));
    }

    ProductInfoRow row;
    row.prod_code = qint64(goods);
    row.pinfo_check = request.costKind;
    row.pinfo_date = request.date;
    row.pinfo_price = request.price;
    row.pinfo_repay_check = request.repayCheck;
    row.pinfo_bigo = request.remarks;
    try {
        if (request.mode == UpdateModeNew) {
            // Every cost record belongs to business place 1, client 1 and site 1, and names no person.
            row.office_code = 1;
            row.client_code = 1;
            row.site_code = 1;
            row.pinfo_empname.clear();
            result.key = ProductInfoRepo::insert(row);
        } else {
            row.pinfo_code = request.key;
            if (ProductInfoRepo::update(row) < 1)
                return saveFailed(std::move(result));
        }
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return saveFailed(std::move(result));
    }
    result.saved = true;
    return result;
}

DeleteOutcome Delete(qint64 key, const QString& windowName)
{
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        return DeleteOutcome::NothingChosen;
    }
    if (key == 1) {
        MsgInfo(QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."));
        return DeleteOutcome::BuiltIn;
    }
    if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes)
        return DeleteOutcome::Declined;
    try {
        if (ProductInfoRepo::remove(key) < 1) {
            MsgWarn(QStringLiteral("코드[") + QString::number(key) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."));
            return DeleteOutcome::NotDeleted;
        }
    } catch (const AppError& error) {
        // An unexpected failure ends the delete here: the row stays in the grid and nothing says it went.
        ShowProcedureError(error.number(), error.description(), QStringLiteral(") in procedure RecDelete of Form ") + windowName);
        return DeleteOutcome::Failed;
    }
    return DeleteOutcome::Deleted;
}

}  // namespace CostRecordStore
