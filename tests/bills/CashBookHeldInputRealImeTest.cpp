// A cash book entry typed through the real Korean input method (ibus-hangul, 2-set keys sent through
// the X server) with clicks between the cells, and with the focus given to another program right after
// it: done while the program's thread is held, the entry is stored as the same actions store it on a
// computer that is not busy.
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "AccountWindowFixture.h"
#include "bills/repo/AccountRepo.h"
#include "support/Readiness.h"
#include "support/RealInputMethod.h"
#include "support/UserInput.h"

namespace {

enum { ColKey = 1, ColDate, ColCategory, ColItem, ColPrice, ColRemark };

using RealInputMethod::Action;
using RealInputMethod::keys;
using RealInputMethod::typing;

class CashBookHeldInputRealImeTest : public AccountWindowTest {
protected:
    /// The book opened over the whole period and listed again (F5), on the entry row, the last, active.
    FrmAccount_Edit& bookOnTheEntryRow()
    {
        FrmAccount_Edit& book = openBook();
        book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->setChecked(true);
        press(book, Qt::Key_F5);
        Activate(*book.window());
        return book;
    }

    /// Waits until the remark of the entry of a row is stored: what the grid shows of the row and what is
    /// stored of it, as 구분/항목/금액/비고.
    static std::pair<QString, QString> entryOf(FrmAccount_Edit& book, int row)
    {
        SpreadGrid& grid = book.spList();
        const auto stored = [&] { return AccountRepo::byKey(grid.sheet().text(ColKey, row).toLongLong()); };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::optional<AccountRow> entry = stored();
                return entry && !entry->account_bigo.isEmpty();
            },
            30000))
            << "the remark was not stored";
        const QString shown = QStringList{grid.sheet().text(ColCategory, row), grid.sheet().text(ColItem, row),
                                          grid.sheet().value(ColPrice, row).toString(), grid.sheet().text(ColRemark, row)}
                                  .join(QLatin1Char('/'));
        QString kept;
        if (const std::optional<AccountRow> entry = stored())
            kept =
                QStringList{entry->account_check, entry->account_name, QString::number(entry->account_price), entry->account_bigo}
                    .join(QLatin1Char('/'));
        return {shown, kept};
    }

    /// A click in the middle of a cell of the grid.
    static Action clickOnCell(SpreadGrid& grid, int col, int row)
    {
        return RealInputMethod::clickAt([&grid, col, row] {
            return grid.viewport()->mapToGlobal(grid.visualRect(grid.model()->index(row - 1, col - 1)).center());
        });
    }

    /// Does the actions as on a computer that is not busy, or all while the program's thread is held.
    static void perform(const QList<Action>& actions, bool held)
    {
        const QString failed = RealInputMethod::act(actions, held);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
};

// A word or a number typed into a cell, then a click on the next cell, up to the remark ended by Enter:
// each cell takes what was typed in it, whole, however late the program takes the clicks in.
TEST_F(CashBookHeldInputRealImeTest, ACellTypedThenAClickOnTheNextCellKeepsWhatWasTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the program held" : "the program not busy");
        FrmAccount_Edit& book = bookOnTheEntryRow();
        SpreadGrid& grid = book.spList();
        const int row = grid.MaxRows();
        ASSERT_EQ(ColCategory, grid.ActiveCol());
        // 경비, 교통비, 1500, 광주 Enter.
        perform({typing(keys({"rudql"}), 0), clickOnCell(grid, ColItem, row), typing(keys({"ryxhdql"}), 0),
                 clickOnCell(grid, ColPrice, row), typing(keys({"1500"}), 0), clickOnCell(grid, ColRemark, row),
                 typing(keys({"rhkdwn", "Return"}), 0)},
                held);
        const auto [shown, kept] = entryOf(book, row);
        EXPECT_EQ(QStringLiteral("경비/교통비/1500/광주"), shown);
        EXPECT_EQ(shown, kept);
        book.CloseWindow();
        QCoreApplication::processEvents();
    }
}

// An entry typed, then the focus given to another program before the program has taken the keys in, some
// keys typed there, and the focus given back: the entry is stored as typed, the other program gets
// exactly its own keys, and once back the book takes the next entry as composed. The program is held as
// it starts and again as the first cell's editor opens, while the keys for the other program are typed.
TEST_F(CashBookHeldInputRealImeTest, AnEntryTypedBeforeTheFocusWentToAnotherProgramIsStoredAsTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    enum class Back { NotBusy, WhileHeld, AfterCatchingUp };
    // 경비 Enter Tab 교통비 Enter Tab 7000 Enter Tab 출장 Enter.
    const QStringList entry =
        keys({"rudql", "Return", "Tab", "ryxhdql", "Return", "Tab", "7000", "Return", "Tab", "cnfwkd", "Return"});
    // 원가 Enter Tab 수리비 Enter Tab 120000 Enter Tab 확인 Enter.
    const QStringList next =
        keys({"dnjsrk", "Return", "Tab", "tnflql", "Return", "Tab", "120000", "Return", "Tab", "ghkrdls", "Return"});
    const QStringList elsewhere = keys({"qwertyuiop"});
    for (const Back back : {Back::NotBusy, Back::WhileHeld, Back::AfterCatchingUp}) {
        SCOPED_TRACE(back == Back::NotBusy ? "not busy" : back == Back::WhileHeld ? "back while held" : "back after catching up");
        RealInputMethod::OtherProgram other;
        ASSERT_TRUE(other.ready());
        FrmAccount_Edit& book = bookOnTheEntryRow();
        SpreadGrid& grid = book.spList();
        const int row = grid.MaxRows();
        const auto program = quint32(book.window()->winId());
        const Action toOther = RealInputMethod::focusTo(other.window());
        const Action toProgram = RealInputMethod::focusTo(program);
        std::unique_ptr<RealInputMethod::HeldActions> holding;
        ASSERT_EQ(QString(), RealInputMethod::act({toProgram})) << "the book given the keyboard first";
        if (back == Back::NotBusy) {
            const QString failed = RealInputMethod::act({typing(entry, 12)});
            EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
            entryOf(book, row);
            EXPECT_EQ(QString(), RealInputMethod::act({toOther, typing(elsewhere, 15), toProgram}));
        } else {
            QList<Action> second{typing(elsewhere, 15)};
            if (back == Back::WhileHeld)
                second << toProgram;
            holding = std::make_unique<RealInputMethod::HeldActions>(QList<QList<Action>>{{typing(entry, 0), toOther}, second},
                                                                     RealInputMethod::focusEntersTextBoxOf(*book.window()));
            holding->start();
        }
        const auto [shown, kept] = entryOf(book, row);
        if (holding) {
            EXPECT_TRUE(holding->done()) << holding->failure().toStdString();
        }
        EXPECT_EQ(QStringLiteral("경비/교통비/7000/출장"), shown);
        EXPECT_EQ(shown, kept);
        EXPECT_EQ(QStringLiteral("qwertyuiop"), other.keysPressed()) << "the other program got other keys than its own";
        if (back == Back::AfterCatchingUp) {
            EXPECT_EQ(QString(), RealInputMethod::act({toProgram}));
        }
        EXPECT_TRUE(Readiness::active(book.window())) << "the focus did not come back to the book";

        goTo(book, ColCategory, row + 1);
        EXPECT_EQ(QString(), RealInputMethod::act({typing(next, 12)}));
        const auto [nextShown, nextKept] = entryOf(book, row + 1);
        EXPECT_EQ(QStringLiteral("원가/수리비/120000/확인"), nextShown);
        EXPECT_EQ(nextShown, nextKept);
        book.CloseWindow();
        QCoreApplication::processEvents();
    }
}

}  // namespace
