#pragma once
#include <QMap>
#include <QStringList>
#include <QWidget>

#include "bills/windows/BillLookups.h"
#include "shell/WindowCalls.h"
#include "support/DbFixture.h"

/// A window standing in for a caller (the bill list, the bill window), named as it is, recording the
/// SyncUpdate calls it gets.
class FakeCaller : public QWidget, public SyncUpdateTarget {
public:
    explicit FakeCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override { calls.append({eUpdateMode, nCode}); }
    QList<std::pair<qint32, qint64>> calls;
};

/// The pickers of the bill windows over fixed answers: a text that names a record answers at once
/// through the window's InputData from a window named as the real picker; any other text finds nothing.
/// Each call is noted ("site:<text>", "client:<text>@<site>", "goods:<text>@<in site>,<in client>,<out
/// site>,<out client>").
class FakeBillLookups {
public:
    FakeBillLookups();
    ~FakeBillLookups();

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
    void answer(QWidget& window, const char* picker, const QMap<QString, Answer>& answers, const QString& text);
};

/// A fresh database with two sites, two clients, the depot pairing (2, 7) and goods, the logged-in user
/// 2 of business place 1, the clock at 2024-03-05 10:00 and the fake pickers.
class BillTest : public DbFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A "전표" item of a bill, from (seoul, daehan) to (busan, minguk) unless the row says otherwise.
    qint64 item(qint64 billKey, qint64 prodCode, double outCount = 1);
    /// Rows of product_move of a bill, and of its log.
    int itemCount(qint64 billKey);
    int logCount(qint64 pmoveCode);

    qint64 seoul = 0, busan = 0, daehan = 0, minguk = 0;
    /// Ordinary goods "철근" (standard "D13", 1,000 a day, 30,000 a month, per month).
    qint64 rebar = 0;
    /// A unit of unique equipment "굴삭기" (50,000 a day, per day).
    qint64 digger = 0;
    std::unique_ptr<FakeBillLookups> lookups;
};

/// Presses a key on the widget that has the focus in the window, as a user does.
void Press(QWidget& window, Qt::Key key);
/// Gives a widget the focus and types into it as a user does.
void TypeInto(QWidget* widget, const QString& text);
/// Makes a window the active one.
void Activate(QWidget& window);
