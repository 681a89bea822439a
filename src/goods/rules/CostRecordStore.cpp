/*
 * Checks a cost record, writes it and formats its amount. CheckSave stops at the first failed
 * check and returns the message it has shown; an empty return clears the request for WriteRecord,
 * which repeats none of the checks. No state is kept between the two, so the caller must run them
 * in that order with the same request.
 */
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

QString refused(const QString& message)
{
    MsgPlain(message);
    return message;
}

}  // namespace

QString CheckSave(const SaveRequest& request, const ItemNameCount& itemNameCount)
{
    // Key 1 is the built-in row that stands for no goods, so 2 is the smallest key accepted.
    if (DUTextFormat::LeadingValue(request.goodsTag) < 2)
        return refused(kNoGoods);
    if (request.repayCheck != kRepayApplied && request.repayCheck != kRepayNotApplied)
        return refused(kNoRepayChoice);
    try {
        if (itemNameCount(request.costKind) < 1)
            return refused(kUnknownKind);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        MsgInfo(kSaveFailed);
        return kSaveFailed;
    }
    return QString();
}

qint64 WriteRecord(const SaveRequest& request)
{
    ProductInfoRow row;
    row.prod_code = qint64(DUTextFormat::LeadingValue(request.goodsTag));
    row.pinfo_check = request.costKind;
    row.pinfo_date = request.date;
    row.pinfo_price = request.price;
    row.pinfo_repay_check = request.repayCheck;
    row.pinfo_bigo = request.remarks;
    if (request.mode == UpdateModeNew) {
        // Every cost record belongs to business place 1, client 1 and site 1, and names no person.
        row.office_code = 1;
        row.client_code = 1;
        row.site_code = 1;
        row.pinfo_empname.clear();
        return ProductInfoRepo::insert(row);
    }
    row.pinfo_code = request.key;
    // No changed row means the key is gone, reported as 0.
    return ProductInfoRepo::update(row) > 0 ? request.key : 0;
}

QString AmountText(double amount)
{
    // Six fixed decimals guarantee a point, where the trimming stops: 125000 becomes
    // "125000.000000", then "125000." and "125000", keeping its own zeros.
    QString text = QString::number(amount, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

}  // namespace CostRecordStore
