// The cash book driven by keys as a bookkeeper uses it: typing a new entry, correcting a stored one,
// dates in their short forms and a refused one, deleting rows, the total after each, the filters, the
// picker on F3, and print and Excel with the entry row present.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <vector>

#include "AccountWindowFixture.h"
#include "bills/repo/AccountRepo.h"
#include "bills/windows/FrmAccount_Search.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/SettingsStore.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadFpPreview.h"
#include "grid/print/modSpreadPrint.h"
#include "shell/SearchWindow.h"
#include "support/Readiness.h"
#include "support/RealInputMethod.h"
#include "support/RecordingPreview.h"
#include "support/PrintedPdf.h"
#include "support/QtWarnings.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeAhead.h"
#include "support/UserInput.h"
#include "support/WindowLook.h"
#include "support/builders/AccountBuilder.h"
#include "ui/FormPrinter.h"
#include "ui/cFpPreview.h"

namespace {

enum { ColKey = 1, ColDate, ColCategory, ColItem, ColPrice, ColRemark };

class CashBookTest : public AccountWindowTest {
protected:
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        fuel = AccountBuilder(QStringLiteral("유류비")).date(QStringLiteral("2024-03-02")).price(50000).insert();
        repair = AccountBuilder(QStringLiteral("장비 수리비")).date(QStringLiteral("2024-03-10")).price(120000).insert();
    }
    static QString total(FrmAccount_Edit& book) { return book.findChild<DUText*>(QStringLiteral("txtPriceSum"))->Text(); }
    /// The book opened over the whole period and listed again (F5), on the entry row, the last.
    FrmAccount_Edit& bookOnTheEntryRow()
    {
        FrmAccount_Edit& book = openBook();
        book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->setChecked(true);
        press(book, Qt::Key_F5);
        return book;
    }
    static std::optional<AccountRow> stored(qint64 key) { return AccountRepo::byKey(key); }

    qint64 fuel = 0;
    qint64 repair = 0;
};

// The list of the period ends in one entry row dated today; the total counts the listed amounts.
TEST_F(CashBookTest, OpensOnTodaysPeriodWithTheEntryRow)
{
    FrmAccount_Edit& book = openBook();
    SpreadGrid& grid = book.spList();
    EXPECT_EQ((QStringList{QString()}), column(grid, ColKey));
    EXPECT_EQ((QStringList{QString()}), column(grid, ColDate));  // an empty list's only row is undated
    EXPECT_EQ(QStringLiteral("0"), total(book));
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());  // nothing said while opening

    book.findChild<DUTerm*>(QStringLiteral("mbDate"))->setText1(QStringLiteral("2024-03-01"));
    press(book, Qt::Key_F5);
    EXPECT_EQ((QStringList{QString::number(fuel), QString::number(repair), QString()}), column(grid, ColKey));
    EXPECT_EQ((QStringList{"2024-03-02", "2024-03-10", "2024-03-15"}), column(grid, ColDate));
    EXPECT_EQ(QStringLiteral("170000"), total(book));
    EXPECT_EQ(ColCategory, grid.ActiveCol());
    EXPECT_EQ(3, grid.ActiveRow());
}

// Typing into the entry row stores a new entry at once; its key goes into the row and a new entry row
// follows; the next change of the same row updates it.
TEST_F(CashBookTest, TypingANewEntryInsertsItOnceThenUpdatesIt)
{
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    SpreadGrid& grid = book.spList();
    ASSERT_EQ(3, grid.MaxRows());

    typeCell(book, ColCategory, 3, QStringLiteral("경비"));
    ASSERT_EQ(3, entries());
    const qint64 key = grid.sheet().text(ColKey, 3).toLongLong();
    std::optional<AccountRow> row = stored(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringLiteral("2024-03-15"), row->account_date.left(10));
    EXPECT_EQ(QStringLiteral("경비"), row->account_check);
    EXPECT_EQ(QString(), row->account_name);
    EXPECT_EQ(0, row->account_price);
    EXPECT_EQ(7, row->audit.insEmp);
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QString(), grid.sheet().text(ColKey, 4));
    EXPECT_FALSE(grid.sheet().text(ColDate, 4).isEmpty());

    typeCell(book, ColItem, 3, QStringLiteral("유류비"));
    typeCell(book, ColPrice, 3, QStringLiteral("33000"));
    typeCell(book, ColRemark, 3, QStringLiteral("'주유' 영수증"));
    EXPECT_EQ(3, entries());
    row = stored(key);
    EXPECT_EQ(QStringLiteral("유류비"), row->account_name);
    EXPECT_EQ(33000, row->account_price);
    EXPECT_EQ(QStringLiteral("'주유' 영수증"), row->account_bigo);
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("203000"), total(book));
}

// A whole entry typed from cell to cell with Tab, as a bookkeeper types it: each Tab stores the row and
// opens the next cell's editor, and Qt has nothing to warn about editors closed twice.
TEST_F(CashBookTest, AnEntryTypedCellByCellWithTab)
{
    const QtWarnings warnings;
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    SpreadGrid& grid = book.spList();
    goTo(book, ColCategory, 3);
    grid.edit(grid.currentIndex());
    const struct {
        int col;
        const char* text;
    } cells[] = {{ColCategory, "경비"}, {ColItem, "유류비"}, {ColPrice, "33000"}, {ColRemark, "영수증"}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.text);
        ASSERT_EQ(cell.col, grid.ActiveCol());
        ASSERT_EQ(3, grid.ActiveRow());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid.isAncestorOf(editor)) << "no cell editor";
        editor->selectAll();
        TypeText(editor, QString::fromUtf8(cell.text));
        press(book, Qt::Key_Tab);
    }
    const std::optional<AccountRow> row = stored(grid.sheet().text(ColKey, 3).toLongLong());
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringLiteral("경비"), row->account_check);
    EXPECT_EQ(QStringLiteral("유류비"), row->account_name);
    EXPECT_EQ(33000, row->account_price);
    EXPECT_EQ(QStringLiteral("영수증"), row->account_bigo);
    EXPECT_EQ(3, entries());
    EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("closeEditor")));
}

// The same entry typed ahead, Enter then Tab after each cell, every key queued before the first arrives:
// on turns of the event loop of their own, and all at once as the window system hands over keys typed
// faster than the program runs (Enter's commit of a cell, which its editor queues, then comes after the
// Tab that has already moved on). Either way what the grid shows of the row afterwards is what is
// stored, and Qt has nothing to warn about editors.
TEST_F(CashBookTest, AnEntryTypedAheadIsStoredAsShown)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "all at once" : "a turn each");
        const QtWarnings warnings;
        FrmAccount_Edit& book = bookOnTheEntryRow();
        SpreadGrid& grid = book.spList();
        const int row = grid.MaxRows();
        ASSERT_EQ(ColCategory, grid.ActiveCol());
        TypeAhead keyboard;
        keyboard.text(QStringLiteral("원가\n\t수리비\n\t120000\n\t비고\n"));
        if (atOnce) {
            keyboard.typeAtOnce();
        } else {
            keyboard.type();
            ASSERT_TRUE(Readiness::until([&] { return keyboard.done(); }));
        }
        // The last Enter's commit, which its editor queued, stores the row and opens the next entry row.
        EXPECT_TRUE(Readiness::until([&] {
            const std::optional<AccountRow> entry = AccountRepo::byKey(grid.sheet().text(ColKey, row).toLongLong());
            return entry && !entry->account_bigo.isEmpty() && grid.MaxRows() > row;
        })) << "the entry was not stored";
        QCoreApplication::processEvents();
        const std::optional<AccountRow> stored = AccountRepo::byKey(grid.sheet().text(ColKey, row).toLongLong());
        ASSERT_TRUE(stored);
        const QStringList shown{grid.sheet().text(ColCategory, row), grid.sheet().text(ColItem, row),
                                grid.sheet().value(ColPrice, row).toString(), grid.sheet().text(ColRemark, row)};
        EXPECT_EQ(
            (QStringList{QStringLiteral("원가"), QStringLiteral("수리비"), QStringLiteral("120000"), QStringLiteral("비고")}),
            shown);
        EXPECT_EQ(shown, (QStringList{stored->account_check, stored->account_name, QString::number(stored->account_price),
                                      stored->account_bigo}));
        EXPECT_EQ(row + 1, grid.MaxRows()) << "one new entry row after the stored one";
        EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("Editor")));
        EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("commitData")));
        WindowLook::grab(book, atOnce ? QStringLiteral("cash-book-typed-at-once") : QStringLiteral("cash-book-typed-ahead"));
        book.CloseWindow();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(4, entries());
}

// The same entry typed through the real Korean input method (ibus-hangul, 2-set keys sent through the X
// server), with 확인 as the remark: each cell's editor opens on its first key and takes the syllables
// composed in it whole.
class CashBookRealImeTest : public CashBookTest {
protected:
    /// Starts an entry in the opened book (F5), has type() type it, and waits until its remark is stored:
    /// what the grid shows of the row and what is stored of it.
    std::pair<QStringList, QStringList> entryTyped(const std::function<void(FrmAccount_Edit&)>& type)
    {
        FrmAccount_Edit& book = bookOnTheEntryRow();
        SpreadGrid& grid = book.spList();
        const int row = grid.MaxRows();
        EXPECT_EQ(ColCategory, grid.ActiveCol());
        Activate(*book.window());
        type(book);
        const auto storedRow = [&] { return AccountRepo::byKey(grid.sheet().text(ColKey, row).toLongLong()); };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::optional<AccountRow> entry = storedRow();
                return entry && !entry->account_bigo.isEmpty();
            },
            30000))
            << "the remark was not stored";
        const QStringList shown{grid.sheet().text(ColCategory, row), grid.sheet().text(ColItem, row),
                                grid.sheet().value(ColPrice, row).toString(), grid.sheet().text(ColRemark, row)};
        QStringList kept;
        if (const std::optional<AccountRow> entry = storedRow())
            kept = QStringList{entry->account_check, entry->account_name, QString::number(entry->account_price),
                               entry->account_bigo};
        book.CloseWindow();
        QCoreApplication::processEvents();
        return {shown, kept};
    }

    const QStringList m_typed{QStringLiteral("원가"), QStringLiteral("수리비"), QStringLiteral("120000"), QStringLiteral("확인")};
};

TEST_F(CashBookRealImeTest, AnEntryTypedAheadIsStoredAsComposed)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    // 원가 Enter Tab 수리비 Enter Tab 120000 Enter Tab 확인 Enter.
    const QStringList keys = RealInputMethod::keys(
        {"dnjsrk", "Return", "Tab", "tnflql", "Return", "Tab", "120000", "Return", "Tab", "ghkrdls", "Return"});
    for (const int delayMs : {50, 12, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<QProcess> typing;
        const auto [shown, kept] = entryTyped([&](FrmAccount_Edit&) {
            typing = RealInputMethod::type(keys, delayMs);
            EXPECT_TRUE(QTest::qWaitFor([&] { return typing->state() == QProcess::NotRunning; }, 30000));
        });
        EXPECT_EQ(m_typed, shown);
        EXPECT_EQ(m_typed, kept);
    }
}

// The same while the program is late: its thread is held each time the focus enters a cell's editor,
// while the keys after are typed, the parts ending in the middle of the first syllable of the next cell
// (ㅅ of 수리비, ㅎ of 확인).
TEST_F(CashBookRealImeTest, AnEntryTypedWhileTheProgramIsHeldAtEachCellIsStoredAsComposed)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    using RealInputMethod::keys;
    const QList<QStringList> parts{keys({"dnjsrk", "Return", "Tab", "t"}),
                                   keys({"nflql", "Return", "Tab", "120000", "Return", "Tab", "g"}), keys({"hkrdls", "Return"})};
    for (const int delayMs : {15, 0}) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms a key");
        std::unique_ptr<RealInputMethod::HeldTyping> typing;
        const auto [shown, kept] = entryTyped([&](FrmAccount_Edit& book) {
            typing = std::make_unique<RealInputMethod::HeldTyping>(parts, delayMs,
                                                                   RealInputMethod::focusEntersTextBoxOf(*book.window()));
            typing->start();
        });
        EXPECT_TRUE(typing->done()) << typing->failure().toStdString();
        EXPECT_EQ(m_typed, shown);
        EXPECT_EQ(m_typed, kept);
    }
}

// A stored entry corrected in place: the whole row is written with new edit stamps; leaving a cell as
// it was writes nothing.
TEST_F(CashBookTest, CorrectingAStoredEntryUpdatesItAndTheTotal)
{
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    const QString editDate = stored(fuel)->audit.editDate;

    g_nUserCode = 8;
    typeCell(book, ColPrice, 1, QStringLiteral("50000"));  // the same amount
    EXPECT_EQ(7, stored(fuel)->audit.editEmp);
    EXPECT_EQ(editDate, stored(fuel)->audit.editDate);

    typeCell(book, ColPrice, 1, QStringLiteral("45000"));
    EXPECT_EQ(45000, stored(fuel)->account_price);
    EXPECT_EQ(8, stored(fuel)->audit.editEmp);
    EXPECT_EQ(7, stored(fuel)->audit.insEmp);
    EXPECT_EQ(2, entries());
    EXPECT_EQ(3, book.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("165000"), total(book));
}

// Dates typed in their short forms, with today from the clock; an emptied date takes today's; a text
// that is no date brings the previous date back and stores nothing.
TEST_F(CashBookTest, DatesTypedIntoAStoredEntry)
{
    const struct {
        QDate today;
        const char* typed;
        const char* shown;
        const char* storedDate;
        int messages;
    } cases[] = {
        {QDate(2024, 3, 10), "3", "2024-03-03", "2024-03-03", 0},
        {QDate(2024, 3, 2), "28", "2024-02-28", "2024-02-28", 0},
        {QDate(2024, 3, 15), "1001", "2024-10-01", "2024-10-01", 0},
        {QDate(2024, 3, 15), "040101", "2004-01-01", "2004-01-01", 0},
        {QDate(2024, 3, 15), "20040101", "2004-01-01", "2004-01-01", 0},
        {QDate(2024, 3, 15), "2024-13-01", "2024-03-02", "2024-03-02", 1},
        {QDate(2024, 3, 15), "abc", "2024-03-02", "2024-03-02", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AccountRow row = *stored(fuel);
        row.account_date = QStringLiteral("2024-03-02");
        ASSERT_EQ(1, AccountRepo::update(row));
        Clock::setNow(QDateTime(c.today, QTime(9, 0)));
        FrmAccount_Edit& book = openBook();
        book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->setChecked(true);
        press(book, Qt::Key_F5);
        testMessages().clear();
        const QString editDate = stored(fuel)->audit.editDate;
        typeCell(book, ColDate, 1, QString::fromLatin1(c.typed));
        EXPECT_EQ(QString::fromLatin1(c.shown), book.spList().sheet().text(ColDate, 1));
        EXPECT_EQ(QString::fromLatin1(c.storedDate), stored(fuel)->account_date);
        EXPECT_EQ(c.messages, int(testMessages().boxTexts().size()));
        if (c.messages) {
            EXPECT_EQ(editDate, stored(fuel)->audit.editDate) << "a refused date saved the row";
        }
        EXPECT_EQ(2, entries());
        book.CloseWindow();
        QCoreApplication::processEvents();
    }
}

// A refused date on the entry row stores no entry that the user never made.
TEST_F(CashBookTest, RefusedDateOnTheEntryRowStoresNothing)
{
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    typeCell(book, ColDate, 3, QStringLiteral("31.02"));
    EXPECT_EQ(1, int(testMessages().boxTexts().size()));
    EXPECT_EQ(2, entries());
    EXPECT_EQ(QString(), book.spList().sheet().text(ColKey, 3));
    EXPECT_EQ(3, book.spList().MaxRows());
}

// Enter on the empty date cell of an empty list's only row shows today's date and stores nothing.
TEST_F(CashBookTest, EnterOnTheEmptyDateCellShowsToday)
{
    FrmAccount_Edit& book = openBook();
    ASSERT_EQ(1, book.spList().MaxRows());
    typeCell(book, ColDate, 1, QString(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("2024-03-15"), book.spList().sheet().text(ColDate, 1));
    EXPECT_EQ(2, entries());
}

// Delete: refused on the entry row, asked first, and the grid keeps its entry row, which still inserts
// afterwards; stored rows keep updating (never inserted twice).
TEST_F(CashBookTest, DeletingRowsKeepsTheEntryRowAndTheKeys)
{
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    SpreadGrid& grid = book.spList();

    goTo(book, ColCategory, 3);
    press(book, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."), testMessages().lastBox().text);

    goTo(book, ColCategory, 2);
    testMessages().answer(vbNo);
    press(book, Qt::Key_F4);
    EXPECT_EQ(2, entries());
    EXPECT_EQ(3, grid.MaxRows());

    testMessages().answer(vbYes);
    press(book, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_FALSE(stored(repair));
    EXPECT_EQ((QStringList{QString::number(fuel), QString()}), column(grid, ColKey));
    EXPECT_EQ(QStringLiteral("50000"), total(book));
    EXPECT_TRUE(testMessages().floatTexts().contains(QStringLiteral("자료를 삭제하였습니다.")));

    typeCell(book, ColItem, 1, QStringLiteral("경유"));
    EXPECT_EQ(1, entries());
    EXPECT_EQ(QStringLiteral("경유"), stored(fuel)->account_name);
    typeCell(book, ColCategory, 2, QStringLiteral("경비"));
    EXPECT_EQ(2, entries());
    EXPECT_EQ(3, grid.MaxRows());

    // The entry deleted on another PC meanwhile: the warning, the row stays.
    AccountRepo::remove(fuel);
    goTo(book, ColCategory, 1);
    testMessages().answer(vbYes);
    press(book, Qt::Key_F4);
    EXPECT_TRUE(
        testMessages().lastBox().text.startsWith(QStringLiteral("코드[%1]에 해당하는 자료를 삭제 할 수 없습니다.").arg(fuel)));
    EXPECT_EQ(3, grid.MaxRows());
}

// The filters: the category and item boxes hold the values in use; the total follows the listed rows;
// "기간무시" is kept for the next opening.
TEST_F(CashBookTest, FiltersAndTheKeptIgnorePeriodBox)
{
    AccountBuilder(QStringLiteral("임대료"))
        .category(QStringLiteral("매 출 액"))
        .date(QStringLiteral("2023-12-31"))
        .price(900000)
        .insert();
    FrmAccount_Edit& book = openBook();
    auto* category = book.findChild<QComboBox*>(QStringLiteral("cmbSelect_0"));
    auto* item = book.findChild<QComboBox*>(QStringLiteral("cmbSelect_1"));
    EXPECT_EQ(QStringLiteral("모두보기"), category->currentText());
    ASSERT_EQ(3, category->count());
    EXPECT_EQ(4, item->count());

    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("1070000"), total(book));
    category->setCurrentText(QStringLiteral("경비"));
    EXPECT_EQ(QStringLiteral("1070000"), total(book));  // a filter acts on the next query
    press(book, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("170000"), total(book));
    item->setCurrentText(QStringLiteral("장비 수리비"));
    press(book, Qt::Key_F5);
    EXPECT_EQ((QStringList{QString::number(repair), QString()}), column(book.spList(), ColKey));
    EXPECT_EQ(QStringLiteral("120000"), total(book));
    EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("FrmAccount_Edit"), QStringLiteral("기간무시")));

    book.CloseWindow();
    QCoreApplication::processEvents();
    FrmAccount_Edit& again = openBook();
    EXPECT_TRUE(again.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->isChecked());
    EXPECT_EQ(4, again.spList().MaxRows());
}

// The total adds up the amounts as stored, never the texts the cells show: amounts with cents show
// rounded to whole units with separators, and a sum of those texts comes out one lower here. Storing
// another cell of such a row keeps its amount as it was.
TEST_F(CashBookTest, TheTotalAddsTheStoredAmountsNotTheirTexts)
{
    std::vector<qint64> stamps;
    for (int i = 0; i < 3; ++i)
        stamps.push_back(AccountBuilder(QStringLiteral("우표")).date(QStringLiteral("2024-03-11")).price(0.4).insert());
    AccountBuilder(QStringLiteral("자재")).date(QStringLiteral("2024-03-12")).price(1234567.6).insert();
    FrmAccount_Edit& book = openBook();
    book.findChild<DUTerm*>(QStringLiteral("mbDate"))->setText1(QStringLiteral("2024-03-01"));
    press(book, Qt::Key_F5);
    const SpreadGrid& grid = book.spList();
    QStringList shown;
    for (int r = 1; r <= grid.MaxRows(); ++r)
        shown << grid.sheet().displayText(ColPrice, r);
    EXPECT_EQ((QStringList{"50,000", "120,000", "0", "0", "0", "1,234,568", ""}), shown);
    EXPECT_EQ((QStringList{"50000", "120000", "0.4", "0.4", "0.4", "1234567.6", ""}), column(grid, ColPrice));
    EXPECT_EQ(QStringLiteral("1404569"), total(book));  // 1,404,568.8; the shown texts add up to 1,404,568

    typeCell(book, ColItem, 3, QStringLiteral("우편"));
    ASSERT_EQ(QString::number(stamps[0]), grid.sheet().text(ColKey, 3));
    EXPECT_EQ(QStringLiteral("우편"), stored(stamps[0])->account_name);
    EXPECT_DOUBLE_EQ(0.4, stored(stamps[0])->account_price);
    EXPECT_EQ(QStringLiteral("1404569"), total(book));
}

// An amount the cell cannot hold, typed or pasted, is refused with a message naming the range: the
// entry keeps its stored amount, never a shortened one. An amount in range is stored as typed.
TEST_F(CashBookTest, AnAmountBeyondTheCellIsRefusedWithAMessage)
{
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    const SpreadGrid& grid = book.spList();
    const QString refused = QStringLiteral("\r\n\r\n입력할 수 있는 범위는 -999,999,999.99 ~ 999,999,999.99 이며, "
                                           "소수점 이하는 입력할 수 없습니다.");
    // clang-format off
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {
        {"999999999999", false},  // twelve nines: never 999,999,999
        {"-1000000000", false},
        {"12.5", false},          // never 125
        {"999999999", true},
        {"-999,999,999", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        testMessages().clear();
        const double before = stored(fuel)->account_price;
        typeCell(book, ColPrice, 1, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        if (c.stored) {
            EXPECT_TRUE(testMessages().records().empty());
            EXPECT_EQ(QString::fromLatin1(c.typed).remove(QLatin1Char(',')).toDouble(), stored(fuel)->account_price);
            continue;
        }
        EXPECT_EQ(QStringList{QLatin1Char('[') + QString::fromLatin1(c.typed)
                              + QStringLiteral("]은(는) 입력할 수 없는 숫자입니다.") + refused},
                  testMessages().boxTexts());
        EXPECT_EQ(before, stored(fuel)->account_price);
        EXPECT_EQ(QString::number(before, 'f', 0), grid.sheet().text(ColPrice, 1)) << "the cell keeps its amount";
    }

    // Pasted into the cell's editor: the same refusal.
    testMessages().clear();
    const double before = stored(fuel)->account_price;
    goTo(book, ColPrice, 1);
    if (!qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        book.spList().edit(book.spList().currentIndex());
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1234567890123"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("1234567890123"), editor->text()) << "the whole amount stands in the editor";
    press(book, Qt::Key_Tab);
    EXPECT_EQ(QStringList{QStringLiteral("[1234567890123]은(는) 입력할 수 없는 숫자입니다.") + refused},
              testMessages().boxTexts());
    EXPECT_EQ(before, stored(fuel)->account_price);
}

/// Records the rows of the grid it is asked to print.
class RowsAtPrint : public cFpPreview {
public:
    bool SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft, const QString&,
                       qint32 printOT, double, double, double, double, bool, qint16, const QString&, bool, qint16) override
    {
        auto* grid = qobject_cast<SpreadGrid*>(obj);
        for (int r = 1; grid && r <= grid->MaxRows(); ++r)
            keys << grid->sheet().text(1, r);
        call = QStringList{sRegKey, sTitle, sHeadLeft, QString::number(printOT)}.join(QLatin1Char('|'));
        return true;
    }
    QStringList keys;
    QString call;
};

// Printing leaves the entry row out of the printout and the grid as it was: one entry row, which stores
// what is typed into it.
TEST_F(CashBookTest, PrintLeavesTheEntryRowOutAndBackUsable)
{
    auto owned = std::make_unique<RowsAtPrint>();
    RowsAtPrint& preview = *owned;
    std::unique_ptr<cFpPreview> previous = std::move(g_objFpPreview);
    g_objFpPreview = std::move(owned);
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    press(book, Qt::Key_F7);
    EXPECT_EQ((QStringList{QString::number(fuel), QString::number(repair)}), preview.keys);
    EXPECT_EQ(QStringLiteral("FrmAccount_Edit|현금출납장|관리자|2"), preview.call);
    g_objFpPreview = std::move(previous);
    SpreadGrid& grid = book.spList();
    EXPECT_EQ((QStringList{QString::number(fuel), QString::number(repair), QString()}), column(grid, ColKey));
    EXPECT_EQ(QStringLiteral("2024-03-15"), grid.sheet().text(ColDate, 3));
    typeCell(book, ColCategory, 3, QStringLiteral("경비"));
    EXPECT_EQ(3, entries());
    EXPECT_EQ(4, grid.MaxRows());
}

// The cash book printed on a printer is listed in the print queue under the window's title (the PDF's
// title).
TEST_F(CashBookTest, ThePrintJobIsNamedAfterTheWindow)
{
    std::unique_ptr<cFpPreview> previous = std::move(g_objFpPreview);
    g_objFpPreview = std::make_unique<SpreadFpPreview>();
    g_objFpPreview->SetAppName(QStringLiteral("장비자재관리"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cashbook.pdf"));
    FormPrinter::setCurrentPrinterName({});
    QPrinter& printer = SpreadPrint::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    DialogService::pushDriver(
        [](QDialog& preview) { static_cast<FrmSPPrint_Preview&>(preview).ButtonCellClicked(FrmSPPrint_Preview::ColPrint); });
    DialogService::pushDriver([](QDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click(); });
    press(book, Qt::Key_F7);
    printer.setOutputFileName(QString());
    g_objPrintSheet = nullptr;
    g_sPrintAppName.clear();
    g_sPrintRegKey.clear();
    g_objFpPreview = std::move(previous);

    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_FALSE(book.windowTitle().isEmpty());
    EXPECT_EQ(QString(book.windowTitle()).remove(QStringLiteral("[*]")), PrintedPdf(pdf).title());
}

/// Records the rows of the grid it is asked to write.
class RowsAtExport : public SpreadExcelWriter {
public:
    bool exportSheet(const SpreadGrid& grid, const QString&, const QString&, const QString&) override
    {
        for (int r = 1; r <= grid.MaxRows(); ++r)
            keys << grid.sheet().text(1, r);
        return true;
    }
    bool exportBook(const SpreadGrid& grid, const QString& file, const QString& log) override
    {
        return exportSheet(grid, file, QString(), log);
    }
    QStringList keys;
};

TEST_F(CashBookTest, ExcelLeavesTheEntryRowOut)
{
    RowsAtExport writer;
    SpreadGrid::setExcelWriter(&writer);
    FrmAccount_Edit& book = openBook();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    testMessages().answer(vbYes);
    press(book, Qt::Key_F8);
    SpreadGrid::setExcelWriter(nullptr);
    // The header row, then the stored entries.
    EXPECT_EQ((QStringList{QStringLiteral("code"), QString::number(fuel), QString::number(repair)}), writer.keys);
    EXPECT_EQ(3, book.spList().MaxRows());
    EXPECT_EQ(QString(), book.spList().sheet().text(ColKey, 3));
}

// F3 picks a category or item in use: nothing in the other columns, the message for no match, one
// match taken and stored at once, several shown for a choice.
TEST_F(CashBookTest, PickingACategoryOrItem)
{
    exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
    FrmAccount_Edit& book = openBook();
    SpreadGrid& grid = book.spList();
    goTo(book, ColCategory, 1);
    press(book, Qt::Key_F3);
    EXPECT_EQ(QStringLiteral("검색된 구분이 존재하지 않습니다."), testMessages().lastBox().text);
    EXPECT_EQ(0, entries());

    AccountBuilder(QStringLiteral("유류비")).category(QStringLiteral("경비")).insert();
    AccountBuilder(QStringLiteral("유류대")).category(QStringLiteral("경비")).insert();
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    ASSERT_EQ(3, grid.MaxRows());
    testMessages().clear();
    goTo(book, ColPrice, 3);
    press(book, Qt::Key_F3);
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());

    // One match: written and stored, the picker never shown.
    goTo(book, ColCategory, 3);
    press(book, Qt::Key_F3);
    EXPECT_EQ(QStringLiteral("경비"), grid.sheet().text(ColCategory, 3));
    const qint64 key = grid.sheet().text(ColKey, 3).toLongLong();
    ASSERT_GT(key, 1);
    EXPECT_EQ(QStringLiteral("경비"), stored(key)->account_check);
    EXPECT_EQ(4, grid.MaxRows());

    // Several: the picker shows them in the item column only, and the chosen one comes back.
    QStringList shown;
    bool categoryHidden = false;
    DialogService::pushDriver([&](QDialog& dialog) {
        auto& picker = static_cast<FrmAccount_Search&>(dialog);
        categoryHidden = picker.spList().isColumnHidden(0);
        for (int r = 1; r <= picker.spList().MaxRows(); ++r)
            shown << picker.spList().sheet().text(2, r);
        picker.ChoiceValue(3);
    });
    goTo(book, ColItem, 3);
    press(book, Qt::Key_F3);
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_TRUE(categoryHidden);
    EXPECT_EQ((QStringList{"", "유류대", "유류비"}), shown);
    EXPECT_EQ(QStringLiteral("유류비"), grid.sheet().text(ColItem, 3));
    EXPECT_EQ(QStringLiteral("유류비"), stored(key)->account_name);
    EXPECT_EQ(3, entries());

    // The value picked is the one the cell holds: the row is stored all the same, with new edit stamps,
    // though none of its texts changed.
    g_nUserCode = 8;
    goTo(book, ColCategory, 3);
    press(book, Qt::Key_F3);
    EXPECT_EQ(QStringLiteral("경비"), stored(key)->account_check);
    EXPECT_EQ(8, stored(key)->audit.editEmp);
    EXPECT_EQ(3, entries());
}

}  // namespace
