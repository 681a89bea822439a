// The client list and edit windows: the list's name filter and business place, the saved client read
// back by its key, the delete guards and the built-in clients; the edit window's required name, the
// business number box, the zip-code lookup, the callers it fills and tells, and typed text stored as
// typed.
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "MasterWindowFixture.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/windows/FrmClient_Admin.h"
#include "masters/windows/FrmClient_Sub.h"
#include "shell/EditDialog.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"

namespace {

// Drives the client list and edit windows with keys and clicks as a user would, then compares the
// grid, the messages and the stored record. ClientField names the edit window's text boxes for the
// helpers field and type. Edit windows are opened in two ways: directly through openEdit, with a
// caller the test chooses, or from the list by F2 or Enter. In the second case the test must push
// a driver beforehand, because the dialog is modal and the key press returns only when it has
// closed. Messages are collected by the scripted service, and tests that go through several steps
// clear it in between.
enum ClientField { Name, Serial, Ceo, Uptae, Jongmok, Tel1, Tel2, Tel3, Fax, Zip, Address, Detail, Alias, EmpName };

// The %1 takes the label of the guard that found the client, so one text serves all the tables.
const QString kInUse = QStringLiteral("해당 데이터가 「%1」에서 사용중이기 때문에 삭제할 수 없습니다.");
const QString kBuiltIn = QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요.");
const QString kBadBizNo = QStringLiteral("유효한 사업자등록 번호가 아닙니다.");

class ClientWindowTest : public MasterWindowTest {
protected:
    // Enters a client and returns its key. Business place 1 is the default because the list window
    // under test shows that place.
    static qint64 client(const QString& name, const QString& alias = {}, qint64 office = 1)
    {
        return ClientBuilder().name(name).alias(alias).office(office).insert();
    }

    /// An edit window opened by a caller, shown and active, as the caller's modal call shows it.
    static std::unique_ptr<FrmClient_Sub> openEdit(QWidget* caller, qint32 mode, qint64 code = 0, const QString& name = {})
    {
        // The test owns the window, so after a save has closed it the test can still read its
        // boxes and RecordKey.
        auto edit = std::make_unique<FrmClient_Sub>();
        // Mode, caller and key go in before the window is shown, so it appears already filled.
        edit->SetFormMode(mode, caller, code, name);
        edit->show();
        // Without an active window there is no focus widget, and the focus checks and typed keys
        // depend on one.
        activate(*edit);
        return edit;
    }

    /// The keys the client list of business place 1 holds.
    static QList<qint64> listedClients()
    {
        QList<qint64> keys;
        for (const ClientRow& row : ClientRepo::list(1, QString()))
            keys << row.client_code;
        return keys;
    }

    // The focus may sit on a child editor inside the box, so both the focused widget and its
    // parent are compared. With no focus at all the answer is false.
    static bool hasFocus(DUText* box)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == box || focus->parentWidget() == box);
    }
};

TEST_F(ClientWindowTest, ListShowsTheBusinessPlacesClientsWhoseNameHoldsTheFilter)
{
    // The alias differs from the name so that a filter for "베타" can show that the list ignores it.
    const qint64 alpha = client(QStringLiteral("알파건설"), QStringLiteral("베타"));
    client(QStringLiteral("알파건설"), {}, 2);
    const qint64 quoted = client(QStringLiteral("O'Neil \"중기\""));

    auto& list = openList<FrmClient_Admin>();
    SpreadGrid& grid = list.spList();
    EXPECT_EQ(QList<qint64>({2, alpha, quoted}), keys(grid)) << "client 2 is listed, 1 never, other business places never";
    QStringList headers;
    // In the sheet, columns count from 1 and row 0 holds the headers.
    for (int c = 1; c <= grid.MaxCols(); ++c)
        headers << grid.sheet().text(c, 0);
    EXPECT_EQ(QStringList({QStringLiteral("거래처 code"), QStringLiteral("상 호 명"), QStringLiteral("약    칭"),
                           QStringLiteral("대표자명"), QStringLiteral("전화번호1"), QStringLiteral("전화번호2"),
                           QStringLiteral("전화번호3"), QStringLiteral("팩    스")}),
              headers);
    // isColumnHidden counts from 0, so this is the key column, number 1 in the sheet. It stays
    // readable, and the tests take a client's key from it.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(QStringLiteral("베타"), grid.sheet().text(3, rowOf(grid, alpha)));
    EXPECT_EQ(QStringLiteral("거래처 관리"), list.windowTitle());
    EXPECT_TRUE(testMessages().records().empty());

    auto* filter = list.findChild<DUText*>(QStringLiteral("txtSelect"));
    ASSERT_NE(nullptr, filter);
    struct Case {
        const char* text;
        QList<qint64> keys;
    };
    const Case cases[] = {
        {"알파", {alpha}},
        {"베타", {}},  // the short name is not searched
        {"o'neil \"", {quoted}},
        {"", {2, alpha, quoted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testMessages().clear();
        // Kept to show that changing the filter text alone leaves the grid as it was.
        const QList<qint64> before = keys(grid);
        filter->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(before, keys(grid)) << "the box takes effect at the next query only";
        filter->setFocus();
        press(list, Qt::Key_F5);
        EXPECT_EQ(c.keys, keys(grid));
        // An empty result is reported by a floating message and not by a box, so the user has
        // nothing to close.
        EXPECT_EQ(c.keys.isEmpty() ? QStringList({QStringLiteral("검색된 결과가 없습니다.")}) : QStringList(),
                  testMessages().floatTexts());
        filter->setFocus();
        press(list, Qt::Key_F5);  // the next query shows the same rows again
    }
}

TEST_F(ClientWindowTest, AddedClientIsAppendedEvenOutsideTheFilterAndAnEditRewritesItsRow)
{
    const qint64 alpha = client(QStringLiteral("알파"));
    auto& list = openList<FrmClient_Admin>();
    // The filter is set so that the client added next does not match it.
    list.findChild<DUText*>(QStringLiteral("txtSelect"))->setText(QStringLiteral("알파"));
    list.RefreshList();
    SpreadGrid& grid = list.spList();
    ASSERT_EQ(QList<qint64>({alpha}), keys(grid));

    QString caption;
    bool continueShown = false;
    // The driver runs while the dialog is open, inside the key press below. The variables it
    // captures by reference therefore get their values before the checks that follow.
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        auto* chkCun = d.findChild<QCheckBox*>(QStringLiteral("chkCun"));
        // isVisibleTo asks whether the box would show once the dialog does, so the answer does not
        // depend on the dialog already being on screen.
        continueShown = chkCun->isVisibleTo(&d);
        // With the box ticked a save keeps the window open for another client; unticked, F2 saves
        // and closes it.
        chkCun->setChecked(false);
        activate(d);
        type(d, Name, QStringLiteral("감마"));
        type(d, Tel1, QStringLiteral("02-555-1234"));
        press(d, Qt::Key_F2);
    });
    press(list, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("거래처 관리 - 『신규등록』"), caption);
    EXPECT_TRUE(continueShown);
    // "감마" does not match the filter "알파", yet it gets a row: the window adds the saved client
    // directly and does not query again. The new row also becomes the active one.
    ASSERT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("감마"), grid.sheet().text(2, 2));
    EXPECT_EQ(QStringLiteral("02-555-1234"), grid.sheet().text(5, 2));
    EXPECT_EQ(2, grid.ActiveRow());
    // The key comes from the hidden first column, since the test has no other hold on the new
    // client.
    const qint64 gamma = grid.sheet().text(1, 2).toLongLong();
    EXPECT_EQ(1, ClientRepo::byKey(gamma)->office_code);

    // This second dialog needs its own driver, pushed before Enter opens it.
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        continueShown = d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisibleTo(&d);
        activate(d);
        EXPECT_EQ(QStringLiteral("감마"), field(d, Name)->Text());
        field(d, Name)->setText(QStringLiteral("감마건설"));
        press(d, Qt::Key_F2);
    });
    grid.setFocus();
    // Enter opens the active row, which is still row 2 from the adding above.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("거래처 관리 - 『수정』"), caption);
    EXPECT_FALSE(continueShown);
    // The count stays at 2: an edit rewrites the row in place and appends nothing.
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("감마건설"), grid.sheet().text(2, 2));
    EXPECT_EQ(QStringLiteral("감마건설"), ClientRepo::byKey(gamma)->client_name);

    list.RefreshList();
    EXPECT_EQ(QList<qint64>({alpha}), keys(grid)) << "the next query drops the client outside the filter";
}

// The name selects the branch in use() and becomes part of the test's name, so it may hold only
// letters, digits and underscores. The label is what the refusal must quote.
struct GuardCase {
    const char* name;
    const char* label;
};

// Joins the window fixture with a parameter, so that the same deletion runs once for each way of
// being in use.
class ClientDeleteGuards : public ClientWindowTest, public testing::WithParamInterface<GuardCase> {
protected:
    /// Makes the client in use in the way the case names.
    void use(qint64 key)
    {
        // Held as std::string so that the comparisons below compare text and not pointers. A name
        // without a branch ends in FAIL, so a new case needs its branch here.
        const std::string name = GetParam().name;
        // Made for each case, though only the assignment and the movements refer to it.
        const qint64 site = SiteBuilder().insert();
        if (name == "Assignment")
            ASSERT_EQ(1, ClientSiteRepo::assign(key, site));
        else if (name == "OlderTableSending")
            exec(QStringLiteral("INSERT INTO house (house_out_client_code) VALUES (?)"), {key});
        else if (name == "OlderTableReceiving")
            exec(QStringLiteral("INSERT INTO house (house_in_client_code) VALUES (?)"), {key});
        else if (name == "MovementSending")
            MovementBuilder(1).from(site, key).to(2, 7).insert();
        else if (name == "MovementReceiving")
            MovementBuilder(1).from(site, 1).to(site, key).insert();
        else if (name == "Repair")
            exec(QStringLiteral("INSERT INTO repair (client_code) VALUES (?)"), {key});
        else if (name == "GoodsRegister")
            exec(QStringLiteral("INSERT INTO product_info (client_code) VALUES (?)"), {key});
        else if (name == "MovementLogReceiving")
            exec(QStringLiteral("INSERT INTO product_move_log (pmove_in_client) VALUES (?)"), {key});
        else
            FAIL() << name;
    }
};

TEST_P(ClientDeleteGuards, ClientInUseIsNotDeleted)
{
    const qint64 key = client(QStringLiteral("사용중"));
    use(key);
    auto& list = openList<FrmClient_Admin>();
    // F4 deletes the client of the active row. Column 2 is chosen because column 1 is hidden.
    list.spList().SetActiveCell(2, rowOf(list.spList(), key));
    press(list, Qt::Key_F4);
    // The refusal is the only box, so the question whether to delete was not asked: the guards run
    // before it.
    EXPECT_EQ(QStringList({kInUse.arg(QString::fromUtf8(GetParam().label))}), testMessages().boxTexts());
    EXPECT_TRUE(ClientRepo::byKey(key));
    // rowOf gives 0 for a key that is not in the grid; the refused client must keep its row.
    EXPECT_NE(0, rowOf(list.spList(), key));
}

// Tables with a sending and a receiving column appear once for each, under the same label. A
// movement log entry also counts as 물품이동, so the label alone does not tell which table held the
// client.
INSTANTIATE_TEST_SUITE_P(Tables, ClientDeleteGuards,
                         testing::Values(GuardCase{"Assignment", "거래처-현장"}, GuardCase{"OlderTableSending", "입출고"},
                                         GuardCase{"OlderTableReceiving", "입출고"}, GuardCase{"MovementSending", "물품이동"},
                                         GuardCase{"MovementReceiving", "물품이동"}, GuardCase{"Repair", "수리"},
                                         GuardCase{"GoodsRegister", "물품관리"}, GuardCase{"MovementLogReceiving", "물품이동"}),
                         [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(ClientWindowTest, BuiltInClientIsRefusedAfterTheGuardsAndAFreeClientGoesAfterYes)
{
    const qint64 free = client(QStringLiteral("삭제대상"));
    // A new database assigns client 2 to the depot site; without that reference only the built-in
    // refusal stands.
    ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
    // Opened after the assignment is removed. The three deletions that follow cover the order of
    // the checks: guards, then built-in keys, then the question.
    auto& list = openList<FrmClient_Admin>();
    SpreadGrid& grid = list.spList();

    grid.SetActiveCell(2, rowOf(grid, 2));
    press(list, Qt::Key_F4);
    // A built-in client gets this refusal alone, without being asked for a confirmation first.
    EXPECT_EQ(QStringList({kBuiltIn}), testMessages().boxTexts());

    // Client 2 in use: the guards run first and name the table.
    testMessages().clear();
    // Client 2 is now both built in and in use. Only one message may appear, and it must be that
    // of the guard.
    exec(QStringLiteral("INSERT INTO house (house_in_client_code) VALUES (2)"));
    grid.SetActiveCell(2, rowOf(grid, 2));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({kInUse.arg(QStringLiteral("입출고"))}), testMessages().boxTexts());
    EXPECT_TRUE(ClientRepo::byKey(2));

    testMessages().clear();
    // The answer is set before F4, because the question is asked while the key press is being
    // handled.
    testMessages().answer(vbYes);
    grid.SetActiveCell(2, rowOf(grid, free));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_FALSE(ClientRepo::byKey(free));
    // The deleted client's row leaves the grid along with the record, without a new query by the
    // test.
    EXPECT_EQ(QList<qint64>({2}), keys(grid));
}

TEST_F(ClientWindowTest, EmptyNameIsRefusedAndAZeroIsAName)
{
    auto edit = openEdit(nullptr, UpdateModeNew);
    EXPECT_TRUE(hasFocus(field(*edit, EmpName))) << "the window opens in its first field";
    // Something is typed so that the refusal concerns the missing name and not an untouched
    // window.
    type(*edit, Alias, QStringLiteral("약칭만"));
    press(*edit, Qt::Key_F2);
    const ScriptedMessageService::Record refusal = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("[상호명]은(는) 필수 입력 사항입니다."), refusal.text);
    EXPECT_EQ(QStringLiteral("필수입력"), refusal.title);
    // After the refusal the focus goes to the box that has to be filled.
    EXPECT_TRUE(hasFocus(field(*edit, Name)));
    EXPECT_TRUE(edit->isVisible());
    // Client 2 is still alone in the list, so the refused save wrote nothing.
    EXPECT_EQ(QList<qint64>({2}), listedClients());

    type(*edit, Name, QStringLiteral("0"));
    // The alias typed before the refusal is still in its box and is saved together with the name.
    EXPECT_EQ(SaveOutcome::Saved, edit->Save());
    ASSERT_EQ(2, ClientRepo::list(1, QString()).size());
    EXPECT_EQ(QStringLiteral("0"), ClientRepo::byKey(edit->RecordKey())->client_name);
    EXPECT_EQ(QStringLiteral("약칭만"), ClientRepo::byKey(edit->RecordKey())->client_alias);
}

TEST_F(ClientWindowTest, BusinessNumberIsCheckedWhenItsBoxIsLeft)
{
    struct Case {
        const char* typed;
        bool valid;
        const char* shown;
    };
    // The last digit follows from the first nine by the public rule for Korean business numbers.
    // For 123456789 the weights 1 3 7 1 3 7 1 3 5 give 165; adding 4, the tens digit of 9 x 5 =
    // 45, gives 169, so the check digit is 10 - 9 = 1. Hence ...91 passes and ...90 is refused.
    // Accepted numbers are regrouped as 3-2-5 digits wherever the dashes were typed, and refused
    // ones stay as typed.
    const Case cases[] = {
        {"1234567891", true, "123-45-67891"},
        {"12-345-67891", true, "123-45-67891"},  // dashes in other places
        {"123-45-67891", true, "123-45-67891"},
        {"1234567890", false, "1234567890"},  // wrong check digit
        {"12345A7891", false, "12345A7891"},  // a letter
        {"123456789", false, "123456789"},    // nine digits
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testMessages().clear();
        // A new window for each case, so that no text or focus is left from the one before.
        auto edit = openEdit(nullptr, UpdateModeNew);
        type(*edit, Serial, QString::fromLatin1(c.typed));
        // Leaving the box is what starts the check. Tab goes to the focused widget, which may be
        // the editor inside the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QString::fromLatin1(c.shown), field(*edit, Serial)->Text());
        EXPECT_EQ(c.valid ? QStringList() : QStringList({kBadBizNo}), testMessages().boxTexts());
        // An empty number is accepted, so the box can be left without filling it.
        EXPECT_EQ(!c.valid, hasFocus(field(*edit, Serial))) << "a refused number keeps the focus";
    }
}

// F2 while the box holds a refused number does what a click on 저장 does: the box's message, then the
// save of the number as typed (the save does not check it again). A valid number is stored formatted.
TEST_F(ClientWindowTest, SaveKeyAndSaveClickGoOnAfterARefusedBusinessNumber)
{
    struct Case {
        const char* how;
        bool click;
        const char* typed;
        const char* stored;
        QStringList boxes;
    };
    // A refused number gives exactly one message on either way of saving, and is stored as typed.
    // In the last case the leading space disappears because the valid number is rewritten in its
    // grouped form.
    const Case cases[] = {
        {"F2, refused number", false, "1234567890", "1234567890", {kBadBizNo}},
        {"click on 저장, refused number", true, "1234567890", "1234567890", {kBadBizNo}},
        {"F2, valid number", false, " 1234567891", "123-45-67891", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testMessages().clear();
        auto edit = openEdit(nullptr, UpdateModeNew);
        type(*edit, Name, QStringLiteral("번호확인"));
        type(*edit, Serial, QString::fromLatin1(c.typed));
        // The click goes to the button by mouse while F2 is pressed with the focus still in the
        // number box. Both have to trigger the check of that box.
        if (c.click)
            QTest::mouseClick(edit->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        else
            press(*edit, Qt::Key_F2);
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        // The save went through in spite of the message, so the window has closed.
        EXPECT_FALSE(edit->isVisible());
        const std::optional<ClientRow> saved = ClientRepo::byKey(edit->RecordKey());
        // Keys 1 and 2 are built in, so a key above 2 shows that a new client was written.
        ASSERT_TRUE(saved && edit->RecordKey() > 2);
        EXPECT_EQ(QString::fromLatin1(c.stored), saved->client_serial);
    }
}

TEST_F(ClientWindowTest, ZipCodeLooksTheAddressUpAndAChangedCodeEmptiesIt)
{
    useFakeZipCodeWindow();
    auto edit = openEdit(nullptr, UpdateModeNew);
    DUText* zip = field(*edit, Zip);
    DUText* address = field(*edit, Address);

    // Typed without the dash. The lookup writes back the code in its dashed form together with the
    // address, and the focus skips on to the detail box, the next part to be typed by hand.
    type(*edit, Zip, QStringLiteral("135080"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("135-080"), zip->Text());
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), address->Text());
    EXPECT_TRUE(hasFocus(field(*edit, Detail)));

    // With an address in place Enter looks nothing up and moves on.
    zip->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Still the one search from the first Enter.
    EXPECT_EQ(1, FakeZipCodeWindow::searches);
    EXPECT_FALSE(hasFocus(zip));

    type(*edit, Zip, QStringLiteral("9"));  // entering the box selects its text: typing replaces it
    EXPECT_EQ(QString(), address->Text()) << "typing in the zip box empties the address";

    // Not found: the lookup's message, the focus back in the zip box, nothing changed.
    edit->findChild<QPushButton*>(QStringLiteral("btnCharge"))->click();
    // The failed lookup leaves the typed text in the box, so the user can correct it.
    EXPECT_EQ(QStringLiteral("9"), zip->Text());
    EXPECT_EQ(QStringLiteral("9"), FakeZipCodeWindow::lastKeyword);
    EXPECT_EQ(QStringList({QStringLiteral("해당 주소를 찾을 수 없습니다.")}), testMessages().boxTexts());
    EXPECT_TRUE(hasFocus(zip));
}

TEST_F(ClientWindowTest, OpeningAClientShowsItsStoredAddressAndTheSaveKeepsTheInsertStamps)
{
    ClientRow row;
    row.client_name = QStringLiteral("주소확인");
    row.client_postzip = QStringLiteral("135-080");
    row.client_addr1 = QStringLiteral("서울 강남구 역삼동");
    row.client_addr2 = QStringLiteral("1번지");
    row.client_bigo = QStringLiteral("첫 줄\n둘째 줄");
    // The insert runs as user 9 and the later save as user 5, so the two stamps can be told apart.
    g_nUserCode = 9;
    const qint64 key = ClientRepo::insert(row);
    g_nUserCode = 5;
    // The insert sets the business place and date by itself, so only plain SQL can give them other
    // values. A date far in the past reveals a rewritten stamp even if insert and save fall in the
    // same second.
    exec(QStringLiteral("UPDATE client SET office_code = 3, client_insdate = '2001-01-01 00:00:00' WHERE client_code = ?"),
         {key});

    auto edit = openEdit(nullptr, UpdateModeEdit, key);
    // Filling the zip box from the record must not empty the address, although typing in that box
    // does.
    EXPECT_EQ(QStringLiteral("135-080"), field(*edit, Zip)->Text());
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), field(*edit, Address)->Text());
    EXPECT_EQ(QStringLiteral("첫 줄\n둘째 줄"), edit->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->toPlainText());
    field(*edit, Ceo)->setText(QStringLiteral("홍길동"));
    EXPECT_EQ(SaveOutcome::Saved, edit->Save());

    const ClientRow saved = *ClientRepo::byKey(key);
    EXPECT_EQ(QStringLiteral("홍길동"), saved.client_ceo);
    // A field the user did not touch is written back with its stored value.
    EXPECT_EQ(QStringLiteral("1번지"), saved.client_addr2);
    // Place 3 comes from the SQL above; the save must leave it alone.
    EXPECT_EQ(3, saved.office_code);
    EXPECT_EQ(9, saved.audit.insEmp);
    EXPECT_EQ(QStringLiteral("2001-01-01 00:00:00"), saved.audit.insDate);
    EXPECT_EQ(5, saved.audit.editEmp);
}

TEST_F(ClientWindowTest, ClientGoneWhileEditedCannotBeSaved)
{
    // No client has key 999, so the window opens with empty boxes, like one whose record has been
    // deleted meanwhile.
    auto edit = openEdit(nullptr, UpdateModeEdit, 999);
    EXPECT_EQ(QString(), field(*edit, Name)->Text());
    field(*edit, Name)->setText(QStringLiteral("없는 거래처"));
    // The name is filled in, so the required check passes and the failure comes from the update,
    // which finds no row. The window stays open and the typed text is not lost.
    EXPECT_EQ(SaveOutcome::Failed, edit->Save());
    EXPECT_EQ(QStringList({QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.")}), testMessages().boxTexts());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(ClientRepo::byKey(999));
}

TEST_F(ClientWindowTest, CallersAreFilledAndToldByTheirNames)
{
    struct Case {
        const char* caller;
        bool takesName;  // the typed name fills 상호명, and the saved client comes back by InputData
    };
    // The caller is recognised by its object name. "frmrepair_sub" is written in small letters and
    // has to be recognised all the same.
    const Case cases[] = {{"FrmBill_Sub", true}, {"frmrepair_sub", true}, {"FrmProdMove_Sub", false}, {"FrmOther", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        // Declared before the edit window and so destroyed after it: the window does not outlive
        // the caller it points to.
        FakeEntryWindow caller(QString::fromLatin1(c.caller));
        auto edit = openEdit(&caller, UpdateModeNew, 0, QStringLiteral("ABC상사"));
        // The box for entering several clients in a row is not offered here, since the caller
        // waits for one client.
        EXPECT_FALSE(edit->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisibleTo(edit.get()));
        EXPECT_EQ(c.takesName ? QStringLiteral("ABC상사") : QString(), field(*edit, Name)->Text());
        // Set for every caller, because those that do not hand over the name leave the required
        // box empty.
        field(*edit, Name)->setText(QStringLiteral("ABC상사"));
        ASSERT_EQ(SaveOutcome::Saved, edit->Save());
        EXPECT_FALSE(edit->isVisible()) << "the window closes after the save";
        if (c.takesName) {
            // Exactly one answer, carrying the sender's name, the new key and the client's name,
            // which is what the caller needs to fill its own box.
            ASSERT_EQ(1, caller.answers.size());
            EXPECT_EQ(QStringLiteral("FrmClient_Sub"), caller.answers[0].from);
            EXPECT_EQ(edit->RecordKey(), caller.answers[0].code);
            EXPECT_EQ(QStringLiteral("ABC상사"), caller.answers[0].name);
        } else {
            EXPECT_TRUE(caller.answers.empty());
        }
    }
}

TEST_F(ClientWindowTest, EmployeeComesOnlyFromTheUserWindows)
{
    auto edit = openEdit(nullptr, UpdateModeNew);
    QWidget other;
    other.setObjectName(QStringLiteral("FrmBill_Sub"));
    // A sender with another name and a missing sender are both ignored, so the employee box stays
    // empty.
    edit->InputData(&other, 7, QStringLiteral("남"), QString());
    edit->InputData(nullptr, 7, QStringLiteral("남"), QString());
    EXPECT_EQ(QString(), field(*edit, EmpName)->Text());

    QWidget users;
    // Written in capitals: here too the window's name is compared without regard to case.
    users.setObjectName(QStringLiteral("FRMUSER_SEARCH"));
    edit->InputData(&users, 12, QStringLiteral("김담당"), QString());
    EXPECT_EQ(QStringLiteral("김담당"), field(*edit, EmpName)->Text());
    // The box shows the name, and its Tag keeps the employee's key as text.
    EXPECT_EQ(QStringLiteral("12"), field(*edit, EmpName)->Tag());
}

TEST_F(ClientWindowTest, TypedTextIsStoredAsTypedUpToTheBoxLimit)
{
    auto edit = openEdit(nullptr, UpdateModeNew);
    // 상호명 holds 40 bytes: twenty Hangul syllables; a twenty-first is cut off when the box is left.
    const QString twenty = QString(20, QChar(0xAC00));
    // Twenty-one syllables take 42 bytes, two over the limit, so the last one goes. The cut
    // happens when typing in the next box takes the focus away.
    type(*edit, Name, twenty + QChar(0xAC01));
    type(*edit, Ceo, QStringLiteral("O'Brien \"대표\" %_"));
    EXPECT_EQ(twenty, field(*edit, Name)->Text());
    EXPECT_EQ(QStringLiteral("입력길이 초과"), testMessages().lastBox().title);
    type(*edit, EmpName, QStringLiteral("  담당"));
    // Quotes and SQL words must come back unchanged, which holds only if the text reaches the
    // database as a value and not as part of the statement.
    edit->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->setPlainText(QStringLiteral("'; DROP TABLE client; --"));
    ASSERT_EQ(SaveOutcome::Saved, edit->Save());

    const ClientRow saved = *ClientRepo::byKey(edit->RecordKey());
    EXPECT_EQ(twenty, saved.client_name);
    EXPECT_EQ(QStringLiteral("O'Brien \"대표\" %_"), saved.client_ceo);
    // Leading spaces are kept; the save trims nothing.
    EXPECT_EQ(QStringLiteral("  담당"), saved.client_empname);
    EXPECT_EQ(QStringLiteral("'; DROP TABLE client; --"), saved.client_bigo);
    EXPECT_EQ(QString(), saved.client_fax) << "an empty box is stored as an empty text";
}

TEST_F(ClientWindowTest, ContinueBoxKeepsTheWindowOpenForTheNextClientAndEscSavesNothing)
{
    auto& list = openList<FrmClient_Admin>();
    DialogService::pushDriver([&](QDialog& d) {
        // The driver receives a plain QDialog. Save belongs to EditDialog, and the window F2 opens
        // from this list is one, so the cast holds.
        auto& edit = static_cast<EditDialog&>(d);
        activate(d);
        // The box for continuing is left as the window sets it. Each save then empties the boxes
        // and keeps the window open, so the second round starts like the first.
        for (const char* name : {"하나", "둘"}) {
            type(d, EmpName, QStringLiteral("담당"));
            type(d, Name, QString::fromUtf8(name));
            EXPECT_EQ(SaveOutcome::Saved, edit.Save());
            EXPECT_EQ(QString(), field(d, Name)->Text());
            EXPECT_EQ(QString(), field(d, EmpName)->Text());
            EXPECT_TRUE(hasFocus(field(d, EmpName))) << "담당직원 takes the focus for the next client";
        }
        // A third client is typed but not saved, so Esc has something to discard.
        type(d, Name, QStringLiteral("셋"));
        press(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    press(list, Qt::Key_F2);
    // Each save adds its row while the dialog is still open, and the list keeps them in the order
    // they were saved.
    EXPECT_EQ(QStringList({QStringLiteral("중기사업소"), QStringLiteral("하나"), QStringLiteral("둘")}),
              column(list.spList(), 2));
    // Client 2 and the two saved ones.
    EXPECT_EQ(3, ClientRepo::list(1, QString()).size()) << "Esc saved nothing";
    // One note for each save, and none for the client given up with Esc.
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다."), QStringLiteral("자료가 저장되었습니다.")}),
              testMessages().floatTexts());
}

}  // namespace
