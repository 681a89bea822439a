#pragma once
#include <QDialog>

/// The dialog "데이터 백업" shown when the main window closes: "서버백업" (0), "하드백업" (1, Enter),
/// "종 료" (2) and "취 소" (3, Esc). Result() is the index of the button pressed; 3 from creation on, so
/// a dialog closed any other way reads as 3.
class frmMsgBackUp final : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBackUp(const QString& backupFolder, QWidget* parent = nullptr);
    int Result() const { return m_result; }

protected:
    void reject() override;

private:
    void choose(int index);
    int m_result = 3;
};
