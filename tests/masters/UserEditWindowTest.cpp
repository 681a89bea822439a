// The user edit window on the edit-dialog framework: what a save writes, the password rule, the login
// ID kept unique and in upper case, the field rules, closing, failures, and whom a save tells.
#include <QCheckBox>
#include <QPlainTextEdit>

#include "FakeCaller.h"
#include "UserWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/PasswordRule.h"
#include "db/modMDB_Func.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/FrmUser_Sub.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "ui/ZipCodeWindow.h"

namespace {

// The values are the numbers in the txtData_N object names that box() looks up, so they must
// follow the window's own numbering: LoginId is txtData_0, Name txtData_3, Detail txtData_12. Tel1
// to Email (5 to 9) must stay consecutive, because the first test fills them by counting on from
// Tel1.
enum { LoginId, Password, PasswordAgain, Name, Serial, Tel1, Tel2, Tel3, Mobile, Email, Zip, Address, Detail };

// Holds one edit window at a time. A test opens it, drives it through the focused widget, and then
// reads the result from the table. The object outlives its own closing, so RecordKey(), Mode() and
// result() can still be read after a save or Esc.
class UserEditTest : public UserWindowTest {
protected:
    void TearDown() override
    {
        // The window is destroyed before the base fixture takes down what it set up for the test.
        m_dialog.reset();
        // A test's factory may capture a local counter by reference, so it must not stay installed
        // once that test has returned.
        ZipCodeWindowFactory::set({});
        UserWindowTest::TearDown();
    }

    /// The edit window as a caller opens it: made, SetFormMode, shown and active.
    FrmUser_Sub& open(qint32 mode, QWidget* caller = nullptr, qint64 key = 0, const QString& name = {})
    {
        // The new window is made before the assignment destroys the previous one, so a reference
        // returned by an earlier open() is dead after this line. A key or text still needed from
        // the old window must be copied out first.
        m_dialog = std::make_unique<FrmUser_Sub>();
        m_dialog->SetFormMode(mode, caller, key, name);
        m_dialog->show();
        QApplication::setActiveWindow(m_dialog.get());
        // An EXPECT, since ASSERT can only be used in a function returning void. The key helpers
        // below send to QApplication::focusWidget(), which is null as long as no window is active.
        EXPECT_TRUE(Readiness::active(m_dialog.get()));
        return *m_dialog;
    }
    // Gives null when no child has that name, and the callers use the result unchecked, so a wrong
    // index ends in a crash rather than in a failed expectation.
    DUText* box(int index) const { return m_dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    DUDateAdv* date(int index) const { return m_dialog->findChild<DUDateAdv*>(QStringLiteral("mbDate_%1").arg(index)); }
    QPlainTextEdit* note() const { return m_dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo")); }

    /// Enters a box and types into it.
    void type(int index, const QString& text)
    {
        // The focus ends up on an editor inside the box, not on the DUText itself. That is why the
        // text goes to the application's focus widget here, and why the tests compare a box with
        // focusWidget()->parentWidget().
        box(index)->setFocus();
        QCoreApplication::processEvents();
        TypeText(QApplication::focusWidget(), text);
    }
    /// Leaves the box that has the focus (its leaving rules run).
    void leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    // The key goes to the widget that has the focus, so a save can start while a box is still
    // being edited and has not been left by Tab.
    void pressF2() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }
    // A closed window is only hidden, as m_dialog still owns it, so visibility is what tells open
    // from closed.
    bool stillOpen() const { return m_dialog->isVisible(); }

    /// The users' login IDs in key order.
    static QStringList loginIds()
    {
        QStringList ids;
        Recordset rs;
        // The user with code 1 is left out. With nothing saved by the test the result is therefore
        // just the fixture's ADMIN, which is what the tests of refused saves expect.
        DBOpenRecordset(rs, QStringLiteral("SELECT loginid FROM local_user WHERE code > 1 ORDER BY code"));
        for (; !rs.eof(); rs.moveNext())
            ids << rs.field("loginid").toString();
        return ids;
    }

    // Null until the first open(), and replaced by each further one.
    std::unique_ptr<FrmUser_Sub> m_dialog;
};

TEST_F(UserEditTest, NewUserIsStoredWithEveryFieldOfTheWindow)
{
    // Set before the window opens. The stored row must carry this 2 as its office_code, which is
    // checked at the end.
    g_nOfficeCode = 2;
    open(UpdateModeNew);
    EXPECT_EQ(QStringLiteral("사용자 등록 - 『신규등록』"), m_dialog->windowTitle());
    type(LoginId, QStringLiteral("o'brien"));
    type(Name, QStringLiteral("오브라이언 \"Jr\""));
    const QStringList texts = {QStringLiteral("02-1"), QStringLiteral("02-2"), QStringLiteral("02-3"), QStringLiteral("010-9"),
                               QStringLiteral("a@b.kr")};
    // Tel1 + i runs from txtData_5 to txtData_9, in the order of the texts: three telephone
    // numbers, the mobile number, the e-mail address.
    for (int i = 0; i < texts.size(); ++i)
        type(Tel1 + i, texts.at(i));
    // The zip code goes in before the address because a changed zip code empties the address. In
    // the other order the address could be lost before the save.
    box(Zip)->setText(QStringLiteral("123-456"));
    box(Address)->setText(QStringLiteral("서울 중구"));
    box(Detail)->setText(QStringLiteral("1-2"));
    // Only the first date is filled. The second stays untouched, so that its column can be checked
    // for an empty text below.
    date(0)->setText(QStringLiteral("1980-01-02"));
    // 10000 Hangul syllables must come back unchanged, which shows that the note is not cut at
    // this length, unlike the name box with its limit of 30 bytes.
    const QString longNote = QString(10000, QChar(u'가'));
    note()->setPlainText(longNote);
    pressF2();

    EXPECT_FALSE(stillOpen());
    // After a save in new mode RecordKey() is the key of the row just written, so the record can
    // be read back without searching for it.
    const std::optional<UserRow> row = UserRepo::byKey(m_dialog->RecordKey());
    ASSERT_TRUE(row);
    // The typed "o'brien" comes back in upper case with its apostrophe. A quote put straight into
    // the SQL text would end the literal there; the double quotes in the name check the same for
    // the other kind.
    EXPECT_EQ(QStringLiteral("O'BRIEN"), row->loginid);
    EXPECT_EQ(QStringLiteral("오브라이언 \"Jr\""), row->local_name);
    EXPECT_EQ(texts, QStringList({row->local_tel1, row->local_tel2, row->local_tel3, row->local_hp, row->local_email}));
    EXPECT_EQ(QStringList({QStringLiteral("123-456"), QStringLiteral("서울 중구"), QStringLiteral("1-2")}),
              QStringList({row->local_postzip, row->local_addr1, row->local_addr2}));
    EXPECT_EQ(QStringLiteral("1980-01-02"), row->local_birthday);
    EXPECT_EQ(QString(), row->local_memoryday) << "a date box never entered is stored empty";
    EXPECT_EQ(longNote, row->local_bigo);
    EXPECT_EQ(QString(), row->loginpwd) << "an empty password stays empty (no password)";
    EXPECT_EQ(2, row->office_code) << "the creating user's business place";
    EXPECT_EQ(admin, row->audit.insEmp);
    EXPECT_EQ(admin, row->audit.editEmp);
    // Only the length is compared, because the stamp itself changes from run to run.
    EXPECT_EQ(19, row->audit.insDate.size());
    // The test entered nothing for this value: the save supplies it, as text with its leading
    // zero.
    EXPECT_EQ(QStringLiteral("01"), row->manage_id);
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다.")}), testMessages().floatTexts());
}

TEST_F(UserEditTest, EditLoadsTheUserAndRewritesOnlyTheFieldsAndEditStamps)
{
    // The user belongs to business place 2, while this test leaves the current one as the fixture
    // set it. The 2 expected after the save shows that an edit does not move the user to the
    // editor's place.
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"), 2);
    // The row gets values the later checks can recognise. manage_id has no box in these tests, and
    // 'stored' is not a password hash, so a save that rewrote or hashed it again would show at
    // once.
    exec(QStringLiteral("UPDATE local_user SET manage_id = '07', local_postzip = '100-200', local_addr1 = '부산',"
                        " local_bigo = '메모', local_memoryday = '2001-05-06', loginpwd = 'stored' WHERE code = ?"),
         {kim});
    open(UpdateModeEdit, nullptr, kim);
    EXPECT_EQ(QStringLiteral("사용자 등록 - 『수정』"), m_dialog->windowTitle());
    EXPECT_EQ(QStringLiteral("KIM"), box(LoginId)->Text());
    EXPECT_EQ(QStringLiteral("부산"), box(Address)->Text()) << "the zip code loads before the address it would empty";
    EXPECT_EQ(QStringLiteral("메모"), note()->toPlainText());
    EXPECT_EQ(QStringLiteral("2001-05-06"), date(1)->Text());
    EXPECT_EQ(QString(), box(Password)->Text()) << "a stored password is never shown";
    EXPECT_EQ(QString(), box(PasswordAgain)->Text());

    // The note is the one thing changed. Each other column checked below must come through the
    // save as it was, and the empty password boxes must not wipe the stored password.
    note()->setPlainText(QStringLiteral("새 메모"));
    pressF2();
    const std::optional<UserRow> row = UserRepo::byKey(kim);
    EXPECT_EQ(QStringLiteral("새 메모"), row->local_bigo);
    EXPECT_EQ(QStringLiteral("stored"), row->loginpwd);
    EXPECT_EQ(QStringLiteral("07"), row->manage_id);
    EXPECT_EQ(2, row->office_code);
    // The creator stays user 1 while the editor becomes the logged-in user. The two stamps differ
    // here, so mixing them up would fail one of the two checks.
    EXPECT_EQ(1, row->audit.insEmp);
    EXPECT_EQ(admin, row->audit.editEmp);
}

TEST_F(UserEditTest, FailingReadOfTheRecordIsShownAndLeavesTheFieldsEmpty)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김"));
    // The user is created first and the table renamed afterwards, so the key is a real one and it
    // is the read during open() that fails.
    exec(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_gone"));
    open(UpdateModeEdit, nullptr, kim);
    // An ASSERT, because the checks below take element 0 and must not run on an empty list.
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(testMessages().boxTexts().at(0).endsWith(QStringLiteral(") in procedure DispRec of Form FrmUser_Sub")));
    EXPECT_EQ(QString(), box(LoginId)->Text());
}

TEST_F(UserEditTest, PasswordIsStoredHashedAndStaysWhenBothBoxesAreLeftEmpty)
{
    open(UpdateModeNew);
    type(LoginId, QStringLiteral("lee"));
    type(Name, QStringLiteral("이"));
    type(Password, QStringLiteral("pw1"));
    type(PasswordAgain, QStringLiteral("pw1"));
    pressF2();
    // The key is copied now, since the next open() destroys this window.
    const qint64 lee = m_dialog->RecordKey();
    const QString stored = UserRepo::byKey(lee)->loginpwd;
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw1"), stored));

    // The second pass changes only the name. Afterwards the stored text must be identical, not
    // merely one that still verifies, so the save has to leave the column alone.
    open(UpdateModeEdit, nullptr, lee);
    type(Name, QStringLiteral("영"));
    pressF2();
    EXPECT_EQ(stored, UserRepo::byKey(lee)->loginpwd);

    // The third pass fills both boxes, which must replace the hash. The new password then verifies
    // and the old one no longer does.
    open(UpdateModeEdit, nullptr, lee);
    type(Password, QStringLiteral("pw2"));
    type(PasswordAgain, QStringLiteral("pw2"));
    pressF2();
    const QString changed = UserRepo::byKey(lee)->loginpwd;
    EXPECT_TRUE(VerifyPassword(QStringLiteral("pw2"), changed));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("pw1"), changed));
}

TEST_F(UserEditTest, DifferentPasswordBoxesSaveNothing)
{
    open(UpdateModeNew);
    type(LoginId, QStringLiteral("lee"));
    type(Name, QStringLiteral("이"));
    type(Password, QStringLiteral("one"));
    type(PasswordAgain, QStringLiteral("two"));
    pressF2();

    // This local hides the fixture's box() function, which is why the focus check below has to
    // write this->box.
    const ScriptedMessageService::Record box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("비밀번호가 정상적으로 입력되지 않았습니다."), box.text);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(this->box(Password), QApplication::focusWidget()->parentWidget());
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN")}), loginIds());
}

TEST_F(UserEditTest, LoginIdIsUpperCaseWhenLeftAndWhenF2SavesFromItsBox)
{
    open(UpdateModeNew);
    type(LoginId, QStringLiteral("park"));
    leave();
    EXPECT_EQ(QStringLiteral("PARK"), box(LoginId)->Text());

    type(Name, QStringLiteral("박"));
    // Emptied first so that the typed letters alone make up the ID, not an addition to PARK.
    box(LoginId)->setText(QString());
    type(LoginId, QStringLiteral("kim"));
    pressF2();  // the focus is still in the LogIn ID box
    // The box was never left by Tab, yet KIM is stored in upper case: F2 must apply the leaving
    // rules before the save reads the box.
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN"), QStringLiteral("KIM")}), loginIds());
}

// One save with a required field missing. The texts are UTF-8 because some hold Hangul, so the
// test converts them with fromUtf8.
struct RequiredCase {
    const char* name;
    const char* loginId;
    const char* userName;
    const char* message;
    // The index of the box that must have the focus after the refusal, which is the missing one.
    int focused;
};

// WithParamInterface adds the parameter to a fixture that already is a gtest fixture;
// TestWithParam would bring in testing::Test a second time.
class UserEditRequired : public UserEditTest, public testing::WithParamInterface<RequiredCase> {};

TEST_P(UserEditRequired, MissingIdOrNameIsAskedFor)
{
    const RequiredCase& c = GetParam();
    open(UpdateModeNew);
    box(LoginId)->setText(QString::fromUtf8(c.loginId));
    box(Name)->setText(QString::fromUtf8(c.userName));
    pressF2();
    const ScriptedMessageService::Record shown = testMessages().lastBox();
    EXPECT_EQ(QString::fromUtf8(c.message), shown.text);
    EXPECT_EQ(QStringLiteral("필수입력"), shown.title);
    EXPECT_EQ(box(c.focused), QApplication::focusWidget()->parentWidget());
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN")}), loginIds());
}

// Each case leaves one of the two fields empty and fills the other, so the message can come from
// that field alone. The lambda makes the case name part of the test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, UserEditRequired,
                         testing::Values(RequiredCase{"NoId", "", "이름", "[LogIn ID]은(는) 필수 입력 사항입니다.", LoginId},
                                         RequiredCase{"NoName", "LEE", "", "[성명]은(는) 필수 입력 사항입니다.", Name}),
                         [](const testing::TestParamInfo<RequiredCase>& info) { return std::string(info.param.name); });

// One attempt to save a login ID while KIM and LEE exist. mode and editTheOther go together: an
// edit case needs the key of the second user, a new one passes key 0.
struct DuplicateCase {
    const char* name;
    qint32 mode;
    bool editTheOther;  // edit the second user instead of entering a new one
    const char* typedId;
    bool refused;
};

class UserEditDuplicateId : public UserEditTest, public testing::WithParamInterface<DuplicateCase> {};

// Two users with one login ID would let either log in as the other.
TEST_P(UserEditDuplicateId, LoginIdOfAnotherUserIsRefusedWhateverItsCaseAndBusinessPlace)
{
    const DuplicateCase& c = GetParam();
    // KIM belongs to business place 2 and LEE to the fixture's own place, so a check limited to
    // one place would miss this collision.
    user(QStringLiteral("KIM"), QStringLiteral("김 본사"), 2);
    const qint64 lee = user(QStringLiteral("LEE"), QStringLiteral("이"));
    open(c.mode, nullptr, c.editTheOther ? lee : 0);
    box(LoginId)->setText(QString::fromUtf8(c.typedId));
    box(Name)->setText(QStringLiteral("새 이름"));
    pressF2();

    if (c.refused) {
        EXPECT_EQ(FrmUser_Sub::duplicateLoginIdText(), testMessages().lastBox().text);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(box(LoginId), QApplication::focusWidget()->parentWidget());
        EXPECT_EQ(QStringList({QStringLiteral("ADMIN"), QStringLiteral("KIM"), QStringLiteral("LEE")}), loginIds());
        // In the edit case the name box already held the new name, so the old one in the table
        // shows that the refusal came before any column was written.
        EXPECT_EQ(QStringLiteral("이"), UserRepo::byKey(lee)->local_name) << "nothing half-saved";
    } else {
        EXPECT_FALSE(stillOpen());
        // A successful save announces itself with a floating text, which is not among the box
        // texts, so this list must be empty.
        EXPECT_TRUE(testMessages().boxTexts().isEmpty());
    }
}

// "lee" against the stored LEE is the edited user's own row and must not count as a duplicate.
// "Kim" in the same edit matches another user's KIM and is refused, so the comparison ignores case
// but leaves out the record being edited.
INSTANTIATE_TEST_SUITE_P(Ids, UserEditDuplicateId,
                         testing::Values(DuplicateCase{"NewInOtherCase", UpdateModeNew, false, "kim", true},
                                         DuplicateCase{"NewSameCase", UpdateModeNew, false, "KIM", true},
                                         DuplicateCase{"NewFree", UpdateModeNew, false, "choi", false},
                                         DuplicateCase{"EditKeepsOwnId", UpdateModeEdit, true, "lee", false},
                                         DuplicateCase{"EditToAnothersId", UpdateModeEdit, true, "Kim", true}),
                         [](const testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

// One number typed into the box. A number that passes is rewritten with a dash after its sixth
// digit; a refused one stays as typed so that it can be corrected.
struct SerialCase {
    const char* name;
    const char* typed;
    const char* kept;
    bool refused;
};

class UserEditSerial : public UserEditTest, public testing::WithParamInterface<SerialCase> {};

TEST_P(UserEditSerial, ResidentNumberIsCheckedWhenItsBoxIsLeft)
{
    const SerialCase& c = GetParam();
    open(UpdateModeNew);
    type(Serial, QString::fromLatin1(c.typed));
    leave();
    EXPECT_EQ(QString::fromLatin1(c.kept), box(Serial)->Text());
    if (c.refused) {
        EXPECT_EQ(QStringList({QStringLiteral("유효한 주민등록 번호가 아닙니다.")}), testMessages().boxTexts());
        EXPECT_EQ(box(Serial), QApplication::focusWidget()->parentWidget());
    } else {
        EXPECT_TRUE(testMessages().boxTexts().isEmpty());
        // After an accepted number the Tab takes effect and the focus moves on; after a refusal it
        // is back in the box.
        EXPECT_NE(box(Serial), QApplication::focusWidget()->parentWidget());
    }
}

// The check digit follows from the first twelve digits. For 800101123456 the weights 2 to 9 and
// then 2 to 5 give a sum of 122; 122 modulo 11 is 1, 11 - 1 is 10, and its last digit 0 is the
// right one. A final 1 is therefore refused. Empty passes because the number is not required.
INSTANTIATE_TEST_SUITE_P(Numbers, UserEditSerial,
                         testing::Values(SerialCase{"ThirteenDigits", "8001011234560", "800101-1234560", false},
                                         SerialCase{"WithDash", "800101-1234560", "800101-1234560", false},
                                         SerialCase{"WrongCheckDigit", "8001011234561", "8001011234561", true},
                                         SerialCase{"TooShort", "800101123456", "800101123456", true},
                                         SerialCase{"Empty", "", "", false}),
                         [](const testing::TestParamInfo<SerialCase>& info) { return std::string(info.param.name); });

// F2 does what a click on 저장 does: the box being left shows its refusal, and the save goes on with
// the number as typed (the save does not check it again), by key and by mouse alike.
TEST_F(UserEditTest, F2AndAClickOnSaveGoOnAfterARefusedResidentNumber)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "click on 저장" : "F2");
        // Drops the messages of the first pass, so that the exact list below counts those of the
        // current one.
        testMessages().clear();
        // The two passes share one table, so each needs an ID of its own; the second save would
        // otherwise be refused as a duplicate.
        const QString id = click ? QStringLiteral("KIM") : QStringLiteral("LEE");
        open(UpdateModeNew);
        box(LoginId)->setText(id);
        box(Name)->setText(QStringLiteral("이"));
        // Typed last, so the focus is still in this box when the save starts and its leaving rule
        // has yet to run.
        type(Serial, QStringLiteral("8001011234561"));
        if (click)
            QTest::mouseClick(m_dialog->findChild<QWidget*>(QStringLiteral("btnSave")), Qt::LeftButton);
        else
            pressF2();
        EXPECT_EQ(QStringList({QStringLiteral("유효한 주민등록 번호가 아닙니다.")}), testMessages().boxTexts());
        EXPECT_FALSE(stillOpen());
        EXPECT_TRUE(loginIds().contains(id));
        // The refused number is stored exactly as typed, without the dash a valid one would get.
        EXPECT_EQ(QStringLiteral("8001011234561"), UserRepo::byKey(m_dialog->RecordKey())->local_serial);
    }
}

// A zip-code window with one address for every keyword.
class OneAddress : public ZipCodeWindow {
public:
    explicit OneAddress(int* calls) : m_calls(calls) {}
    quint8 InitForm(const QString&) override
    {
        // Counts the lookups, so that the test can tell a repeated lookup from one that did not
        // happen.
        ++*m_calls;
        return 1;
    }
    // Returns at once instead of waiting for a user; Post() and Addr() have their answer ready at
    // any time.
    void ShowModal() override {}
    QString Post() const override { return QStringLiteral("100-011"); }
    QString Addr() const override { return QStringLiteral("서울 중구 명동"); }

private:
    // Points to a counter in the test and is not owned. The factory makes a new object on each
    // call, so the count has to live outside, and it must outlive the factory's use.
    int* m_calls;
};

TEST_F(UserEditTest, ZipCodeEmptiesTheAddressAndEnterLooksItUpOnlyWithoutOne)
{
    int lookups = 0;
    ZipCodeWindowFactory::set([&lookups] { return std::make_unique<OneAddress>(&lookups); });
    open(UpdateModeNew);
    // An old address is put in first, so that its disappearance can be seen when the zip code
    // changes.
    box(Address)->setText(QStringLiteral("옛 주소"));
    type(Zip, QStringLiteral("1"));
    EXPECT_EQ(QString(), box(Address)->Text()) << "a changed zip code empties the address";

    // The address was just emptied, so Enter may look it up. The found zip code must be entered
    // before the found address, or the change of zip code would empty the address again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, lookups);
    EXPECT_EQ(QStringLiteral("100-011"), box(Zip)->Text());
    EXPECT_EQ(QStringLiteral("서울 중구 명동"), box(Address)->Text());
    EXPECT_EQ(box(Detail), QApplication::focusWidget()->parentWidget());

    box(Zip)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, lookups) << "with an address, Enter does nothing";
    EXPECT_EQ(box(Zip), QApplication::focusWidget()->parentWidget()) << "Enter never leaves the zip box";

    QTest::mouseClick(m_dialog->findChild<QWidget*>(QStringLiteral("btnCharge")), Qt::LeftButton);
    EXPECT_EQ(2, lookups) << "the button looks up in any case";
}

TEST_F(UserEditTest, EscClosesAtOnceWithoutSavingOrAsking)
{
    open(UpdateModeNew);
    type(LoginId, QStringLiteral("gone"));
    type(Name, QStringLiteral("가"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(stillOpen());
    // The window was closed as a cancel, and the empty message record below shows that the typed
    // ID and name were dropped without a question.
    EXPECT_EQ(QDialog::Rejected, m_dialog->result());
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN")}), loginIds());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(UserEditTest, SaveOfAUserGoneMeanwhileFailsAndTellsNobody)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김"));
    // The caller has the name of the user list, which is told after a successful save. Its silence
    // here therefore comes from the failure and not from its name.
    FakeCaller list(QStringLiteral("FrmUser_Admin"));
    open(UpdateModeEdit, &list, kim);
    // The user disappears after the window has loaded it, so the update finds no row to change.
    exec(QStringLiteral("DELETE FROM local_user WHERE code = ?"), {kim});
    box(Name)->setText(QStringLiteral("김김"));
    pressF2();

    EXPECT_EQ(QStringList({QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.")}), testMessages().boxTexts());
    EXPECT_TRUE(stillOpen());
    // The window keeps the typed name, its mode and its key, so a failed save does not turn the
    // edit into a new entry or lose the input.
    EXPECT_EQ(QStringLiteral("김김"), box(Name)->Text());
    EXPECT_EQ(UpdateModeEdit, m_dialog->Mode());
    EXPECT_EQ(kim, m_dialog->RecordKey());
    EXPECT_TRUE(list.calls.isEmpty());
}

// One calling window and what it may expect: told is whether it gets a SyncUpdate call after the
// save, continueBox whether the tick box shows in new mode.
struct CallerCase {
    const char* name;
    const char* callerName;
    bool told;
    bool continueBox;
};

class UserEditCallers : public UserEditTest, public testing::WithParamInterface<CallerCase> {};

TEST_P(UserEditCallers, OnlyTheUserListIsToldAndOnlyItShowsTheContinueBox)
{
    const CallerCase& c = GetParam();
    FakeCaller caller(QString::fromLatin1(c.callerName));
    open(UpdateModeNew, &caller, 0, QStringLiteral("홍길동"));
    EXPECT_EQ(c.continueBox, m_dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible());
    EXPECT_EQ(QStringLiteral("홍길동"), box(Name)->Text()) << "a name given by any caller";
    // With the tick on, a save empties the fields and keeps the window for the next user. Turned
    // off, the save ends the entry.
    m_dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->setChecked(false);
    box(LoginId)->setText(QStringLiteral("HONG"));
    pressF2();
    // The key exists only after the save, so the expected call is put together here and not in the
    // case table.
    const QStringList expected =
        c.told ? QStringList({QStringLiteral("SyncUpdate(1,%1)").arg(m_dialog->RecordKey())}) : QStringList();
    EXPECT_EQ(expected, caller.calls);

    const qint64 hong = m_dialog->RecordKey();
    open(UpdateModeEdit, &caller, hong);
    EXPECT_FALSE(m_dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible()) << "never in edit mode";
}

// The second case shows that the caller's name is compared without regard to case. FrmUser_Search
// also begins with FrmUser_, so a match on that beginning alone would tell it too.
INSTANTIATE_TEST_SUITE_P(Names, UserEditCallers,
                         testing::Values(CallerCase{"List", "FrmUser_Admin", true, true},
                                         CallerCase{"ListOtherCase", "FRMUSER_ADMIN", true, true},
                                         CallerCase{"Search", "FrmUser_Search", false, false},
                                         CallerCase{"EntryWindow", "FrmClient_Sub", false, false}),
                         [](const testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

TEST_F(UserEditTest, ManageIdCountsOnAndAnExhaustedSeriesStillSavesTheUser)
{
    exec(QStringLiteral("UPDATE local_user SET manage_id = '42' WHERE code = ?"), {admin});
    open(UpdateModeNew);
    box(LoginId)->setText(QStringLiteral("A1"));
    box(Name)->setText(QStringLiteral("가"));
    pressF2();
    EXPECT_EQ(QStringLiteral("43"), UserRepo::byKey(m_dialog->RecordKey())->manage_id);

    // The first user saved here holds 43, yet the 99 on the older admin row decides. The next
    // number follows the highest one in use, not the one given last, and after 99 there is none
    // left.
    exec(QStringLiteral("UPDATE local_user SET manage_id = '99' WHERE code = ?"), {admin});
    open(UpdateModeNew);
    box(LoginId)->setText(QStringLiteral("A2"));
    box(Name)->setText(QStringLiteral("나"));
    pressF2();
    EXPECT_EQ(QStringList({QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(local_user.manage_id)")}),
              testMessages().boxTexts());
    const std::optional<UserRow> saved = UserRepo::byKey(m_dialog->RecordKey());
    // The user must exist despite the message: running out of numbers costs only the manage_id,
    // which stays empty.
    ASSERT_TRUE(saved);
    EXPECT_EQ(QStringLiteral("A2"), saved->loginid);
    EXPECT_EQ(QString(), saved->manage_id);
}

TEST_F(UserEditTest, NameBeyondItsByteLimitIsCutWhenLeftAndHangulAtTheLimitFits)
{
    open(UpdateModeNew);
    const QString fifteen = QString(15, QChar(u'한'));  // 30 bytes in the Korean code page
    type(Name, fifteen);
    leave();
    EXPECT_EQ(fifteen, box(Name)->Text());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());

    box(Name)->setFocus();
    // Latin letters take one byte each, so the limit of 30 bytes leaves 30 of them, while the 15
    // syllables above reach the same limit at two bytes each. Counting characters would treat the
    // two texts differently.
    box(Name)->setText(QString(10000, QLatin1Char('x')));  // pasted
    leave();
    EXPECT_EQ(QString(30, QLatin1Char('x')), box(Name)->Text());
    EXPECT_EQ(QStringLiteral("입력길이 초과"), testMessages().lastBox().title);
}

}  // namespace
