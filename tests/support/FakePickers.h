#pragma once
#include <QMap>
#include <QStringList>
#include <QWidget>

#include "shell/WindowCalls.h"

/// The site, firm and goods pickers as a window under test runs them, over fixed answers: a text that
/// names a record answers at once through the window's InputData from a window named as the real
/// picker; any other text finds nothing. Each call is noted ("site:<text>", "client:<text>@<site>",
/// "goods:<text>@<in site>,<in client>,<out site>,<out client>"). A derived class installs the pick
/// functions where its windows look for their pickers.
class FakePickers {
public:
    struct Answer {
        qint64 code;
        QString name;
        QString stand;
    };
    QMap<QString, Answer> sites;
    QMap<QString, Answer> clients;
    QMap<QString, Answer> goods;
    QStringList calls;

protected:
    void pickSite(QWidget& window, const QString& text)
    {
        calls << QStringLiteral("site:") + text;
        answer(window, "FrmSite_Search", sites, text);
    }
    void pickClient(QWidget& window, const QString& text, qint64 site)
    {
        calls << QStringLiteral("client:%1@%2").arg(text).arg(site);
        answer(window, "FrmClient_Search", clients, text);
    }
    /// Places: the in and out sites and firms the goods are looked up for.
    template <class Places>
    void pickGoods(QWidget& window, const QString& text, const Places& p)
    {
        calls << QStringLiteral("goods:%1@%2,%3,%4,%5").arg(text).arg(p.inSite).arg(p.inClient).arg(p.outSite).arg(p.outClient);
        answer(window, "FrmProduct_Search", goods, text);
    }

private:
    void answer(QWidget& window, const char* picker, const QMap<QString, Answer>& answers, const QString& text)
    {
        if (!answers.contains(text))
            return;
        QWidget answering;
        answering.setObjectName(QString::fromLatin1(picker));
        const Answer& a = answers.value(text);
        dynamic_cast<InputDataTarget&>(window).InputData(&answering, a.code, a.name, a.stand);
    }
};
