#pragma once
#include <QObject>

/// Lets a window follow a download and stop it: the download reports its progress through progressed,
/// and ends as cancelled as soon as cancel() is called (while it runs the window's events are served,
/// so a button or Esc can call it).
class DownloadControl final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Stops the download; it ends as cancelled. Later calls do nothing.
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelRequested();
    }
    bool cancelled() const { return m_cancelled; }

signals:
    /// Bytes received so far, and the size the server announced (-1 when it announced none).
    void progressed(qint64 received, qint64 total);
    /// Emitted once, by cancel().
    void cancelRequested();

private:
    bool m_cancelled = false;
};
