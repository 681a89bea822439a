#pragma once
#include <QDialog>
#include <QTimer>

#include "ui/ProgressCounter.h"

class QProgressBar;

/// The progress window of long loops: the upper bar counts the steps of the current block, the lower
/// bar counts blocks. One instance at a time: instance() loads it, Unload() releases it.
///
/// The bars' values are exact after every step; only their painting is held to a bounded rate (a bar
/// repaints at once on every visible change, and a loop of tens of thousands of steps would spend its
/// time painting): they are painted when kRepaintIntervalMs have passed since they last were (by the
/// clock, core/Clock.h), at the last step, and, when the loop lets events run, after the interval.
class FrmProgress : public QDialog {
    Q_OBJECT
public:
    /// The one instance, loaded on first use.
    static FrmProgress& instance();
    /// Releases the instance; the next use loads a fresh one.
    static void Unload();
    /// True while an instance is loaded.
    static bool isLoaded();

    /// Sets the caption, prepares the bars for maxval steps, shows the window modelessly and lets
    /// pending events run once.
    void SetFormMode(const QString& title, qint32 maxval);
    /// Advances the bars by one step, or by `steps` at once as so many single steps would (no events run).
    void ProgInc(qint64 steps = 1);

    /// The longest time the painted bars lag behind their values while steps go on.
    static constexpr int kRepaintIntervalMs = 40;

    const ProgressCounter& counter() const { return m_counter; }

private:
    explicit FrmProgress(QWidget* parent = nullptr);
    void setBars();
    void setBarsPainting(bool on);
    void paintBars();

    ProgressCounter m_counter;
    /// Steps since SetFormMode, and the number it announced.
    qint64 m_steps = 0;
    qint64 m_maxval = 0;
    /// When the bars were last painted (milliseconds of the clock).
    qint64 m_lastPaint = 0;
    QTimer m_catchUp;
    QProgressBar* m_inner;
    QProgressBar* m_outer;
};
