#pragma once
#include <QStringList>
#include <functional>

#include "grid/SpreadGrid.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "reports/windows/ReportWindow.h"
#include "reports/windows/SiteClientLookup.h"
#include "ui/SSPanel.h"

/// A small report on the frame: a hidden key column, a name and an amount; the year and month lists and
/// the site and client pair as report 1 places them. Its steps are what the test gives it; it notes the
/// hooks the frame calls, in order.
class TestReport : public ReportWindow {
public:
    explicit TestReport(const QString& name = QStringLiteral("TestReport"), ButtonCaptions captions = ButtonCaptions::Padded)
        : ReportWindow(name, QStringLiteral("시험 보고서"), captions, nullptr)
    {
    }

    /// The report's steps inside the query skeleton.
    std::function<void(TestReport&)> steps;
    /// queryRefused answers this.
    bool refuse = false;
    /// queryPeriod answers this: the first and last day of a period set by the test.
    std::pair<QString, QString> periodDates;
    QStringList hooks;
    ReportPeriodFilter* period = nullptr;

    void appendRows(const ReportTable& table) { AppendReportRows(spList(), table); }
    ReportProgress& reportProgress() { return progress(); }
    SiteClientLookup& pair() { return *lookup(); }
    SSPanel& bar(int index) const { return *pnlTop(index); }

protected:
    void InitReportSheet() override
    {
        hooks << QStringLiteral("sheet");
        DesignReportSheet(spList(), {{QStringLiteral("code"), 5, ReportCellKind::Text, 0, true},
                                     {QStringLiteral("이름"), 10},
                                     {QStringLiteral("금액"), 12, ReportCellKind::Number, 2},
                                     {QStringLiteral("비고"), 8}});
    }
    void InitFilter() override
    {
        hooks << QStringLiteral("filter");
        period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
        period->fill();
        addSiteClientLookup(QStringLiteral("현장명 :"), QStringLiteral("협력업체 :"), 3450, 6810, 2205)->clear();
    }
    void afterLayoutLoaded() override { hooks << QStringLiteral("layout loaded"); }
    void afterLoad() override { hooks << QStringLiteral("loaded"); }
    std::pair<QString, QString> queryPeriod() const override { return periodDates; }
    bool queryRefused() override
    {
        hooks << QStringLiteral("refused?");
        return refuse;
    }
    void runReport() override
    {
        hooks << QStringLiteral("run");
        if (steps)
            steps(*this);
    }
};
