#pragma once
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "controls/DUText.h"
#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "shell/WindowCalls.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/Readiness.h"
#include "support/TypeText.h"
#include "ui/ZipCodeWindow.h"

/// A fresh database with a user of business place 1 logged in (user code 5), for the client and site
/// windows. New sites get keys from 101 on, far from the client keys, so that a client code taken for
/// a site code (or the other way round) shows.
class MasterWindowTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_nUserCode = 5;
        g_nOfficeCode = 1;
        g_sUserName = QStringLiteral("관리자");
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = 'site'"));
    }
    void TearDown() override
    {
        m_mdi.reset();
        ZipCodeWindowFactory::set({});
        g_nUserCode = 0;
        g_nOfficeCode = 0;
        DbFixture::TearDown();
    }

    /// A list window opened as the main window opens it: an MDI child shown and active.
    template <class Window>
    Window& openList()
    {
        return m_mdi.open<Window>();
    }

    /// The texts of a grid column, rows 1 to MaxRows.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }
    /// The keys in column 1, rows 1 to MaxRows.
    static QList<qint64> keys(const SpreadGrid& grid)
    {
        QList<qint64> list;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            list << grid.sheet().text(1, r).toLongLong();
        return list;
    }
    /// The grid row that shows a key, 0 when none.
    static int rowOf(const SpreadGrid& grid, qint64 key)
    {
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            if (grid.sheet().text(1, r) == QString::number(key))
                return r;
        }
        return 0;
    }

private:
    MdiHost m_mdi;
};

/// Presses a key on the widget that has the window's focus (or the window).
inline void press(QWidget& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

inline void activate(QWidget& w)
{
    QApplication::setActiveWindow(&w);
    (void)Readiness::active(&w);
}

/// A text box of an edit window's txtData array.
inline DUText* field(QWidget& d, int index)
{
    return d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(index));
}

/// Types a text into a field as a user does (entering the box first); Hangul comes through the input
/// method.
inline void type(QWidget& d, int index, const QString& text)
{
    field(d, index)->setFocus();
    QCoreApplication::processEvents();
    TypeText(QApplication::focusWidget(), text);
}

/// An entry window of another subsystem (a voucher, a movement, a report filter) as the client and site
/// windows see it: a named window that takes a record through InputData.
class FakeEntryWindow : public QWidget, public InputDataTarget {
public:
    struct Answer {
        QString from;
        qint64 code = 0;
        QString name;
    };
    explicit FakeEntryWindow(const QString& name) { setObjectName(name); }
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&) override
    {
        answers.push_back({frmTemp ? frmTemp->objectName() : QString(), nCode, sName});
    }
    std::vector<Answer> answers;
};

/// The zip-code window as a lookup meets it: finds the one address it knows by its code.
class FakeZipCodeWindow : public ZipCodeWindow {
public:
    quint8 InitForm(const QString& sData) override
    {
        ++searches;
        lastKeyword = sData;
        if (sData != QStringLiteral("135080"))
            return 0;
        m_post = QStringLiteral("135-080");
        m_addr = QStringLiteral("서울 강남구 역삼동");
        return 1;
    }
    void ShowModal() override {}
    QString Post() const override { return m_post; }
    QString Addr() const override { return m_addr; }

    static inline int searches = 0;
    static inline QString lastKeyword;

private:
    QString m_post;
    QString m_addr;
};

/// Installs the fake zip-code window for the running test (the fixture removes it).
inline void useFakeZipCodeWindow()
{
    FakeZipCodeWindow::searches = 0;
    FakeZipCodeWindow::lastKeyword.clear();
    ZipCodeWindowFactory::set([] { return std::make_unique<FakeZipCodeWindow>(); });
}
