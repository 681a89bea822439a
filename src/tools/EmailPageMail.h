#pragma once
#include "grid/print/PageMailService.h"

/// The page preview's mail button through the maker's mail service: the login, then, after a
/// successful one, the sending window. Without the service's settings it says so and opens nothing.
class EmailPageMail final : public PageMailService {
public:
    void setMailValues(const QString& sendName, const QString& sendMail, const QString& recName, const QString& recMail,
                       const QString& subject) override;
    void setFilePath(const QString& path) override;
    void showLogin(FrmPrintPreview& preview) override;
};
