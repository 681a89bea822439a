// The report column chooser: the columns it lists, the ticks it reads and stores, and closing after a change.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/UnwritableFolder.h"
#include "core/AppState.h"
#include "grid/FrmSprRPTCol.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "ui/DialogService.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Exercises the dialog that ticks the columns meant for a report and keeps the choice in an ini
// file named after the window. The fixture builds a form with a grid; each test may write an ini
// file, hands form and grid to the dialog through SetParam and reads the list back as text. Tests
// that need the dialog running push a driver first and then execute it, because the call blocks
// until the dialog closes. Stored values are read through the same profile functions and compared
// after the save.
const QString kCloseAnyway = QStringLiteral("수정된 내용이 저장되지 않았습니다. 그래도, 닫으시겠습니까?");

// A report window with a four-column grid whose column 2 (the code) is hidden.
class ReportColumnChooserTest : public testing::Test {
protected:
    ReportColumnChooserTest()
    {
        // Both object names matter: the form's gives the file FormIni/FrmReport_1.ini, the grid's
        // the section spList_RPTCOL.
        form.setObjectName("FrmReport_1");
        // The form is the parent and deletes the grid, so the fixture keeps only a plain pointer.
        grid = new SpreadGrid(&form);
        grid->setObjectName("spList");
        grid->setMaxCols(4);
        grid->setMaxRows(2);
        const char* headers[] = {"품목", "코드", "수량", "비고"};
        for (int c = 1; c <= 4; ++c)
            grid->SetText(c, 0, QString::fromUtf8(headers[c - 1]));
        SetColHidden(*grid, 2, true);
    }

    QString iniFile() const { return folder.filePath("FormIni/FrmReport_1.ini"); }
    void writeIni(const QByteArray& text) const
    {
        QDir().mkpath(folder.filePath("FormIni"));
        QFile f(iniFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString stored(const QString& section, const QString& key) const
    {
        // The default "(none)" tells a missing key from one that is stored empty.
        return PrivateProfile::GetPrivateProfileString(section, key, "(none)", iniFile());
    }
    // The list as "header text|column|ticked".
    static QStringList items(FrmSprRPTCol& chooser)
    {
        QStringList out;
        auto* list = chooser.findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            out << QString("%1|%2|%3")
                       .arg(list->item(i)->text())
                       .arg(list->item(i)->data(Qt::UserRole).toInt())
                       .arg(list->item(i)->checkState() == Qt::Checked ? 1 : 0);
        return out;
    }
    static QListWidgetItem* item(QDialog& d, int row) { return d.findChild<QListWidget*>("List1")->item(row); }
    static void click(QDialog& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }

    TestProgramFolder folder;
    QWidget form;
    SpreadGrid* grid;
};

TEST_F(ReportColumnChooserTest, ListsTheVisibleColumnsTickedFromTheStoredChoice)
{
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no layout file
        QStringList expected;
    };
    // A column without a key counts as ticked. With a key only the first character decides, so
    // "1abc" is ticked while "0" and an empty value are not.
    const Case cases[] = {
        {"no layout file", nullptr, {"품목|1|1", "수량|3|1", "비고|4|1"}},
        {"no section of the grid", "[spList_ColsWidth]\n3=12\n[Other_RPTCOL]\n3=0\n", {"품목|1|1", "수량|3|1", "비고|4|1"}},
        {"one column off", "[spList_RPTCOL]\n3=0\n", {"품목|1|1", "수량|3|0", "비고|4|1"}},
        {"first character counts", "[spList_RPTCOL]\n1=0\n4=1abc\n", {"품목|1|0", "수량|3|1", "비고|4|1"}},
        {"section name in other case", "[SPLIST_rptcol]\n4=0\n", {"품목|1|1", "수량|3|1", "비고|4|0"}},
        {"empty value", "[spList_RPTCOL]\n3=\n", {"품목|1|1", "수량|3|0", "비고|4|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case, so that a case without a layout really has none.
        QFile::remove(iniFile());
        if (c.ini)
            writeIni(c.ini);
        FrmSprRPTCol chooser;
        chooser.SetParam(&form, grid);
        EXPECT_EQ(c.expected, items(chooser));
        EXPECT_FALSE(chooser.changed());  // ticks made before showing are no change
    }
}

TEST_F(ReportColumnChooserTest, SaveStoresTheListedColumnsAndKeepsTheOthers)
{
    struct Case {
        const char* name;
        const char* ini;
        // The hidden column is not listed, so saving must neither add its key nor change an
        // existing one.
        const char* hiddenColumnKey;  // key "2" afterwards
    };
    const Case cases[] = {
        {"folder and file are made", nullptr, "(none)"},
        {"existing file", "[spList_ColsWidth]\n1=9\n[spList_RPTCOL]\n2=0\n3=0\n", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the folder, so the first case shows that saving creates both folder and
        // file.
        QDir(folder.filePath("FormIni")).removeRecursively();
        testMessages().clear();
        if (c.ini)
            writeIni(c.ini);
        FrmSprRPTCol chooser;
        chooser.SetParam(&form, grid);
        // Must be pushed before ExecDialog, which returns only after the save has closed the
        // dialog.
        DialogService::pushDriver([](QDialog& d) {
            item(d, 0)->setCheckState(Qt::Unchecked);
            item(d, 1)->setCheckState(Qt::Checked);
            click(d, "cmdSave");
        });
        EXPECT_EQ(QDialog::Accepted, ExecDialog(chooser));
        EXPECT_EQ(QStringList{"저장을 완료하였습니다."}, testMessages().boxTexts());
        EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
        EXPECT_EQ("0", stored("spList_RPTCOL", "1"));
        EXPECT_EQ(c.hiddenColumnKey, stored("spList_RPTCOL", "2"));
        EXPECT_EQ("1", stored("spList_RPTCOL", "3"));
        // Column 4 was never touched and had no key; saving writes all listed columns, so its
        // default tick is stored as 1.
        EXPECT_EQ("1", stored("spList_RPTCOL", "4"));
        if (c.ini) {
            EXPECT_EQ("9", stored("spList_ColsWidth", "1"));
        }
        EXPECT_FALSE(chooser.changed());
    }
}

TEST_F(ReportColumnChooserTest, ClosingAfterAChangeAsksFirst)
{
    using Change = std::function<void(QDialog&)>;
    struct Case {
        const char* name;
        Change change;
        bool asks;
    };
    // Ticking and unticking again ends where it began but still asks: the dialog notes that
    // something was changed and does not compare with the stored state.
    const Case cases[] = {
        {"no change", [](QDialog&) {}, false},
        {"one tick", [](QDialog& d) { item(d, 2)->setCheckState(Qt::Unchecked); }, true},
        {"tick and untick again",
         [](QDialog& d) {
             item(d, 0)->setCheckState(Qt::Unchecked);
             item(d, 0)->setCheckState(Qt::Checked);
         },
         true},
        {"전체 clicked", [](QDialog& d) { click(d, "chkAll"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        FrmSprRPTCol chooser;
        chooser.SetParam(&form, grid);
        bool stayedOpen = false;
        DialogService::pushDriver([&](QDialog& d) {
            c.change(d);
            if (c.asks) {
                // The first attempt is refused and must leave the dialog open; the answer yes then
                // lets the Escape key close it.
                testMessages().answer(vbNo);
                click(d, "cmdClose");
                stayedOpen = d.isVisible();
                testMessages().answer(vbYes);
            }
            // Closes by key instead of by button, which shows that both ways ask the same
            // question.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_EQ(QDialog::Rejected, ExecDialog(chooser));
        if (c.asks) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ((QStringList{kCloseAnyway, kCloseAnyway}), testMessages().boxTexts());
            const auto box = testMessages().lastBox();
            EXPECT_EQ(MsgButtons::YesNo, box.buttons);
            EXPECT_EQ(MsgIcon::Question, box.icon);
            EXPECT_EQ(vbNo, box.defaultAnswer);
        } else {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty());
        }
        // Closing without saving writes nothing, whatever was changed.
        EXPECT_FALSE(QFile::exists(iniFile()));
    }
}

TEST_F(ReportColumnChooserTest, AllTicksAndUnticksEveryColumn)
{
    // Column 3 starts unticked, so the first click on the box has something to change.
    writeIni("[spList_RPTCOL]\n3=0\n");
    FrmSprRPTCol chooser;
    chooser.SetParam(&form, grid);
    auto* all = chooser.findChild<QCheckBox*>("chkAll");
    all->click();  // ticked
    EXPECT_EQ((QStringList{"품목|1|1", "수량|3|1", "비고|4|1"}), items(chooser));
    all->click();  // unticked
    EXPECT_EQ((QStringList{"품목|1|0", "수량|3|0", "비고|4|0"}), items(chooser));
    EXPECT_TRUE(chooser.changed());
}

TEST_F(ReportColumnChooserTest, SaveThatCannotWriteKeepsTheWindowOpen)
{
    writeIni("[spList_RPTCOL]\n3=0\n");
    FrmSprRPTCol chooser;
    chooser.SetParam(&form, grid);
    bool openAfterSave = false;
    {
        UnwritableFolder readOnly(folder.path(), folder.filePath("FormIni"));
        // A read-only folder does not prevent overwriting a file already in it, so the file itself
        // loses its write permission too.
        QFile::setPermissions(iniFile(), QFile::ReadOwner | QFile::ReadOther);
        DialogService::pushDriver([&](QDialog& d) {
            item(d, 1)->setCheckState(Qt::Checked);
            click(d, "cmdSave");
            openAfterSave = d.isVisible();
            // After the failed save the change is still pending, so closing asks and needs this
            // answer.
            testMessages().answer(vbYes);
            click(d, "cmdClose");
        });
        ExecDialog(chooser);
    }
    EXPECT_TRUE(openAfterSave);
    const QStringList boxes = testMessages().boxTexts();
    ASSERT_EQ(2, boxes.size());
    EXPECT_TRUE(boxes[0].startsWith("Error 75 (Path/File access error) in procedure cmdSave_Click of Form FrmSprRPTCol"))
        << boxes[0].toStdString();
    EXPECT_EQ(kCloseAnyway, boxes[1]);
    // The stored value is the old one, so the failed save left the file's content intact.
    EXPECT_EQ("0", stored("spList_RPTCOL", "3"));
}

TEST_F(ReportColumnChooserTest, ContextMenuCommandFourOpensTheChooserForTheGrid)
{
    QStringList shown;
    // Replaces the popup, which would wait for the user, and returns the number of the command to
    // run; here 4, the entry starting with "04".
    SheetMenu::setPopupHandler([&](QWidget*, const QStringList& menu) {
        shown = menu;
        return 4;
    });
    QString title;
    QStringList listed;
    DialogService::pushDriver([&](QDialog& d) {
        title = d.windowTitle();
        // A cast to a reference throws if a different dialog was opened, so the test cannot pass
        // with the wrong one.
        listed = items(dynamic_cast<FrmSprRPTCol&>(d));
        click(d, "cmdClose");
    });
    ShowSheetMenu(form, *grid, true, "", false, true);
    // The handler refers to the local shown, so it must not stay installed after the test ends.
    SheetMenu::setPopupHandler({});
    EXPECT_TRUE(shown.contains("04【보고서】용 칼럼 설정"));
    EXPECT_EQ("보고서용 컬럼설정", title);
    EXPECT_EQ((QStringList{"품목|1|1", "수량|3|1", "비고|4|1"}), listed);
}

}  // namespace
