#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

/// The About box: application title, version and a short description, and a button that starts the
/// system-information program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    /// Starts the system-information program located through the two registry values, or shows
    /// "지금은 시스템 정보를 사용할 수 없습니다.".
    void StartSysInfo();

    /// Reads one string value of the machine-wide registry. True with its text when it was read; false
    /// with the empty text otherwise (also for a value longer than 1023 bytes).
    static bool GetKeyValue(const QString& rootKey, const QString& keyPath, const QString& valueName, QString& value);

    /// The version text "1.1.85" of the build.
    static QString versionText();

private:
    QLabel* m_lblTitle;
    QLabel* m_lblVersion;
    QLabel* m_lblDescription;
};
