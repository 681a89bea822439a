// Layout files: private-profile rules, round trips, and missing or damaged files read as defaults.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/ProgramFolder.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "ui/Twips.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Creates the parent folder and replaces an existing file. The file is opened without text mode,
// so the \r\n pairs and odd bytes of the tests arrive unchanged. A failing ASSERT leaves just this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(PrivateProfileTest, KeysAndSectionsIgnoreCaseAndAWriteKeepsTheOtherLines)
{
    TestProgramFolder folder;
    const QString file = folder.filePath("t.ini");
    // FontSize stands in two sections, so a lookup that ignored the section would be caught. The
    // blanks around = and after 12 must not become part of the key or the value.
    writeFile(file, "; note\r\n[General]\r\nFontSize = 12 \r\nRowHeight=20\r\n\r\n[Other]\r\nFontSize=9\r\n");
    EXPECT_EQ("12", PrivateProfile::GetPrivateProfileString("general", "FONTSIZE", "", file));
    EXPECT_EQ("9", PrivateProfile::GetPrivateProfileString("OTHER", "fontsize", "", file));
    EXPECT_EQ("d", PrivateProfile::GetPrivateProfileString("General", "Missing", "d", file));

    ASSERT_TRUE(PrivateProfile::WritePrivateProfileString("GENERAL", "fontsize", "14", file));
    ASSERT_TRUE(PrivateProfile::WritePrivateProfileString("General", "새 키", "한글", file));
    ASSERT_TRUE(PrivateProfile::WritePrivateProfileString("New", "k", "v", file));
    EXPECT_EQ("14", PrivateProfile::GetPrivateProfileString("General", "FontSize", "", file));
    EXPECT_EQ("20", PrivateProfile::GetPrivateProfileString("General", "RowHeight", "", file));
    EXPECT_EQ("한글", PrivateProfile::GetPrivateProfileString("general", "새 키", "", file));
    EXPECT_EQ("9", PrivateProfile::GetPrivateProfileString("Other", "FontSize", "", file));
    EXPECT_EQ("v", PrivateProfile::GetPrivateProfileString("new", "K", "", file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The note and the section header keep their spelling and place. The replaced line takes the
    // key as the write call spelled it, hence fontsize and not FontSize.
    EXPECT_TRUE(f.readAll().startsWith("; note\r\n[General]\r\nfontsize=14\r\n"));
}

TEST(PrivateProfileTest, LeadingNumberAndNumeric)
{
    // leadingNumber takes the number a text starts with and gives 0 when there is none. isNumeric
    // judges the whole text: blanks around it are allowed, trailing letters and empty text are
    // not.
    EXPECT_DOUBLE_EQ(12, PrivateProfile::leadingNumber("12abc"));
    EXPECT_DOUBLE_EQ(0, PrivateProfile::leadingNumber("abc"));
    EXPECT_DOUBLE_EQ(-3.5, PrivateProfile::leadingNumber(" -3.5"));
    EXPECT_TRUE(PrivateProfile::isNumeric(" 12 "));
    EXPECT_FALSE(PrivateProfile::isNumeric("12abc"));
    EXPECT_FALSE(PrivateProfile::isNumeric(""));
}

// A window with one ten-column grid; the window is shown so that its geometry and grid visibility count.
class FormIniTest : public testing::Test {
protected:
    // The object names matter: the form's name becomes the layout file's name, and the grid's name
    // starts its sections, as in spList_General. Column or row -1 addresses the whole grid, and
    // row 0 is the header, which gets its own height of 16.
    FormIniTest()
    {
        form.setObjectName("FrmSite_Admin");
        grid = new SpreadGrid(&form);
        grid->setObjectName("spList");
        grid->setMaxCols(10);
        grid->setMaxRows(5);
        grid->setColWidth(-1, 8);
        grid->setRowHeight(-1, 15);
        grid->setRowHeight(0, 16);
        form.setGeometry(100, 80, 600, 400);
        form.show();
    }
    QString iniPath() const { return folder.filePath("FormIni/FrmSite_Admin.ini"); }
    void writeIni(const QByteArray& content) { writeFile(iniPath(), content); }

    // Declared before the form, so the folder exists before the window is built and is removed
    // after the window is destroyed.
    TestProgramFolder folder;
    QWidget form;
    SpreadGrid* grid;
};

TEST_F(FormIniTest, MissingFileKeepsTheDesignAndCreatesNoFolder)
{
    const QRect before = form.geometry();
    LoadFormIni(form, false, "");
    EXPECT_EQ(before, form.geometry());
    EXPECT_DOUBLE_EQ(8, grid->ColWidth(3));
    EXPECT_FALSE(QDir(folder.filePath("FormIni")).exists());
}

TEST_F(FormIniTest, GridLayoutRoundTrip)
{
    grid->setColWidth(3, 14.5);
    SaveColWidthIni(form, *grid, 3, "", -1);
    SaveSpreadIni_Gn(form, *grid, "FontSize", "12", "");
    SaveSpreadIni_Gn(form, *grid, "RowHeight", "20", "");

    // Puts the design width back, so that the 14.5 found below must come from the file. Font size
    // and row height were written to the file without touching the grid.
    grid->setColWidth(3, 8);
    LoadFormIni(form, false, "");
    EXPECT_DOUBLE_EQ(14.5, grid->ColWidth(3));
    EXPECT_DOUBLE_EQ(8, grid->ColWidth(4));
    EXPECT_DOUBLE_EQ(20, grid->RowHeight(2));
    // The header row is made 2 higher than the data rows: 20 + 2 = 22.
    EXPECT_DOUBLE_EQ(22, grid->RowHeight(0));
    grid->setCol(5);
    grid->setRow(5);
    EXPECT_DOUBLE_EQ(12, grid->FontSize());
    grid->setRow(0);
    EXPECT_DOUBLE_EQ(12, grid->FontSize());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FormIniTest, PositionRoundTripInTwips)
{
    SaveFormPositionIni(form, "");
    const auto value = [this](const char* key) {
        return PrivateProfile::GetPrivateProfileString("FormPosition", key, "", iniPath());
    };
    EXPECT_EQ("0", value("WindowState"));
    EXPECT_EQ(QString::number(Twips::fromPixelsX(600)), value("Width"));
    EXPECT_EQ(QString::number(Twips::fromPixelsY(400)), value("Height"));

    // Another place and size, so that the load has something to restore.
    form.setGeometry(10, 10, 300, 200);
    LoadFormIni(form, false, "");
    EXPECT_EQ(QSize(600, 400), form.size());
    // The position given by the frame comes back where it was stored.
    EXPECT_EQ(Twips::fromPixelsX(form.pos().x()), value("Left").toInt());
}

struct LoadCase {
    const char* name;
    QByteArray ini;
    double col3Width;
    double col10Width;
    double rowHeight;
    double fontSize;
};

TEST_F(FormIniTest, StoredValuesThatDoNotApply)
{
    const double designFont = grid->FontSize();
    // 14.500000001 is cut after nine characters to 14.500000, which is 14.5. Key 12 lies above the
    // ten columns and is dropped, while 10 still applies. A font size of 0 counts as no value. The
    // damaged file is given with its length because it starts with a zero byte, which would end a
    // plain C string.
    const LoadCase cases[] = {
        {"zero, empty and not numbers keep the design",
         "[spList_ColsWidth]\r\n3=abc\r\n[spList_General]\r\nFontSize=0\r\nRowHeight=x\r\n", 8, 8, 15, designFont},
        {"empty values", "[spList_General]\r\nFontSize=\r\nRowHeight=\r\n", 8, 8, 15, designFont},
        {"keys above MaxCols are ignored", "[spList_ColsWidth]\r\n10=20\r\n12=30\r\n", 8, 20, 15, designFont},
        {"values are read as nine characters", "[spList_ColsWidth]\r\n3=14.500000001\r\n", 14.5, 8, 15, designFont},
        {"leading numbers for font and height", "[spList_General]\r\nFontSize=11pt\r\nRowHeight=18px\r\n", 8, 8, 18, 11},
        {"damaged file", QByteArray("\x00\xff[[spList_ColsWidth\r\n3==\r\n=4\r\n", 27), 8, 8, 15, designFont},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading leaves untouched what the file does not set, so values from the previous case
        // would remain without this reset. Column and row -1 make the font size apply to the whole
        // grid.
        grid->setColWidth(-1, 8);
        grid->setRowHeight(-1, 15);
        grid->setCol(-1);
        grid->setRow(-1);
        grid->setFontSize(designFont);
        writeIni(c.ini);
        LoadFormIni(form, false, "");
        EXPECT_DOUBLE_EQ(c.col3Width, grid->ColWidth(3));
        EXPECT_DOUBLE_EQ(c.col10Width, grid->ColWidth(10));
        EXPECT_DOUBLE_EQ(c.rowHeight, grid->RowHeight(1));
        grid->setCol(1);
        grid->setRow(1);
        EXPECT_DOUBLE_EQ(c.fontSize, grid->FontSize());
        EXPECT_TRUE(testMessages().records().empty());
    }
}

TEST_F(FormIniTest, ValuesNoScreenOrGridCanHoldAreIgnoredAsIfAbsent)
{
    const QRect before = form.geometry();
    const double designFont = grid->FontSize();
    struct Case {
        const char* name;
        QByteArray ini;
        double col4Width;  // a sound value beside the broken ones still applies
    };
    // Numbers that are not finite, are negative or are far too large must be skipped silently, one
    // by one. In the column case 3 and 5 to 8 are refused while 4=12 between them still applies,
    // so one broken entry does not stop the rest.
    const Case cases[] = {
        {"a window taller and wider than the screens", "[FormPosition]\r\nHeight=60001200\r\nWidth=1e10\r\n", 8},
        {"a window placed beyond the screens", "[FormPosition]\r\nLeft=999999999\r\nTop=1e300\r\n", 8},
        {"no numbers", "[FormPosition]\r\nLeft=inf\r\nWidth=nan\r\nHeight=-inf\r\nWindowState=nan\r\n", 8},
        {"a window state far out of range", "[FormPosition]\r\nWindowState=1e10\r\n", 8},
        {"a negative size", "[FormPosition]\r\nWidth=-3000\r\nHeight=-1\r\n", 8},
        {"column widths", "[spList_ColsWidth]\r\n3=nan\r\n4=12\r\n5=999999999\r\n6=inf\r\n7=-5\r\n8=1e300\r\n", 12},
        {"font size and row height", "[spList_General]\r\nFontSize=999999999\r\nRowHeight=60001200\r\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setColWidth(-1, 8);
        writeIni(c.ini);
        LoadFormIni(form, false, "");
        EXPECT_EQ(before, form.geometry());
        EXPECT_EQ(Qt::WindowNoState, form.windowState());
        for (int col = 1; col <= 10; ++col)
            EXPECT_DOUBLE_EQ(col == 4 ? c.col4Width : 8, grid->ColWidth(col)) << "column " << col;
        EXPECT_DOUBLE_EQ(15, grid->RowHeight(1));
        EXPECT_DOUBLE_EQ(16, grid->RowHeight(0));
        grid->setCol(1);
        grid->setRow(1);
        EXPECT_DOUBLE_EQ(designFont, grid->FontSize());
        EXPECT_TRUE(testMessages().records().empty());
    }
}

TEST_F(FormIniTest, LeftAndTopOfZeroAreNotApplied)
{
    const QPoint before = form.pos();
    // A Left of 0 and a Top that is not a number both leave the window where it is, yet the Width
    // beside them is applied.
    writeIni("[FormPosition]\r\nLeft=0\r\nTop=abc\r\nWidth=6000\r\n");
    LoadFormIni(form, false, "");
    EXPECT_EQ(before, form.pos());
    EXPECT_EQ(Twips::toPixelsX(6000), form.width());
    // Position only: the size stays.
    writeIni("[FormPosition]\r\nWidth=3000\r\n");
    LoadFormIni(form, true, "");
    EXPECT_EQ(Twips::toPixelsX(6000), form.width());
}

TEST_F(FormIniTest, MaximisedWindowStoresOnlyItsStateAndKeepsTheLastNormalPosition)
{
    SaveFormPositionIni(form, "");
    const QString width = PrivateProfile::GetPrivateProfileString("FormPosition", "Width", "", iniPath());
    // The first save wrote the normal width. Saving while maximised changes WindowState to 2 and
    // must leave that width in the file, so a normal size is still known.
    form.showMaximized();
    SaveFormPositionIni(form, "");
    EXPECT_EQ("2", PrivateProfile::GetPrivateProfileString("FormPosition", "WindowState", "", iniPath()));
    EXPECT_EQ(width, PrivateProfile::GetPrivateProfileString("FormPosition", "Width", "", iniPath()));
}

TEST_F(FormIniTest, HiddenOrMinimisedWindowAndHiddenGridStoreNothing)
{
    form.showMinimized();
    SaveFormPositionIni(form, "");
    form.hide();
    SaveFormPositionIni(form, "");
    // The grid is a child of the hidden form and so is not visible itself, which is enough to keep
    // its column width from being written.
    SaveColWidthIni(form, *grid, 3, "", -1);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(FormIniTest, AnInvalidWindowStateStopsTheLoadingWithTheErrorBox)
{
    // Unlike 1e10, which is ignored, 7 raises error 380. Loading stops there, so the column width
    // that follows in the file must not reach the grid.
    writeIni("[FormPosition]\r\nWindowState=7\r\n[spList_ColsWidth]\r\n3=20\r\n");
    LoadFormIni(form, false, "");
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ("Error 380 (Invalid property value) in procedure LoadFormIni of Module modFormIni\r\n" + iniPath(),
              testMessages().lastBox().text);
    EXPECT_DOUBLE_EQ(8, grid->ColWidth(3));  // the grids were not reached
}

TEST_F(FormIniTest, ColumnWidthDragWritesOneKeyPerColumn)
{
    QObject::connect(grid, &SpreadGrid::ColWidthChanged, grid, [this](int c1, int c2) {
        for (int c = c1; c <= c2; ++c)
            SaveColWidthIni(form, *grid, c, "", -1);
    });
    // Emitted by hand in place of a mouse drag over columns 2 to 4. Keys 1 and 5 must stay absent,
    // which the empty default shows.
    emit grid->ColWidthChanged(2, 4);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(c >= 2 && c <= 4 ? "8" : "",
                  PrivateProfile::GetPrivateProfileString("spList_ColsWidth", QString::number(c), "", iniPath()))
            << c;
}

TEST_F(FormIniTest, DelFormIniRemovesTheFile)
{
    writeIni("[FormPosition]\r\nLeft=100\r\n");
    DelFormIni("FrmSite_Admin");
    EXPECT_FALSE(QFile::exists(iniPath()));
    DelFormIni("FrmSite_Admin");  // a missing file is no failure
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
