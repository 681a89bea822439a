#pragma once
#include <QString>

class FrmPrintPreview;

/// The mail windows that send the page preview's page as a picture (login to the mail service, then the
/// sending window). The page preview only hands over values and the picture's path; the mail subsystem
/// installs its implementation at start-up.
class PageMailService {
public:
    virtual ~PageMailService() = default;
    /// The sender's and recipient's names and addresses and the subject that the sending window starts
    /// with.
    virtual void setMailValues(const QString& sendName, const QString& sendMail, const QString& recName, const QString& recMail,
                               const QString& subject) = 0;
    /// The full path of the picture to send; it exists until showLogin returns.
    virtual void setFilePath(const QString& path) = 0;
    /// Shows the mail login modally, and after it the sending window; returns when both have closed. The
    /// sending window sets preview.setEmailSand(true) once it has sent the page.
    virtual void showLogin(FrmPrintPreview& preview) = 0;
};

/// The installed mail service, null while none is installed. The caller keeps ownership.
PageMailService* pageMailService();
void setPageMailService(PageMailService* service);
