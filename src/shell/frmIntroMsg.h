#pragma once
#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QLabel;
class QPushButton;

/// The notice window shown once after each login while title / "Config" / "NoMsg" reads "0" and the
/// installation has a notice (Installed): the program folder's "Image/SoftwareInfoMsg.jpg" drawn
/// unscaled from the top left corner on white. The notice is the installation's own: no picture comes
/// with the program, and without one no window shows. A picture that cannot be read is said by a plain
/// text (lblNotice) that names the file. Run modally through ExecDialog by the login window.
///
/// Controls (objectName): chkNoMsg ("더이상 보지않기": a click stores "NoMsg" = "1" and closes),
/// btnClose ("닫기(&C)", also Escape; the focus starts here).
class frmIntroMsg final : public QDialog {
    Q_OBJECT
public:
    explicit frmIntroMsg(QWidget* parent = nullptr);

    /// The notice's picture in the program folder.
    static QString PictureFile();
    /// True when the installation has a notice to show: its picture file is there.
    static bool Installed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QLabel* m_lblNotice = nullptr;
    QCheckBox* m_chkNoMsg = nullptr;
    QPushButton* m_btnClose = nullptr;
};
