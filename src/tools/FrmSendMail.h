#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "tools/MailUpload.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class FrmPrintPreview;
class TextRecordset;

/// "EMail 전송": sends one previewed page as a JPEG picture through the maker's paid mail service.
///
/// The user completes the sender name, the recipient and the subject (the sender address is the
/// service's and locked); 전송 becomes usable 2 s after the window opens. A send checks the balance, the
/// fields, the picture and the sender's domain, opens the mail-log database, reads the balance on the
/// server again, and only then hands the mail to the mail page, once. Once the page has said that it sent
/// it, the mail is logged and one point is taken from the logged-in account; a refused page, or one whose
/// outcome is unknown (it took the mail and said nothing), leaves the window open with its fields, nothing
/// logged and nothing charged, and says which of the two it was. Closing the window at any time stops the
/// send and closes the log connection.
class FrmSendMail final : public QDialog {
    Q_OBJECT
public:
    explicit FrmSendMail(FrmPrintPreview* preview = nullptr, QWidget* parent = nullptr);
    ~FrmSendMail() override;

    // The values handed over before the window opens; they outlive it.
    static inline QString g_sSendName;
    static inline QString g_sSendMail;
    static inline QString g_sRecName;
    static inline QString g_sRecMail;
    static inline QString g_sSubject;
    static inline QString g_sFilePath;
    /// The user code written into the log row. No caller sets it; it charges nobody.
    static inline qint32 g_nLoginUserCode = 0;
    static inline QString g_sEmailUserID;
    static inline QString g_sEmailUserName;
    static inline double g_nRestCnt = 0;

    /// Runs a query on the log database; the recordset (positioned on its first row) goes into adoRs.
    static qint32 GetRecordset_EMAIL(std::unique_ptr<TextRecordset>& adoRs, const QString& sSQL, const QStringList& values = {});
    /// Runs a statement on the log database; the number of affected rows (0 on failure).
    static qint32 SQLExecute_EMAIL(const QString& sSQL, const QStringList& values = {});
    /// Closes the log database's connection when one is open.
    static void EMAILDBClose();
    /// Whether the log database's connection is open.
    static bool dbOpened();

    void BtnSend_Click();
    bool sending() const { return m_sending; }
    /// The reply notice that leads every body sent.
    static QString replyNotice();

protected:
    void done(int result) override;

private:
    static qint32 DBQuery(std::unique_ptr<TextRecordset>& adoRs, const QString& sSQL, const QStringList& values);
    static bool OpenEmailDB();
    void FillMailFields();
    void showBalance();
    void refuseForBalance();
    /// Says that the mail was not sent (or, unknown, may have been) and that nothing was charged.
    static void sayNothingCharged(bool unknown, const QString& reason);
    bool checkFields();
    void startSending();
    void setSendingState(bool on);
    void onUploadFinished(MailUpload::Outcome outcome);
    void writeLog();

    QPointer<FrmPrintPreview> m_preview;
    QLineEdit* TxtSendName;
    QLineEdit* TxtSendMail;
    QLineEdit* TxtReceName;
    QLineEdit* TxtRecMail;
    QLineEdit* TxtSubject;
    QPlainTextEdit* TxtDetail;
    QLabel* LabName;
    QLabel* LabRestCnt;
    QLabel* LabAten;
    QProgressBar* ProgressBar1;
    QPushButton* BtnSend;
    QPushButton* BtnClose;
    QWidget* SSPnlTop3;
    QWidget* SSPnlTop4;
    QTimer Timer3;
    QTimer Timer4;
    QTimer Timer5;
    MailUpload* m_upload;
    bool m_sending = false;
};
