#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "MasterWindowFixture.h"
#include "db/modMDB_Func.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmSite_Admin.h"
#include "support/RealInputMethod.h"
#include "support/ScriptedMessageService.h"
#include "support/ShownFloatMessages.h"
#include "ui/FrmFloatMsg.h"

/// A fixture (over a window fixture of the masters) whose cases type new sites into the site window
/// through the real input method.
template <class Fixture>
class SiteTyping : public Fixture {
protected:
    /// Opens a new site from the list with F2, has type() type into it, and waits for the dialog to close:
    /// the sites stored meanwhile in the order stored, as name/person/hidden (then deleted), and no box
    /// shown.
    QStringList sitesTyped(const std::function<void(QDialog&)>& type)
    {
        auto& list = this->template openList<FrmSite_Admin>();
        testMessages().clear();
        m_lastBefore = DBGetValue(QStringLiteral("SELECT MAX(site_code) FROM site")).toLongLong();
        const ShownFloatMessages shown(500);
        bool closed = false;
        RealInputMethod::typeIntoNextDialog(type, closed);
        press(list, Qt::Key_F2);
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";
        EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        const QStringList stored = storedSites();
        this->exec(QStringLiteral("DELETE FROM site WHERE site_code > ?"), {m_lastBefore});
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
        return stored;
    }

    /// The sites stored since the dialog opened, in the order stored.
    QStringList storedSites() const
    {
        std::map<qint64, QString> byKey;
        for (const SiteRow& site : SiteRepo::list(1, QString(), true)) {
            if (site.site_code > m_lastBefore)
                byKey[site.site_code] = QStringLiteral("%1/%2/%3").arg(site.site_name, site.site_empname).arg(site.hidden);
        }
        QStringList stored;
        for (const auto& [key, text] : byKey)
            stored << text;
        return stored;
    }

private:
    qint64 m_lastBefore = 0;
};
