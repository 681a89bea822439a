#pragma once
#include <QDialog>

#include "ui/modWheelMS.h"

class chameleonButton;
class PreviewPaper;
class QLabel;
class QScrollBar;
class SSPanel;

/// The page preview ("미리보기"): shows the page that the millimetre printing drew on its paper and tells
/// its caller whether to print it.
///
/// A caller makes a new window for each print (each starts with a portrait paper and both flags false),
/// may turn the paper (picPaper()->setPaperSize), starts a job on the paper (PrnInit with picPaper()),
/// draws, calls showModal and then reads PrnOK, which stays readable after the window has closed.
/// The user scrolls the paper with the scroll bar, Up/Down (one step of 1000 twips), Page Up/Home (top),
/// Page Down/End (bottom) and the mouse wheel; a paper wider than the window scrolls sideways with the
/// scroll bar under it, Left/Right and the wheel with Shift held. F7 or "인쇄 F7" closes with PrnOK true,
/// Esc or "닫기 &C" with PrnOK false. The mail button "메일전송 &S" is hidden until SyncSendMailView
/// shows it.
class FrmPrintPreview final : public QDialog, public MouseWheelTarget {
    Q_OBJECT
public:
    explicit FrmPrintPreview(QWidget* parent = nullptr);
    ~FrmPrintPreview() override;

    /// The paper, the drawing target of the preview job.
    PreviewPaper* picPaper() const { return m_picPaper; }
    chameleonButton* btnSendMail() const { return m_btnSendMail; }
    chameleonButton* btnPrint() const { return m_btnPrint; }
    QScrollBar* VScroll1() const { return m_vScroll; }
    /// The sideways scroll bar: shown under the board while the paper is wider than the board.
    QScrollBar* HScroll1() const { return m_hScroll; }

    /// Shows the window maximised and modally (through ExecDialog); returns when it has closed.
    void showModal();

    /// Prepares the mail path: hands the five texts to the mail service (when one is installed), shows
    /// the mail button when bBtnView and hides the print button when bOnlyMail (shows it otherwise). The
    /// buttons take their places at the next resize.
    void SyncSendMailView(const QString& sSendName, const QString& sSendMail, const QString& sRecName, const QString& sRecMail,
                          const QString& sSubject, bool bBtnView, bool bOnlyMail);

    /// True when the window was closed through the print button or F7.
    bool PrnOK() const { return m_prnOK; }
    /// True once the mail window has sent the page.
    bool EmailSand() const { return m_emailSand; }
    void setEmailSand(bool bEmailSand) { m_emailSand = bEmailSand; }

    /// One turn of the mouse wheel: a positive zDelta scrolls one step up, a negative one one step down,
    /// 0 nothing; with Shift in fwKeys the steps go left and right instead. The positions are not used.
    void MouseWheel(qint32 fwKeys, qint32 zDelta, qint32 xPos, qint32 yPos) override;

    /// The scroll bar's maximum for a paper and a board height (twips): the steps of 1000 twips that the
    /// paper overhangs the board, rounded to even, never below 0.
    static int scrollMaximum(double paperHeightTwips, double boardHeightTwips);

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Resize();
    void ScrollStep(bool upward);
    void ScrollSideways(bool leftward);
    void placePaperSideways(int value);
    void VScroll1_Change(int value);
    void btnPrint_Click();
    void btnSendMail_Click();
    bool handleKey(int key);
    bool handlesKey(const QKeyEvent& event);

    SSPanel* m_pnlTop;
    QLabel* m_label1;
    QLabel* m_label2;
    chameleonButton* m_btnSendMail;
    chameleonButton* m_btnPrint;
    chameleonButton* m_btnClose;
    SSPanel* m_pnlList;
    QWidget* m_picBoard;
    PreviewPaper* m_picPaper;
    QScrollBar* m_vScroll;
    QScrollBar* m_hScroll;
    bool m_prnOK = false;
    bool m_emailSand = false;
};
