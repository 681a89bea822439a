// The business place dialog: the record of the user's business place in edit mode, the save with its
// stamps, the business number box, the zip-code lookup of the address, a business place that is not
// there, and the main window's command that opens it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "MastersFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "masters/Register.h"
#include "masters/repo/OfficeRepo.h"
#include "masters/windows/FrmOffice_Sub.h"
#include "masters/windows/frmZipcode.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/PostDatabaseBuilder.h"
#include "ui/DialogService.h"
#include "ui/ZipCodeWindow.h"
#include "ui/chameleonButton.h"

namespace {

// Drives the business place dialog through its widgets and checks what reaches the database. SetUp
// saves a filled record as user 1 and then switches to user 5, so a save made by the dialog shows
// in the edit stamp. The tests open the dialog with open(), act on it through the focus and key
// helpers or its buttons, and compare the fields, the recorded messages and the row read again.
// The last test instead reaches the dialog through the main window's command, with a driver acting
// as the user.
const QString kInvalidBizNo = QStringLiteral("유효한 사업자등록 번호가 아닙니다.");
const QString kFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

// The values are the numbers in the txtData_N object names, so their order must follow the
// dialog's boxes.
enum Field { Name, Serial, Ceo, Uptae, Jongmok, Tel1, Tel2, Tel3, Fax, Zip, Address, Detail };

class OfficeWindowTest : public MastersFixture {
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        OfficeRow row = *OfficeRepo::byKey(1);
        row.office_name = QStringLiteral("대한장비센터");
        row.office_serial = QStringLiteral("123-45-67891");
        row.office_ceo = QStringLiteral("홍길동");
        row.office_tel1 = QStringLiteral("02-555-1234");
        row.office_postzip = QStringLiteral("135-080");
        row.office_addr1 = QStringLiteral("서울 강남구 역삼동");
        row.office_addr2 = QStringLiteral("12번지");
        row.office_bigo = QStringLiteral("첫 줄\n둘째 줄");
        g_nUserCode = 1;
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a
        // half-prepared record.
        ASSERT_EQ(1, OfficeRepo::update(row));
        g_nUserCode = 5;
        // Read back instead of copied from row, so that it also holds the stamps the update wrote.
        stored = *OfficeRepo::byKey(1);
    }
    void TearDown() override
    {
        // The factory is shared by the whole program, so a lookup window registered by one test
        // must not stay for the next.
        ZipCodeWindowFactory::set({});
        MastersFixture::TearDown();
    }

    /// The dialog as the main window opens it, shown and active.
    std::unique_ptr<FrmOffice_Sub> open(qint64 key = 1)
    {
        // The dialog is shown without a modal loop, so the test goes on while it is open and can
        // still read result() after it closes. The caller owns it.
        auto dialog = std::make_unique<FrmOffice_Sub>();
        dialog->SetFormMode(UpdateModeEdit, nullptr, key);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Without an active window QApplication::focusWidget() is null, and the key and focus
        // helpers depend on it. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(Readiness::active(dialog.get()));
        return dialog;
    }
    static DUText* field(QWidget& d, int index) { return d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    // The inner box receives the typed keys, while Text() and MaxLength() are asked of the DUText
    // around it. The index must name an existing box, since the result of field() is not checked
    // for null.
    static QWidget* entry(QWidget& d, int index) { return field(d, index)->findChild<QWidget*>(QStringLiteral("txtBox")); }
    // Moving the focus also leaves the previous box, which is what sets off the business number
    // check. The events are processed so that anything queued by the move is done before the test
    // continues.
    static void enter(QWidget& d, int index)
    {
        field(d, index)->setFocus();
        QCoreApplication::processEvents();
    }
    // The old text is not emptied here; tests that need an exact result in a filled box call
    // setText(QString()) first.
    static void type(QWidget& d, int index, const QString& text)
    {
        enter(d, index);
        TypeText(entry(d, index), text);
    }
    // The key goes to the focused widget first, as with a real keyboard, so a box can react before
    // the dialog does. The dialog gets it only when nothing has the focus.
    static void press(QWidget& d, Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, key);
    }

    // The row as SetUp left it, stamps included, for comparing what a save changed and what it
    // kept.
    OfficeRow stored;
};

TEST_F(OfficeWindowTest, OpensTheRecordOfTheBusinessPlaceInEditMode)
{
    auto d = open();
    EXPECT_EQ(QStringLiteral("사업장 정보 관리 - 『수정』"), d->windowTitle());
    EXPECT_EQ(1, d->RecordKey());
    // Listed in the order of the Field values, because the loop uses the position as the box
    // number.
    const QStringList expected = {stored.office_name,    stored.office_serial,  stored.office_ceo,   stored.office_uptae,
                                  stored.office_jongmok, stored.office_tel1,    stored.office_tel2,  stored.office_tel3,
                                  stored.office_fax,     stored.office_postzip, stored.office_addr1, stored.office_addr2};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected.at(i), field(*d, i)->Text()) << "txtData(" << i << ")";
    EXPECT_EQ(QStringLiteral("첫 줄\n둘째 줄"), d->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->toPlainText());
    // The dialog itself is shown, so a false here means that the check box is hidden and not
    // merely its parent.
    EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible());
    // Byte limits: a Hangul syllable counts two.
    const int limits[] = {100, 20, 40, 100, 100, 20, 20, 20, 20, 10, 100, 100};
    // For example, the limit of 40 in box 2 holds 20 Hangul syllables or 40 Latin letters.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(limits[i], field(*d, i)->MaxLength()) << "txtData(" << i << ")";
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(OfficeWindowTest, F2SavesEveryFieldWithTheEditStampsAndCloses)
{
    auto d = open();
    field(*d, Name)->setText(QString());  // an empty trade name is accepted
    type(*d, Uptae, QStringLiteral("건설업"));
    type(*d, Jongmok, QStringLiteral("장비임대"));
    type(*d, Tel3, QStringLiteral("010-1234-5678"));
    type(*d, Fax, QStringLiteral("02-555-9999"));
    d->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->setPlainText(QStringLiteral("비고 '따옴표'"));
    // Leaves the last typed box, so F2 is pressed in one that was not edited.
    enter(*d, Tel2);
    press(*d, Qt::Key_F2);

    EXPECT_EQ(QDialog::Accepted, d->result());
    // Success is reported as a floating text, while the refusals and failures in the other tests
    // are message boxes.
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다.")}), testMessages().floatTexts());
    const OfficeRow saved = *OfficeRepo::byKey(1);
    EXPECT_EQ(QString(), saved.office_name);
    EXPECT_EQ(QStringLiteral("건설업"), saved.office_uptae);
    EXPECT_EQ(QStringLiteral("장비임대"), saved.office_jongmok);
    EXPECT_EQ(QStringLiteral("010-1234-5678"), saved.office_tel3);
    EXPECT_EQ(QStringLiteral("02-555-9999"), saved.office_fax);
    EXPECT_EQ(QStringLiteral("비고 '따옴표'"), saved.office_bigo);
    // This box was not touched, so the save must write its loaded value back rather than empty the
    // column.
    EXPECT_EQ(stored.office_addr1, saved.office_addr1);
    EXPECT_EQ(5, saved.audit.editEmp);
    EXPECT_EQ(19, saved.audit.editDate.size());
    EXPECT_EQ(stored.audit.insEmp, saved.audit.insEmp);
    EXPECT_EQ(stored.audit.insDate, saved.audit.insDate);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("office")));
}

TEST_F(OfficeWindowTest, SavingWithoutAChangeStillStampsTheRow)
{
    // Stamps have a resolution of one second, so a save right after SetUp could write the same
    // time again. An old date makes the new stamp certain to differ. It is set before open(),
    // which loads the record.
    exec(QStringLiteral("UPDATE office SET office_editemp = 1, office_editdate = '2000-01-01 00:00:00' WHERE office_code = 1"));
    auto d = open();
    QTest::mouseClick(d->findChild<chameleonButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_EQ(QDialog::Accepted, d->result());
    const OfficeRow saved = *OfficeRepo::byKey(1);
    EXPECT_EQ(5, saved.audit.editEmp);
    EXPECT_NE(QStringLiteral("2000-01-01 00:00:00"), saved.audit.editDate);
    EXPECT_EQ(stored.office_bigo, saved.office_bigo);
}

TEST_F(OfficeWindowTest, TheBusinessNumberIsCheckedWhenItsBoxIsLeft)
{
    struct Case {
        const char* typed;
        const char* shown;
        bool refused;
    };
    // Dashes may stand in the wrong places, as in 12345-67891, because only the digits count; nine
    // digits are refused like a wrong check digit.
    const Case cases[] = {
        {"1234567891", "123-45-67891", false},  {"12-345-67891", "123-45-67891", false},
        {"12345-67891", "123-45-67891", false}, {"", "", false},
        {"1234567890", "1234567890", true},     {"123456789", "123456789", true},
    };
    // One dialog serves all the cases, so a case may start with the focus still held by the number
    // refused before it.
    auto d = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testMessages().clear();
        // Removes the text left by the previous case, or by the stored record in the first one.
        field(*d, Serial)->setText(QString());
        type(*d, Serial, QString::fromLatin1(c.typed));
        enter(*d, Tel1);
        EXPECT_EQ(QString::fromLatin1(c.shown), field(*d, Serial)->Text());
        EXPECT_EQ(c.refused ? QStringList{kInvalidBizNo} : QStringList(), testMessages().boxTexts());
        // The focus sits in the inner box, so the test asks whether the DUText contains the
        // focused widget, not whether it is that widget.
        EXPECT_EQ(c.refused, field(*d, Serial)->isAncestorOf(QApplication::focusWidget())) << "an invalid number keeps the focus";
    }
}

// F2 in the box with a refused number: the box's message, then the save as a click on 저장 makes it.
TEST_F(OfficeWindowTest, TheSaveKeyGoesOnAfterARefusedBusinessNumber)
{
    auto d = open();
    field(*d, Serial)->setText(QString());
    type(*d, Serial, QStringLiteral("1234567890"));
    press(*d, Qt::Key_F2);
    EXPECT_EQ(QStringList{kInvalidBizNo}, testMessages().boxTexts());
    EXPECT_EQ(QDialog::Accepted, d->result());
    // The refused number is stored as typed, without dashes, since only an accepted one is
    // formatted.
    EXPECT_EQ(QStringLiteral("1234567890"), OfficeRepo::byKey(1)->office_serial);
}

// The number is checked only on leaving its box: a stored number that fails the check does not stop a
// save that never visits the box.
TEST_F(OfficeWindowTest, TheSaveDoesNotCheckTheNumberAgain)
{
    // Written straight to the table, before the dialog loads the record, to get a number that the
    // box would refuse.
    exec(QStringLiteral("UPDATE office SET office_serial = '999' WHERE office_code = 1"));
    auto d = open();
    type(*d, Ceo, QStringLiteral("김"));
    press(*d, Qt::Key_F2);
    EXPECT_EQ(QDialog::Accepted, d->result());
    EXPECT_EQ(QStringLiteral("999"), OfficeRepo::byKey(1)->office_serial);
    EXPECT_TRUE(testMessages().boxTexts().empty());
}

TEST_F(OfficeWindowTest, AMissingBusinessPlaceOpensEmptyAndIsNeverCreated)
{
    // The database holds only business place 1, so key 9 finds no row.
    auto d = open(9);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(QString(), field(*d, i)->Text());
    type(*d, Name, QStringLiteral("새 사업장"));
    press(*d, Qt::Key_F2);
    // The update changes no row, which the dialog reports as a failed save instead of inserting
    // one.
    EXPECT_EQ(QStringList({kFailed}), testMessages().boxTexts());
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open with the typed values";
    EXPECT_EQ(QStringLiteral("새 사업장"), field(*d, Name)->Text());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("office")));
}

TEST_F(OfficeWindowTest, EscClosesWithoutSaving)
{
    auto d = open();
    type(*d, Ceo, QStringLiteral("이"));
    press(*d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    // Rejected is also the result of a dialog that was never closed, so the visibility check
    // before it is needed too.
    EXPECT_EQ(QDialog::Rejected, d->result());
    EXPECT_EQ(stored.office_ceo, OfficeRepo::byKey(1)->office_ceo);
    EXPECT_EQ(stored.audit.editDate, OfficeRepo::byKey(1)->audit.editDate);
}

TEST_F(OfficeWindowTest, TheZipCodeLooksTheAddressUp)
{
    // Each search below matches one of these two rows: 명동 the first by its name, 137070 the second
    // by its code. The file must exist before the first lookup.
    PostDatabaseBuilder()
        .row(QStringLiteral("100011"), QStringLiteral("서울"), QStringLiteral("중구"), QStringLiteral("명동1가"))
        .row(QStringLiteral("137070"), QStringLiteral("서울"), QStringLiteral("서초구"), QStringLiteral("서초동"))
        .write(folder().filePath(QStringLiteral("DBS/dbPost.mdb")));
    RegisterZipCodeWindow();
    auto d = open();

    // Enter with the address still filled starts no lookup and stays in the zip box.
    enter(*d, Zip);
    press(*d, Qt::Key_Return);
    EXPECT_EQ(stored.office_addr1, field(*d, Address)->Text());
    EXPECT_TRUE(field(*d, Zip)->isAncestorOf(QApplication::focusWidget()));

    // Typing in the zip box empties the address; Enter then looks the typed text up.
    field(*d, Zip)->setText(QString());
    type(*d, Zip, QStringLiteral("명동"));
    EXPECT_EQ(QString(), field(*d, Address)->Text());
    press(*d, Qt::Key_Return);
    // The post database holds 100011; the box shows it with a dash after the third digit.
    EXPECT_EQ(QStringLiteral("100-011"), field(*d, Zip)->Text());
    EXPECT_EQ(QStringLiteral("서울 중구 명동1가"), field(*d, Address)->Text());
    // A successful lookup fills the address and goes on to the detail box, the part the user still
    // has to type.
    EXPECT_TRUE(field(*d, Detail)->isAncestorOf(QApplication::focusWidget()));

    // The button beside the zip box does the same with the zip box's text.
    field(*d, Zip)->setText(QStringLiteral("137070"));
    QTest::mouseClick(d->findChild<chameleonButton*>(QStringLiteral("btnCharge")), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("137-070"), field(*d, Zip)->Text());
    EXPECT_EQ(QStringLiteral("서울 서초구 서초동"), field(*d, Address)->Text());

    // Nothing found: the zip box keeps the focus and its text.
    field(*d, Zip)->setText(QStringLiteral("없는동"));
    press(*d, Qt::Key_Return);  // focus is in the detail box: Enter moves on, no lookup
    QCoreApplication::processEvents();  // the Tab that Enter sends arrives before the user goes on
    enter(*d, Zip);
    press(*d, Qt::Key_Return);
    // Exactly one message in the whole test: the Enter pressed in the detail box, with the same
    // text in the zip box, started no search.
    EXPECT_EQ(QStringList({QStringLiteral("해당 주소를 찾을 수 없습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("없는동"), field(*d, Zip)->Text());
    EXPECT_TRUE(field(*d, Zip)->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(OfficeWindowTest, TheMainWindowCommandOpensTheUsersBusinessPlace)
{
    // The registry is shared by the program, so it is emptied and filled again before the main
    // window is built, and emptied once more at the end.
    ChildWindowRegistry::clear();
    RegisterMastersWindows();
    g_sDBFile = dbPath();
    auto main = std::make_unique<frmMain>();
    QAction* command = main->findChild<QAction*>(QStringLiteral("mnuBasic_Office"));
    ASSERT_NE(nullptr, command);
    EXPECT_TRUE(command->isEnabled());

    QString caption;
    QString name;
    QWidget* caller = nullptr;
    // The driver has to be in place before the trigger, because it acts for the user while the
    // command's dialog is open. It copies what it sees into the locals, as the dialog is not
    // available to the checks after the trigger.
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        name = field(d, Name)->Text();
        // The cast is not checked at run time: it relies on the command opening an EditDialog.
        caller = static_cast<EditDialog&>(d).Caller();
        field(d, Ceo)->setText(QStringLiteral("박대표"));
        static_cast<EditDialog&>(d).Save();
    });
    command->trigger();
    EXPECT_EQ(QStringLiteral("사업장 정보 관리 - 『수정』"), caption);
    EXPECT_EQ(stored.office_name, name);
    // The dialog gets the main window as its caller, where open() passes null.
    EXPECT_EQ(main.get(), caller);
    EXPECT_EQ(QStringLiteral("박대표"), OfficeRepo::byKey(1)->office_ceo);
    // Destroyed before the registry is cleared, in the reverse order of the setup.
    main.reset();
    ChildWindowRegistry::clear();
}

}  // namespace
