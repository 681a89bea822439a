/*
 * Remembers which goods list columns show in each view, as one settings value per view and header.
 * Key builds the name that IsShown reads and that Store and StoreAll write, so changing it or a
 * header text orphans the saved choices and the column falls back to shown. No choice is cached
 * here; IsShown asks the settings store again on each call for a selectable column.
 */
#include "goods/rules/GoodsColumnSet.h"

#include "core/AppState.h"
#include "core/SettingsStore.h"

namespace GoodsColumnSet {

namespace {

const QString kSection = QStringLiteral("FRMPRODUCT_COLUMSET");
const QString kTrue = QStringLiteral("True");

}  // namespace

const QStringList& ListHeaders()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList headers{
        QStringLiteral("물품 code"),  QStringLiteral("정산집계표 표시"), QStringLiteral("물품분류"),
        QStringLiteral("물 품 명"),   QStringLiteral("형식 및 규격"),    QStringLiteral("단    위"),
        QStringLiteral("물품CODE"),   QStringLiteral("관리번호"),        QStringLiteral("등록번호"),
        QStringLiteral("차체번호"),   QStringLiteral("구입일자"),        QStringLiteral("기관번호"),
        QStringLiteral("매 입 가"),   QStringLiteral("잔 존 가"),        QStringLiteral("일    당"),
        QStringLiteral("월    당"),   QStringLiteral("사용료적용"),      QStringLiteral("고유장비"),
        QStringLiteral("차량여부"),   QStringLiteral("차 량 명"),        QStringLiteral("차량번호"),
        QStringLiteral("승차정원"),   QStringLiteral("검사일자"),        QStringLiteral("월상각액"),
        QStringLiteral("미상각잔액"), QStringLiteral("보험만료일자"),    QStringLiteral("현보험료"),
        QStringLiteral("전년보험료"), QStringLiteral("전전년보험료"),    QStringLiteral("전전전년보험료"),
        QStringLiteral("사고유무"),   QStringLiteral("대 리 점"),
    };
    return headers;
}

bool IsSelectable(const QString& header)
{
    return header != QStringLiteral("물품 code") && header != QStringLiteral("차량여부");
}

QString Key(int view, const QString& header)
{
    return kSection + QStringLiteral("_CHK_") + QString::number(view) + QLatin1Char('_') + header;
}

bool IsShown(int view, const QString& header)
{
    // Tested before the settings, so even a stored "True" cannot reveal such a column.
    if (!IsSelectable(header))
        return false;
    return GetSetting(g_sAppTitle, kSection, Key(view, header), kTrue) == kTrue;
}

void Store(int view, const QString& header, bool shown)
{
    // Headers are not checked here: a value stored for an unselectable column is simply ignored by
    // IsShown.
    SaveSetting(g_sAppTitle, kSection, Key(view, header), shown ? kTrue : QStringLiteral("False"));
}

void StoreAll(const std::vector<Choice>& choices)
{
    QList<QPair<QString, QString>> values;
    for (const Choice& c : choices)
        values.append({Key(c.view, c.header), c.shown ? kTrue : QStringLiteral("False")});
    SaveSettings(g_sAppTitle, kSection, values);
}

}  // namespace GoodsColumnSet
