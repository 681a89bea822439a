#pragma once
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/AppState.h"
#include "core/Clock.h"
#include "goods/windows/AccountItemPicker.h"
#include "goods/windows/FrmProdInfo_Admin.h"
#include "grid/SpreadGrid.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/Readiness.h"
#include "support/TypeText.h"

/// A stand-in for the cash book's item picker: it lists the distinct names of a fixed list that contain
/// the search text, sorted, and answers its caller through InputData2 as the picker does. What it is
/// asked is written to a shared log.
class FakeAccountPicker final : public QDialog, public AccountItemPicker {
public:
    struct Script {
        /// The item names of the cash book.
        QStringList names;
        /// Every call, in order.
        QStringList log;
        /// The row chosen when the picker is shown (0: closed without a choice).
        int chooseWhenShown = 0;
    };

    FakeAccountPicker(Script& script, QWidget* parent) : QDialog(parent), m_script(script)
    {
        setObjectName(QStringLiteral("FrmAccount_Search"));
    }
    QWidget* window() override { return this; }
    void SetFormMode(QWidget* frmTemp, const QString& sSelect, const QString& sInput) override
    {
        m_script.log << QStringLiteral("SetFormMode(%1,%2,%3)").arg(frmTemp ? frmTemp->objectName() : QString(), sSelect, sInput);
        if (frmTemp)
            m_caller = frmTemp;
        m_text = sInput;
    }
    void Refresh_Sheet() override
    {
        m_rows.clear();
        for (const QString& name : m_script.names) {
            if (name.contains(m_text) && !m_rows.contains(name))
                m_rows << name;
        }
        m_rows.sort();
    }
    int rowCount() const override { return int(m_rows.size()); }
    void ChoiceValue(int nRow) override
    {
        m_script.log << QStringLiteral("ChoiceValue(%1)").arg(nRow);
        const QString value = nRow >= 1 && nRow <= m_rows.size() ? m_rows.at(nRow - 1) : QString();
        if (m_caller && m_caller->objectName().compare(QStringLiteral("FrmProdInfo_Sub"), Qt::CaseInsensitive) == 0) {
            if (auto* target = dynamic_cast<AccountItemInputTarget*>(m_caller))
                target->InputData2(this, value);
        }
    }
    void showModal() override
    {
        m_script.log << QStringLiteral("shown(%1)").arg(m_rows.join(QLatin1Char('|')));
        if (m_script.chooseWhenShown > 0)
            ChoiceValue(m_script.chooseWhenShown);
    }

private:
    Script& m_script;
    QWidget* m_caller = nullptr;
    QString m_text;
    QStringList m_rows;
};

/// A fresh database and the logged-in user 7 of business place 3, with the clock on 2024-03-15, for the
/// cost record windows.
class CostRecordWindowTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sUserName = QStringLiteral("관리자");
        g_nUserCode = 7;
        g_nOfficeCode = 3;
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        RegisterAccountItemPicker([this](QWidget* parent) { return std::make_unique<FakeAccountPicker>(picker, parent); });
    }
    void TearDown() override
    {
        m_host.reset();
        RegisterAccountItemPicker({});
        Clock::reset();
        AppState::reset();
        DbFixture::TearDown();
    }

    /// The list opened as the main window opens it: an MDI child shown and active.
    FrmProdInfo_Admin& openList() { return m_host.open<FrmProdInfo_Admin>(); }

    /// The texts of a grid column, rows 1 to MaxRows.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }
    static QStringList keys(std::initializer_list<qint64> list)
    {
        QStringList texts;
        for (qint64 k : list)
            texts << QString::number(k);
        return texts;
    }

    static void press(QWidget& window, Qt::Key key)
    {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, key);
    }
    /// Types into a box as a user does, entering it first.
    static void typeInto(QWidget* box, const QString& text)
    {
        box->setFocus();
        QCoreApplication::processEvents();
        TypeText(QApplication::focusWidget(), text);
    }
    static void activate(QWidget& w)
    {
        QApplication::setActiveWindow(&w);
        (void)Readiness::active(&w);
    }

    FakeAccountPicker::Script picker;

private:
    MdiHost m_host;
};
