#pragma once
#include <QDateTime>
#include <QString>

#include "db/modMain_dbPatch.h"

/// The schema upgrade's progress in the progress window (ui/FrmProgress.h), before the login: its caption
/// says which step of how many runs and what it does, "DB업그레이드 - 색인 만들기: product_move_at_in
/// (5/9)", its bars how far the whole upgrade is, in thousandths. The window shows at the first report
/// and goes when the upgrade ends. Now and then, by the clock, the events other than the user's run, so
/// that the window is painted and can be moved while one long statement runs.
class UpgradeProgressWindow final : public SchemaUpgradeProgress {
public:
    /// The caption of a step.
    static QString caption(const QString& what, int step, int steps);
    /// Events run at most this often while the bars move on.
    static constexpr int kEventIntervalMs = 100;

    void report(const QString& what, int step, int steps, qint64 done, qint64 total) override;
    void finish() override;

private:
    void runEvents();

    bool m_shown = false;
    int m_step = 0;
    qint64 m_permille = 0;
    QDateTime m_eventsRun;
};
