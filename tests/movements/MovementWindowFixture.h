#pragma once
#include <QApplication>
#include <QMap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "movements/windows/MovementDialogs.h"
#include "shell/WindowCalls.h"
#include "support/DbFixture.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

/// A window that stands in for a caller of the entry dialog, named as the caller is, recording the
/// SyncUpdate calls it gets.
class FakeCaller : public QWidget, public SyncUpdateTarget {
public:
    explicit FakeCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override { calls.append({eUpdateMode, nCode}); }
    QList<std::pair<qint32, qint64>> calls;
};

/// The pickers as the entry dialog runs them, over fixed answers: a text that names a record answers at
/// once through the dialog's InputData from a window named as the real picker; any other text finds
/// nothing. Each call is noted ("site:<text>", "client:<text>@<site code>", "goods:<text>@<codes>").
class FakeLookups {
public:
    FakeLookups();
    ~FakeLookups();

    struct Answer {
        qint64 code;
        QString name;
        QString stand;
    };
    QMap<QString, Answer> sites;
    QMap<QString, Answer> clients;
    QMap<QString, Answer> goods;
    QStringList calls;

private:
    void answer(QWidget& entry, const char* picker, const QMap<QString, Answer>& answers, const QString& text);
};

/// A fresh database with two sites, two firms and goods, the logged-in user 2 of business place 1, and
/// the fake pickers installed.
class MovementWindowTest : public DbFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 seoul = 0, busan = 0, daehan = 0, minguk = 0;
    /// Ordinary goods "철근" (standard "D13", 1,000 a day, 30,000 a month, per month).
    qint64 rebar = 0;
    /// A unit of unique equipment "굴삭기" (50,000 a day, per day).
    qint64 digger = 0;
    std::unique_ptr<FakeLookups> lookups;
};

/// Presses a key on the widget that has the focus in the window, as a user does.
void Press(QWidget& window, Qt::Key key);
/// Gives a widget the focus and types into it as a user does.
void TypeInto(QWidget* widget, const QString& text);
/// Makes a window the active one.
void Activate(QWidget& window);
