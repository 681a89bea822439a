/*
 * Puts a date box and a text box on the report frame and hands their texts to VehicleStatus::run,
 * whose table becomes the rows of the grid. The grid takes its columns from the same
 * VehicleStatus, so layout and rows are defined in one place. InitFilter makes the boxes that
 * runReport reads, so it has to come before a query. The opening query and later ones share
 * runReport and differ only by m_loading.
 */
#include "reports/windows/FrmReport_4.h"

#include <QLabel>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "reports/repo/VehicleRepo.h"
#include "reports/rules/VehicleStatus.h"
#include "reports/windows/ReportGrid.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {
constexpr int kFilterTop = 90;
constexpr int kFilterHeight = 300;

QLabel* filterLabel(QWidget* bar, const char* name, const QString& text)
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(label, 60, kFilterTop, 900, kFilterHeight);
    return label;
}
}  // namespace

FrmReport_4::FrmReport_4(QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_4"), QStringLiteral("경차량 현황"), ButtonCaptions::Plain, parent)
{
}

const QString& FrmReport_4::noResultText()
{
    static const QString text = QStringLiteral("검색된 결과가 없습니다.");
    return text;
}

void FrmReport_4::InitReportSheet()
{
    DesignReportSheet(spList(), VehicleStatus::columns());
}

void FrmReport_4::InitFilter()
{
    // The boxes are made on the first call only; a later call sets the date back to today and
    // leaves the text of txtSelect as it is.
    if (!m_mbDate) {
        filterLabel(pnlTop(0), "lblDate", QStringLiteral("기준일자 :"));
        m_mbDate = new DUDateAdv(pnlTop(0));
        m_mbDate->setObjectName(QStringLiteral("mbDate"));
        WindowParts::Place(m_mbDate, 1020, kFilterTop, 1800, kFilterHeight);
        filterLabel(pnlTop(1), "lblSelect", QStringLiteral("차량번호 :"));
        m_txtSelect = new DUText(pnlTop(1));
        m_txtSelect->setObjectName(QStringLiteral("txtSelect"));
        WindowParts::Place(m_txtSelect, 1020, kFilterTop, 1800, kFilterHeight);
    }
    m_mbDate->ToDay();
}

void FrmReport_4::afterLoad()
{
    // The flag must be up during the whole opening query, since runReport reads it when the result
    // turns out empty.
    m_loading = true;
    RefreshReport();
    m_loading = false;
}

void FrmReport_4::runReport()
{
    // The old rows go before the read, so a query that throws leaves an empty grid and not rows
    // that belong to other filters.
    spList().setMaxRows(0);
    VehicleRepo source;
    const ReportTable table = VehicleStatus::run(m_txtSelect->Text(), m_mbDate->Text(), source, progress(), objectName());
    AppendReportRows(spList(), table);
    if (table.empty() && !m_loading && isVisible())
        ShowFloatMsg(noResultText());
}
