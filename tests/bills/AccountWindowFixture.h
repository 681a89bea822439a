#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "bills/windows/FrmAccount_Edit.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "support/OfficeWindowFixture.h"
#include "support/TypeText.h"
#include "ui/DialogService.h"

/// A fresh database, the logged-in user 7 of business place 3, the clock on 2024-03-15 10:00
/// (OfficeWindowTest), for the cash book and its picker.
class AccountWindowTest : public OfficeWindowTest {
protected:
    /// The cash book opened as the main window opens it: an MDI child shown and active, its grid focused.
    FrmAccount_Edit& openBook() { return openWindow<FrmAccount_Edit>(); }

    static qint32 entries() { return DBGetCount(QStringLiteral("account"), QStringLiteral("account_code > 1")); }

    /// Goes to a cell as a click on it does, the grid focused, so that its editor opens.
    static void goTo(FrmAccount_Edit& book, int col, int row)
    {
        SpreadGrid& grid = book.spList();
        if (!grid.isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != &grid) {
            grid.SetFocus();
            QCoreApplication::processEvents();
        }
        if (grid.ActiveCol() != col || grid.ActiveRow() != row)
            grid.SetActiveCell(col, row);
        QCoreApplication::processEvents();
    }
    /// Types a text into a cell over what it holds (the cell's editor selects it), then leaves the cell by
    /// the key given (Tab by default).
    static void typeCell(FrmAccount_Edit& book, int col, int row, const QString& text, Qt::Key leave = Qt::Key_Tab)
    {
        goTo(book, col, row);
        SpreadGrid& grid = book.spList();
        if (!qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            grid.edit(grid.currentIndex());
            QCoreApplication::processEvents();
        }
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && grid.isAncestorOf(editor)) << "no cell editor";
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            TypeText(editor, text);
        press(book, leave);
    }
};
