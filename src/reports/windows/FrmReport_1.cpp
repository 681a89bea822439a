/*
 * Connects the filter controls to SettlementSummary: the chosen pair, period and class become a
 * Query, and the resulting rows are appended to the emptied grid. InitFilter creates the controls
 * that the query and print methods dereference unchecked, so it has to run before any of them.
 */
#include "reports/windows/FrmReport_1.h"

#include <QComboBox>
#include <QLabel>

#include "calc/repo/SettlementRepo.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "reports/rules/SettlementSummary.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "reports/windows/SiteClientLookup.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {
constexpr int kFilterTop = 90;
constexpr int kFilterHeight = 300;
}  // namespace

FrmReport_1::FrmReport_1(QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_1"), QStringLiteral("정산집계표"), ButtonCaptions::Padded, parent)
{
}

const QString& FrmReport_1::notChosenText()
{
    static const QString text = QStringLiteral("현장명이나 협력업체가 정상적으로 입력되지 않았습니다.");
    return text;
}

void FrmReport_1::InitReportSheet()
{
    DesignReportSheet(spList(), SettlementSummary::columns());
}

void FrmReport_1::InitFilter()
{
    // The controls are made on the first call only and belong to their panels; later calls skip to
    // the reset below. Without this test each call would stack another set on the panels.
    if (!m_period) {
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
        auto* label = new QLabel(QStringLiteral("물품분류 :"), pnlTop(1));
        label->setObjectName(QStringLiteral("lblCheck"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        WindowParts::Place(label, 60, kFilterTop, 900, kFilterHeight);
        m_cmbCheck = new QComboBox(pnlTop(1));
        m_cmbCheck->setObjectName(QStringLiteral("cmbCheck"));
        m_cmbCheck->setEditable(false);
        WindowParts::Place(m_cmbCheck, 1020, kFilterTop, 1455, kFilterHeight);
        addSiteClientLookup(QStringLiteral("현장명 :"), QStringLiteral("협력업체 :"), 3450, 6810, 2205);
    }
    lookup()->clear();
    m_period->fill();
    // Cleared first, since addItems appends and a second call would list the choices twice.
    m_cmbCheck->clear();
    m_cmbCheck->addItems({QStringLiteral("전체"), QStringLiteral("자재"), QStringLiteral("장비")});
    m_cmbCheck->setCurrentIndex(0);
}

bool FrmReport_1::queryRefused()
{
    // Codes below 2 count as not chosen, and both have to pass: site 5 with partner 1 is refused.
    if (lookup()->siteCode() >= 2 && lookup()->clientCode() >= 2)
        return false;
    MsgPlain(notChosenText());
    return true;
}

void FrmReport_1::runReport()
{
    // Emptied before the run because the rows are appended afterwards; without it the new result
    // would follow the previous one.
    spList().setMaxRows(0);
    SettlementRepo ledger;
    const SettlementSummary::Query query{lookup()->siteCode(), lookup()->clientCode(), m_period->year(), m_period->month(),
                                         m_cmbCheck->currentText()};
    AppendReportRows(spList(), SettlementSummary::run(query, ledger, progress(), objectName()));
}

QString FrmReport_1::printTitle() const
{
    return SettlementSummary::printTitle(m_period->yearText(), m_period->monthText(), m_cmbCheck->currentText(), windowTitle());
}

QString FrmReport_1::printHeadLeft() const
{
    return SettlementSummary::printHeadLeft(lookup()->siteName(), lookup()->clientName());
}
