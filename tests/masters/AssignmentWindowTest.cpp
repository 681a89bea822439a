// The two client-site windows: opening empty, the lookup on Enter, the views, assigning and removing by
// a click on the button column from either side, stale marks between the two windows, the question
// before removing a location that still holds movements, and the view kept per window.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MastersFixture.h"
#include "controls/DUText.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/Register.h"
#include "masters/windows/AssignmentWindow.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "shell/SearchWindow.h"
#include "support/MdiHost.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"
#include "ui/chameleonButton.h"

namespace {

using AssignmentRules::Side;

const QString kSaved = QStringLiteral("자료가 저장되었습니다.");
const QString kFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kNothingFound = QStringLiteral("검색된 결과가 없습니다.");
// The button caption of an assigned row; rows() relies on it to tell assigned rows from the rest.
const QString kAssigned = QStringLiteral("투입");

// Drives real windows with key and mouse events and compares what the grid shows with what the
// database holds. The lists of business place 1 come in a fixed order that the row numbers in the
// tests depend on: site 2, siteA, siteB in the client's window and client 2, alpha, beta in the
// site's window. Changing the records in SetUp therefore shifts the rows that get clicked.
class AssignmentWindowTest : public MastersFixture {
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        g_sUserName = QStringLiteral("관리자");
        // Each window stores its view in the settings, which outlive the window. Without this a
        // test that selects a view would decide which rows the next one sees.
        for (Side side : {Side::ClientSites, Side::SiteClients})
            DeleteSetting(g_sAppTitle, AssignmentRules::window(side).name);
        alpha = ClientBuilder().name(QStringLiteral("알파건설")).insert();
        beta = ClientBuilder().name(QStringLiteral("베타산업")).insert();
        siteA = SiteBuilder().name(QStringLiteral("가 현장")).insert();
        siteB = SiteBuilder().name(QStringLiteral("나 현장")).hidden().insert();
        // Belongs to business place 2 together with the site below, so neither shows up unless a
        // test switches the business place.
        elsewhereClient = ClientBuilder().name(QStringLiteral("감마")).office(2).insert();
        SiteBuilder().name(QStringLiteral("다른 현장")).office(2).insert();
    }
    void TearDown() override
    {
        // The windows go first, while the base fixture they were opened under is still in place.
        m_mdi.reset();
        MastersFixture::TearDown();
    }

    /// A window opened as the main window opens it: an MDI child, shown and active.
    AssignmentWindow& open(Side side)
    {
        auto* window = new AssignmentWindow(side);
        m_mdi.add(window);
        window->setFocus();
        // Activation and focus changes arrive as events; handling them here means that a key sent
        // right after open() reaches this window.
        QCoreApplication::processEvents();
        return *window;
    }

    /// Hands a record to the window as its search window does.
    void choose(AssignmentWindow& window, qint64 key, const QString& name)
    {
        QWidget search;
        // The expected sender depends on the window's side; under another name the record would be
        // ignored.
        search.setObjectName(AssignmentRules::window(window.side()).searchWindow);
        window.InputData(&search, key, name, QString());
    }

    static DUText& box(AssignmentWindow& w) { return *w.findChild<DUText*>(QStringLiteral("txtSelect")); }
    /// Enter in the box.
    static void enterInBox(AssignmentWindow& w)
    {
        box(w).setFocus();
        QCoreApplication::processEvents();
        // The key goes to the inner editor, since the surrounding DUText is a container and not
        // the widget that is typed into.
        QTest::keyClick(box(w).findChild<QWidget*>(QStringLiteral("txtBox")), Qt::Key_Return);
    }
    /// Types into the box as a user does, entering it first.
    static void typeInto(AssignmentWindow& w, const QString& text)
    {
        box(w).setFocus();
        QCoreApplication::processEvents();
        TypeText(box(w).findChild<QWidget*>(QStringLiteral("txtBox")), text);
    }
    // The number is also the stored view index: 0 shows all rows, 1 the assigned ones, 2 those not
    // assigned.
    static QRadioButton& option(AssignmentWindow& w, int i)
    {
        return *w.findChild<QRadioButton*>(QStringLiteral("optSelect_%1").arg(i));
    }
    /// A key pressed in the window (the box gets the focus when it is elsewhere).
    static void press(QWidget& window, Qt::Key key)
    {
        // A focus that is already inside the window is left alone, so a test can first put it into
        // the grid and have the key arrive there. With no focus widget at all the check is false
        // too, and the window takes the focus.
        if (!window.isAncestorOf(QApplication::focusWidget())) {
            window.setFocus();
            QCoreApplication::processEvents();
        }
        // The window itself receives the key if nothing has the focus even now, which keeps the
        // pointer from being null.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key);
    }
    static void clickCell(SpreadGrid& grid, int col, int row)
    {
        // Tests count columns and rows from 1 as the sheet does, the model from 0: clickCell(grid,
        // 1, 3) clicks model row 2, column 0.
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, col - 1));
        // A hidden cell has no valid rectangle and would otherwise be clicked at a meaningless
        // point. The fatal failure leaves this helper only; the calling test goes on.
        ASSERT_TRUE(cell.isValid());
        // The rectangle is in viewport coordinates, so the click must be sent to the viewport and
        // not to the grid.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }
    /// The rows of the list: the listed key, with "*" and the assigned key when the button says "투입".
    static QStringList rows(AssignmentWindow& w)
    {
        SpreadGrid& grid = w.spList();
        QStringList out;
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            // Column 1 holds the button, whose caption has a model role of its own; column 2 holds
            // the listed key and column 12 the key the row is assigned to. A row with key 5, the
            // assigned caption and 7 in column 12 becomes "5*7", and without that caption just
            // "5". Caption and key are read separately, so a button that changes without its key
            // shows up in the comparison.
            const QString caption = grid.sheet().data(grid.model()->index(r - 1, 0), SpreadModel::ButtonTextRole).toString();
            const QString assigned = grid.sheet().text(12, r);
            out << grid.sheet().text(2, r) + (caption == kAssigned ? QStringLiteral("*") + assigned : QString());
        }
        return out;
    }
    static QString n(qint64 key) { return QString::number(key); }

    qint64 alpha = 0, beta = 0, siteA = 0, siteB = 0, elsewhereClient = 0;

private:
    MdiHost m_mdi;
};

TEST_F(AssignmentWindowTest, OpensEmptyWithItsStoredViewAndAsksForAChoice)
{
    struct Case {
        Side side;
        const char* stored;
        int checked;
        QString label;
        QStringList options;
    };
    // The first two cases use a valid index on each side. The third stores 7, which is no view,
    // and expects option 0 to be checked.
    const Case cases[] = {
        {Side::ClientSites,
         "2",
         2,
         QStringLiteral("거래처 :"),
         {QStringLiteral("모두보기"), QStringLiteral("투입현장 보기"), QStringLiteral("미 투입현장 보기")}},
        {Side::SiteClients,
         "1",
         1,
         QStringLiteral("현장명 :"),
         {QStringLiteral("모두보기"), QStringLiteral("투입거래처 보기"), QStringLiteral("미 투입거래처 보기")}},
        {Side::ClientSites,
         "7",
         0,
         QStringLiteral("거래처 :"),
         {QStringLiteral("모두보기"), QStringLiteral("투입현장 보기"), QStringLiteral("미 투입현장 보기")}},
    };
    for (const Case& c : cases) {
        const AssignmentRules::Window& data = AssignmentRules::window(c.side);
        SCOPED_TRACE(data.name.toStdString() + " stored " + c.stored);
        // Messages pile up over the whole test, and each round expects to start with none.
        testMessages().clear();
        // Written before the window is created, because the window picks its view when it opens.
        SaveSetting(g_sAppTitle, data.name, QStringLiteral("검색조건_RadioButton"), QString::fromLatin1(c.stored));
        AssignmentWindow& w = open(c.side);
        EXPECT_EQ(data.name, w.objectName());
        EXPECT_EQ(data.caption, w.windowTitle());
        EXPECT_EQ(c.label, w.findChild<QLabel*>(QStringLiteral("Label"))->text());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.options.at(i), option(w, i).text());
            EXPECT_EQ(i == c.checked, option(w, i).isChecked());
            // The views stay disabled until a record is chosen, even though the stored one is
            // already checked.
            EXPECT_FALSE(option(w, i).isEnabled());
        }
        EXPECT_EQ(0, w.spList().MaxRows());
        // Row 0 of the sheet is the heading, so this reads the title of the button column.
        EXPECT_EQ(QStringLiteral("투입여부"), w.spList().sheet().text(1, 0));
        for (const char* name : {"btnRecAdd", "btnRecEdit", "btnRecDel"})
            EXPECT_FALSE(w.findChild<chameleonButton*>(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_TRUE(testMessages().records().empty()) << "opening runs no query";

        // F2, F4 and Enter in the grid do nothing; F5 asks for a choice and puts the focus into the box.
        w.spList().setFocus();
        press(w, Qt::Key_F2);
        press(w, Qt::Key_F4);
        w.spList().setFocus();
        press(w, Qt::Key_Return);
        EXPECT_TRUE(testMessages().records().empty());
        press(w, Qt::Key_F5);
        ASSERT_EQ(1, int(testMessages().records().size()));
        const auto message = testMessages().lastBox();
        EXPECT_EQ(data.nothingChosen, message.text);
        EXPECT_EQ(MsgIcon::None, message.icon);
        EXPECT_EQ(MsgButtons::Ok, message.buttons);
        // The focus lands on the editor inside the box, hence the test for an ancestor and not for
        // the box itself.
        EXPECT_TRUE(box(w).isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(QString(), box(w).Tag());
        w.close();
        // Closing only schedules the deletion; this carries it out at once, so the old window is
        // gone before the next round opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(QStringLiteral("현장이 정상적으로 입력되지 않았습니다."), AssignmentRules::window(Side::SiteClients).nothingChosen);
}

TEST_F(AssignmentWindowTest, EnterLooksTheTextUp)
{
    AssignmentWindow& w = open(Side::ClientSites);

    // One match is taken at once: the box shows the name, the Tag the key, and the list is filled.
    typeInto(w, QStringLiteral("베타"));
    enterInBox(w);
    // Two typed syllables are replaced by the full name of the record found, while the key is kept
    // apart in the Tag.
    EXPECT_EQ(QStringLiteral("베타산업"), box(w).Text());
    EXPECT_EQ(n(beta), box(w).Tag());
    EXPECT_EQ(QStringList({n(2), n(siteA), n(siteB)}), rows(w));
    EXPECT_TRUE(option(w, 0).isEnabled());

    // Several matches show the search window; the choice made there comes back.
    box(w).setText(QString());
    // The search window is modal, so Enter returns only after it has closed. What should happen in
    // it must be registered before the key is pressed.
    DialogService::pushDriver([&](QDialog& d) {
        auto& search = static_cast<SearchWindow&>(d);
        EXPECT_EQ(QStringLiteral("FrmClient_Search"), d.objectName());
        EXPECT_EQ(3, search.rowCount()) << "the depot client 2 and the two clients of the business place";
        // Row 2 of the search list is alpha, as the box and the Tag show afterwards.
        search.ChoiceValue(2);
    });
    enterInBox(w);
    EXPECT_EQ(QStringLiteral("알파건설"), box(w).Text());
    EXPECT_EQ(n(alpha), box(w).Tag());

    // Closing the search window leaves the box as it was: nothing chosen.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    box(w).setText(QString());
    enterInBox(w);
    // Clearing the text had already dropped the previous choice of alpha; a cancelled search does
    // not bring it back.
    EXPECT_EQ(QString(), box(w).Text());
    EXPECT_EQ(QString(), box(w).Tag());
    EXPECT_EQ(0, w.spList().MaxRows());

    // No match: the plain not-found box; the text stays and nothing is chosen.
    testMessages().clear();
    // The box is still empty from the cancelled search, so the typed name is the whole search
    // text.
    typeInto(w, QStringLiteral("없는회사"));
    enterInBox(w);
    const auto message = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("검색한 거래처가 존재하지 않습니다."), message.text);
    EXPECT_EQ(MsgIcon::None, message.icon);
    EXPECT_EQ(g_sAppTitle, message.title);
    EXPECT_EQ(QStringLiteral("없는회사"), box(w).Text());
    EXPECT_EQ(QString(), box(w).Tag());
    EXPECT_TRUE(testMessages().floatTexts().empty()) << "the hidden search window shows no floating message";
}

// The site window finds managed sites only: a hidden site can be assigned from a client's window but
// never chosen here.
TEST_F(AssignmentWindowTest, TheSiteWindowChoosesManagedSitesOnly)
{
    AssignmentWindow& w = open(Side::SiteClients);
    // The full name of the hidden site is typed, so the empty result cannot come from a text that
    // fails to match.
    typeInto(w, QStringLiteral("나 현장"));
    enterInBox(w);
    EXPECT_EQ(QStringList({QStringLiteral("검색한 현장이 존재하지 않습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(QString(), box(w).Tag());

    // A failed search leaves its text in the box, and typing on would append to it.
    box(w).setText(QString());
    typeInto(w, QStringLiteral("가 현"));
    enterInBox(w);
    EXPECT_EQ(QStringLiteral("가 현장"), box(w).Text());
    EXPECT_EQ(n(siteA), box(w).Tag());
    // The list that follows a choice holds the clients of the business place, none of them marked,
    // since no pair exists yet.
    EXPECT_EQ(QStringList({n(2), n(alpha), n(beta)}), rows(w));
}

TEST_F(AssignmentWindowTest, TheMainWindowOpensEachWindowOnce)
{
    // The registry is shared by the whole process: it is emptied before registering, so leftover
    // entries do not mix in, and again at the end of the test.
    ChildWindowRegistry::clear();
    RegisterMastersWindows();
    // Points the main window at the database of this test before it is created.
    g_sDBFile = dbPath();
    auto* main = new frmMain;
    main->show();
    const auto count = [main](const QString& name) {
        int found = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            found += sub->widget() && sub->widget()->objectName() == name;
        return found;
    };
    struct Case {
        const char* how;
        std::function<void()> act;
        QString window;
    };
    QAction* clientSite = main->findChild<QAction*>(QStringLiteral("mnuBasic_ClientSite"));
    QAction* siteClient = main->findChild<QAction*>(QStringLiteral("mnuBasic_SiteClient"));
    ASSERT_TRUE(clientSite && siteClient);
    EXPECT_TRUE(clientSite->isEnabled());
    EXPECT_TRUE(siteClient->isEnabled());
    // Each window is asked for twice, once by menu and once by drop-down. The third and fourth
    // steps find their window open already, so it has to come to the front while the count stays
    // at 1.
    const Case cases[] = {
        {"menu 거래처-현장 관리", [&] { clientSite->trigger(); }, QStringLiteral("FrmClient_Site")},
        {"drop-down 현장-거래처 관리", [&] { main->ToolbarDropDownClick(QStringLiteral("현장-거래처 관리")); },
         QStringLiteral("FrmSite_Client")},
        {"drop-down 거래처-현장 관리", [&] { main->ToolbarDropDownClick(QStringLiteral("거래처-현장 관리")); },
         QStringLiteral("FrmClient_Site")},
        {"menu 현장-거래처 관리", [&] { siteClient->trigger(); }, QStringLiteral("FrmSite_Client")},
    };
    for (const Case& c : cases) {
        c.act();
        QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
        ASSERT_NE(nullptr, active) << c.how;
        EXPECT_EQ(c.window, active->widget()->objectName()) << c.how;
        EXPECT_EQ(1, count(c.window)) << c.how;
    }
    for (const char* button : {"Toolbar1_Button1", "Toolbar1_Button2"})
        EXPECT_TRUE(main->findChild<QToolButton*>(QString::fromLatin1(button))->isEnabled()) << button;
    // A window that deletes itself on close would be deleted twice, given the explicit delete
    // below.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->close();
    QCoreApplication::processEvents();
    delete main;
    ChildWindowRegistry::clear();
}

// An empty box searches every record of the business place; the only one is taken at once.
TEST_F(AssignmentWindowTest, EnterInAnEmptyBoxTakesTheOnlyRecord)
{
    // Set before opening, because both the lookup and the list are limited to the current business
    // place.
    g_nOfficeCode = 2;
    AssignmentWindow& w = open(Side::ClientSites);
    // No text has been typed. Business place 2 has a single client, so this ends like any search
    // with one match, without a search window.
    enterInBox(w);
    EXPECT_EQ(QStringLiteral("감마"), box(w).Text());
    EXPECT_EQ(n(elsewhereClient), box(w).Tag());
    EXPECT_EQ(1, w.spList().MaxRows()) << "the one site of business place 2";
}

TEST_F(AssignmentWindowTest, ViewsListTheChosenRecordsPairs)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(alpha, siteB));
    // This pair exists to be ignored: siteA belongs to beta and must appear unmarked while alpha
    // is chosen.
    ASSERT_EQ(1, ClientSiteRepo::assign(beta, siteA));
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    // Every site of the business place, hidden ones and the depot site 2 included; the other client's
    // pair is no mark of this one.
    EXPECT_EQ(QStringList({n(2), n(siteA), n(siteB) + "*" + n(alpha)}), rows(w));
    EXPECT_EQ(QStringLiteral("나 현장"), w.spList().sheet().text(3, 3));

    struct Case {
        int option;
        QStringList rows;
    };
    // The order matters: the test starts in the view of all rows, so the clicks go to 1, then 2,
    // then back to 0, and every click is a real change. The window is left showing all rows.
    const Case cases[] = {
        {1, {n(siteB) + "*" + n(alpha)}},
        {2, {n(2), n(siteA)}},
        {0, {n(2), n(siteA), n(siteB) + "*" + n(alpha)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        QTest::mouseClick(&option(w, c.option), Qt::LeftButton);
        EXPECT_EQ(c.rows, rows(w));
        // The setting is written by the click itself, not when the window closes.
        EXPECT_EQ(QString::number(c.option),
                  GetSetting(g_sAppTitle, QStringLiteral("FrmClient_Site"), QStringLiteral("검색조건_RadioButton")));
    }

    // The mirrored window lists the clients, the built-in client 2 included.
    AssignmentWindow& mirrored = open(Side::SiteClients);
    choose(mirrored, siteA, QStringLiteral("가 현장"));
    EXPECT_EQ(QStringList({n(2), n(alpha), n(beta) + "*" + n(siteA)}), rows(mirrored));
    EXPECT_EQ(QStringLiteral("베타산업"), mirrored.spList().sheet().text(3, 3));
    EXPECT_TRUE(testMessages().records().empty());

    // A view that leaves no row is an empty grid without a message; a query without any row says so.
    choose(w, beta, QStringLiteral("베타산업"));
    QTest::mouseClick(&option(w, 1), Qt::LeftButton);
    // The pair is removed behind the window's back, so its list still shows siteA until F5 runs
    // the query again.
    ClientSiteRepo::unassign(beta, siteA);
    press(w, Qt::Key_F5);
    EXPECT_EQ(0, w.spList().MaxRows());
    // The query did return the sites of the business place and the view filtered them all out,
    // which is not reported as an empty result.
    EXPECT_TRUE(testMessages().records().empty());
    // Business place 3 has no sites, so now the query itself returns nothing and the floating
    // message appears.
    g_nOfficeCode = 3;
    press(w, Qt::Key_F5);
    EXPECT_EQ(QStringList({kNothingFound}), testMessages().floatTexts());
}

TEST_F(AssignmentWindowTest, AFailedQueryShowsItsErrorAndAnEmptyList)
{
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    // Starting from a filled list makes the 0 at the end meaningful: the failed query has to clear
    // the old rows.
    ASSERT_EQ(3, w.spList().MaxRows());
    exec(QStringLiteral("DROP TABLE client_site"));
    testMessages().clear();
    press(w, Qt::Key_F5);
    // The database layer's box, then the floating message.
    const auto& shown = testMessages().records();
    // Checks the order as well as the number: the database error box comes first, the floating
    // message second.
    ASSERT_EQ(2, int(shown.size()));
    EXPECT_FALSE(shown[0].floating);
    EXPECT_TRUE(shown[1].floating);
    EXPECT_EQ(kNothingFound, shown[1].text);
    EXPECT_EQ(0, w.spList().MaxRows());
}

TEST_F(AssignmentWindowTest, AClickOnTheButtonAssignsAndRemovesFromEitherSide)
{
    struct Case {
        Side side;
        qint64 chosen;
        qint64 listed;
        int row;
    };
    // The row numbers follow the list order: siteA is second after site 2, beta third after client
    // 2 and alpha. The second case chooses the hidden siteB, which the lookup would not find, by
    // handing its key in directly.
    const Case cases[] = {{Side::ClientSites, alpha, siteA, 2}, {Side::SiteClients, siteB, beta, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(AssignmentRules::window(c.side).name.toStdString());
        testMessages().clear();
        // Translates chosen and listed into client and site, since the repository takes the client
        // first whatever the window.
        const qint64 client = c.side == Side::ClientSites ? c.chosen : c.listed;
        const qint64 site = c.side == Side::ClientSites ? c.listed : c.chosen;
        AssignmentWindow& w = open(c.side);
        // The text passed here is no record's name; the key alone decides which pairs are listed.
        choose(w, c.chosen, QStringLiteral("선택"));
        ASSERT_EQ(n(c.listed), w.spList().sheet().text(2, c.row));

        clickCell(w.spList(), 1, c.row);
        EXPECT_TRUE(ClientSiteRepo::isAssigned(client, site));
        // rows() is a list counted from 0 while the grid row counts from 1, hence the minus 1.
        EXPECT_EQ(n(c.listed) + "*" + n(c.chosen), rows(w).at(c.row - 1));
        // The same cell now removes the pair, which works only because the first click updated the
        // row's mark without a new query.
        clickCell(w.spList(), 1, c.row);
        EXPECT_FALSE(ClientSiteRepo::isAssigned(client, site));
        EXPECT_EQ(n(c.listed), rows(w).at(c.row - 1));
        EXPECT_EQ(QStringList({kSaved, kSaved}), testMessages().floatTexts());
        EXPECT_TRUE(testMessages().boxTexts().empty());
        EXPECT_EQ(0, madeAssignments());
    }
}

TEST_F(AssignmentWindowTest, ClicksOutsideTheButtonsChangeNothing)
{
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    SpreadGrid& grid = w.spList();
    // Row 2 is a real, assignable site, so a click in columns 3 to 11 that were taken for the
    // button would create a pair.
    for (int col = 3; col <= 11; ++col)
        clickCell(grid, col, 2);
    const QHeaderView* header = grid.horizontalHeader();
    // Hits the heading of the button column, 5 pixels in from its left edge; a click there must
    // not count as a click on a row.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(0, madeAssignments());
    EXPECT_TRUE(testMessages().records().empty());
}

// In the views of assigned or not assigned rows a toggled row keeps its place, with its new mark, until
// the next 조회.
TEST_F(AssignmentWindowTest, AToggledRowStaysUntilTheNextQuery)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(alpha, siteA));
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    QTest::mouseClick(&option(w, 1), Qt::LeftButton);
    ASSERT_EQ(QStringList({n(siteA) + "*" + n(alpha)}), rows(w));
    // Removes the pair of the single row shown; the row then no longer fits the view of assigned
    // rows but stays where the user clicked.
    clickCell(w.spList(), 1, 1);
    EXPECT_EQ(QStringList({n(siteA)}), rows(w));
    press(w, Qt::Key_F5);
    EXPECT_EQ(QStringList(), rows(w));

    QTest::mouseClick(&option(w, 2), Qt::LeftButton);
    // Row 1 of the unassigned view is site 2, which gets its mark and stays until F5 filters the
    // list again.
    clickCell(w.spList(), 1, 1);
    EXPECT_EQ(QStringList({n(2) + "*" + n(alpha), n(siteA), n(siteB)}), rows(w));
    press(w, Qt::Key_F5);
    EXPECT_EQ(QStringList({n(siteA), n(siteB)}), rows(w));
}

// Removing a pair whose stock location still holds movements drops its stock and fees from the
// reports: the window asks first (No preselected, naming the count) and No keeps the pair.
TEST_F(AssignmentWindowTest, RemovingALocationWithMovementsAsksFirst)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(alpha, siteA));
    // One movement into the location is enough to trigger the question, and it is the count of 1
    // expected in its text.
    MovementBuilder(1).to(siteA, alpha).insert();
    AssignmentWindow& w = open(Side::SiteClients);
    choose(w, siteA, QStringLiteral("가 현장"));
    ASSERT_EQ(n(alpha) + "*" + n(siteA), rows(w).at(1));

    // Queued before the click, because the question is answered while the click is being handled.
    testMessages().answer(vbNo);
    clickCell(w.spList(), 1, 2);
    const auto question = testMessages().lastBox();
    EXPECT_EQ(AssignmentRules::removalQuestion(1), question.text);
    EXPECT_EQ(MsgButtons::YesNo, question.buttons);
    EXPECT_EQ(vbNo, question.defaultAnswer);
    EXPECT_TRUE(ClientSiteRepo::isAssigned(alpha, siteA));
    // After No the row still has its button caption and key, so the grid agrees with the untouched
    // pair.
    EXPECT_EQ(n(alpha) + "*" + n(siteA), rows(w).at(1));
    EXPECT_TRUE(testMessages().floatTexts().empty());

    // The same click is repeated with Yes; the single floating message checked at the end
    // therefore belongs to this second attempt.
    testMessages().answer(vbYes);
    clickCell(w.spList(), 1, 2);
    EXPECT_FALSE(ClientSiteRepo::isAssigned(alpha, siteA));
    EXPECT_EQ(n(alpha), rows(w).at(1));
    EXPECT_EQ(QStringList({kSaved}), testMessages().floatTexts());
}

// The two windows open at once: a mark made stale by the other window fails with the save message and
// the row keeps its mark.
TEST_F(AssignmentWindowTest, AStaleMarkFailsAndKeepsTheRow)
{
    AssignmentWindow& clients = open(Side::ClientSites);
    // Both windows load their lists before anything is assigned, so each holds its own copy of the
    // marks.
    AssignmentWindow& sites = open(Side::SiteClients);
    choose(clients, alpha, QStringLiteral("알파건설"));
    choose(sites, siteA, QStringLiteral("가 현장"));

    // Row 2 is siteA in the client's window and alpha in the site's window: both clicks aim at the
    // same pair.
    clickCell(clients.spList(), 1, 2);
    ASSERT_TRUE(ClientSiteRepo::isAssigned(alpha, siteA));
    clickCell(sites.spList(), 1, 2);  // still shows alpha as not assigned
    EXPECT_EQ(QStringList({kFailed}), testMessages().boxTexts());
    EXPECT_EQ(n(alpha), rows(sites).at(1));
    // The second attempt to assign added no duplicate.
    EXPECT_EQ(1, madeAssignments());

    // The refresh gives this window the current mark, which the next click in the other window
    // makes stale again, this time in the direction of removal.
    press(sites, Qt::Key_F5);
    ASSERT_EQ(n(alpha) + "*" + n(siteA), rows(sites).at(1));
    clickCell(clients.spList(), 1, 2);
    clickCell(sites.spList(), 1, 2);  // removed already
    // The messages are not cleared in between, so the first failure is still listed and the second
    // adds one more.
    EXPECT_EQ(QStringList({kFailed, kFailed}), testMessages().boxTexts());
    EXPECT_EQ(n(alpha) + "*" + n(siteA), rows(sites).at(1));
    EXPECT_EQ(0, madeAssignments());
}

TEST_F(AssignmentWindowTest, TypingAfterAChoiceUndoesIt)
{
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    ASSERT_EQ(3, w.spList().MaxRows());
    box(w).setFocus();
    QCoreApplication::processEvents();
    // End puts the cursor behind the last character and drops any selection, so Backspace deletes
    // exactly one character and not the whole name.
    QTest::keyClick(box(w).findChild<QWidget*>(QStringLiteral("txtBox")), Qt::Key_End);
    QTest::keyClick(box(w).findChild<QWidget*>(QStringLiteral("txtBox")), Qt::Key_Backspace);
    // One changed character is enough: the Tag is emptied together with the list, so the box
    // cannot show one text while the rows belong to another record.
    EXPECT_EQ(QString(), box(w).Tag());
    EXPECT_EQ(0, w.spList().MaxRows());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(option(w, i).isEnabled());
    press(w, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("거래처가 정상적으로 입력되지 않았습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(0, w.spList().MaxRows());
}

TEST_F(AssignmentWindowTest, OnlyTheSidesSearchWindowIsAnswered)
{
    AssignmentWindow& w = open(Side::ClientSites);
    struct Case {
        const char* caller;
        bool taken;
    };
    // The wrong senders come first, while nothing is chosen, so an ignored call leaves Tag and
    // list empty. The last case shows that the name is compared without regard to upper and lower
    // case.
    const Case cases[] = {{"FrmSite_Search", false}, {"FrmClient_Sub", false}, {"frmclient_search", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        box(w).setText(QString());
        QWidget caller;
        caller.setObjectName(QString::fromLatin1(c.caller));
        w.InputData(&caller, alpha, QStringLiteral("알파건설"), QString());
        EXPECT_EQ(c.taken ? n(alpha) : QString(), box(w).Tag());
        EXPECT_EQ(c.taken ? 3 : 0, w.spList().MaxRows());
    }
    // A call without a sender is ignored as well: the choice of alpha from the last round stays.
    w.InputData(nullptr, beta, QStringLiteral("베타산업"), QString());
    EXPECT_EQ(n(alpha), box(w).Tag());
}

// A choice handed back without a key (an empty search list) chooses nothing: the views can be clicked,
// and each click, like F5, asks for a choice; no row can be toggled.
TEST_F(AssignmentWindowTest, AChoiceWithoutAKeyChoosesNothing)
{
    AssignmentWindow& w = open(Side::ClientSites);
    choose(w, alpha, QStringLiteral("알파건설"));
    // Key 0 stands for no record. It replaces the earlier choice of alpha instead of being ignored
    // like a wrong sender.
    choose(w, 0, QString());
    EXPECT_EQ(QString(), box(w).Text());
    EXPECT_EQ(0, w.spList().MaxRows());
    EXPECT_TRUE(option(w, 2).isEnabled());
    const QString message = QStringLiteral("거래처가 정상적으로 입력되지 않았습니다.");
    // The first message comes from the empty choice itself; the click on a view and F5 add one
    // each, which makes the three expected at the end.
    EXPECT_EQ(QStringList({message}), testMessages().boxTexts());
    QTest::mouseClick(&option(w, 2), Qt::LeftButton);
    press(w, Qt::Key_F5);
    EXPECT_EQ(QStringList({message, message, message}), testMessages().boxTexts());
}

TEST_F(AssignmentWindowTest, EachWindowKeepsItsViewAcrossReopening)
{
    AssignmentWindow& first = open(Side::ClientSites);
    choose(first, alpha, QStringLiteral("알파건설"));
    // Stores index 2 for the client's window only.
    QTest::mouseClick(&option(first, 2), Qt::LeftButton);
    first.close();
    // Completes the deletion, so the window opened further down is a new one that has to read its
    // view from the settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    AssignmentWindow& mirrored = open(Side::SiteClients);
    // The other window has no stored view, as SetUp deleted it, and so starts with all rows; a
    // shared setting would check option 2 here.
    EXPECT_TRUE(option(mirrored, 0).isChecked());
    AssignmentWindow& again = open(Side::ClientSites);
    EXPECT_TRUE(option(again, 2).isChecked());
    EXPECT_EQ(QString(), box(again).Text()) << "the chosen client does not outlive the window";
}

}  // namespace
