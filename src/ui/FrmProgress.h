#pragma once
#include <QDialog>

#include "ui/ProgressCounter.h"

class QProgressBar;

/// The progress window of long loops: the upper bar counts the steps of the current block, the lower
/// bar counts blocks. One instance at a time: instance() loads it, Unload() releases it.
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
    /// Advances the bars by one step (no events run).
    void ProgInc();

    const ProgressCounter& counter() const { return m_counter; }

private:
    explicit FrmProgress(QWidget* parent = nullptr);
    void syncBars();

    ProgressCounter m_counter;
    QProgressBar* m_inner;
    QProgressBar* m_outer;
};
