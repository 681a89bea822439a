// The header and footer editor: loading code strings into cells, saving them back, page-number cells,
// fonts, and the header/footer switch.
#include <QFontDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "grid/print/FrmSPPrint_HeaderFooter.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "support/TextShownWhole.h"
#include "grid/print/modSpreadPrint.h"
#include "support/ScriptedMessageService.h"
#include "ui/DialogService.h"

namespace {

using Editor = FrmSPPrint_HeaderFooter;

const QString kQ = QStringLiteral("\"");

// The strings under test live in the print properties of the fixture's grid. A test sets
// PrintHeader or PrintFooter through props(), opens an Editor that loads the string into its
// cells, and reads the property back after a button click.
class HeaderFooterEditorTest : public testing::Test, public GridPrintFixture {
protected:
    HeaderFooterEditorTest()
    {
        fill(grid, 3, 2);
        // The editor's constructor takes no grid, so this global has to point at the fixture's
        // grid before a test creates an editor.
        g_objPrintSheet = &grid;
    }
    SpreadPrintProps& props() { return SpreadPrintProps::of(grid); }
    static void click(QWidget& w, const char* name) { w.findChild<QPushButton*>(QLatin1String(name))->click(); }
    // Spells out what saving writes for one cell: font name, size, four switches, position code,
    // text. With size 16, bold and "/c" the part after the name is /fz"16"/fb1/fi0/fu0/fk0/c plus
    // the text. Italic, underline and strike are fixed at 0, and the text goes in as given, so a
    // caller has to double its slashes.
    static QString fragment(const QString& name, int size, bool bold, const char* position, const QString& text)
    {
        return QStringLiteral("/fn") + kQ + name + kQ + QStringLiteral("/fz") + kQ + QString::number(size) + kQ
               + (bold ? QStringLiteral("/fb1") : QStringLiteral("/fb0")) + QStringLiteral("/fi0/fu0/fk0")
               + QLatin1String(position) + text;
    }
    // Chooses a font for the cell left of the "..." button in column buttonColumn of row.
    static void chooseFont(Editor& editor, int buttonColumn, int row, const QFont& font)
    {
        // The driver is queued first because chooseFont opens the dialog and the driver then acts
        // on it. The cast holds as long as the next dialog opened is the font dialog.
        DialogService::pushDriver([font](QDialog& d) {
            static_cast<QFontDialog&>(d).setCurrentFont(font);
            d.accept();
        });
        editor.chooseFont(buttonColumn, row);
    }
    static void selectCell(Editor& editor, int column, int row)
    {
        // The editor counts columns and rows from 1, column first, while QTableWidget counts from
        // 0, row first: cell (3, 2) becomes setCurrentCell(1, 2).
        editor.findChild<QTableWidget*>(QStringLiteral("fpSpread1"))->setCurrentCell(row - 1, column - 1);
    }

    SpreadGrid grid;
};

TEST_F(HeaderFooterEditorTest, BuiltHeaderLoadsIntoItsCellsAndSavesWithWholeFonts)
{
    props().PrintHeader = SpreadPrint::buildHeader(QStringLiteral("현장 목록"), QStringLiteral("홍길동"), QString(), 16);
    Editor editor;
    EXPECT_EQ(QStringLiteral("현장 목록"), editor.cellText(3, 1));
    EXPECT_EQ(QStringLiteral("굴림체"), editor.cellFont(3, 1).name);
    EXPECT_EQ(16.0, editor.cellFont(3, 1).size);
    EXPECT_TRUE(editor.cellFont(3, 1).bold);
    EXPECT_EQ(QStringLiteral("홍길동"), editor.cellText(1, 3));
    EXPECT_EQ(10.0, editor.cellFont(1, 3).size);
    EXPECT_TRUE(editor.cellFont(1, 3).bold);
    // Columns 1, 3 and 5 hold the left, centre and right text. Apart from the two cells filled
    // above, each must load as empty, which shows that no text slips into a neighbouring cell or
    // line.
    for (int r = 1; r <= Editor::kLines; ++r)
        for (int c : {1, 3, 5})
            if (!((r == 1 && c == 3) || (r == 3 && c == 1))) {
                EXPECT_EQ(QString(), editor.cellText(c, r)) << c << "," << r;
            }
    click(editor, "Command1");  // OK
    EXPECT_EQ(fragment(QStringLiteral("굴림체"), 16, true, "/c", QStringLiteral("현장 목록")) + QStringLiteral("/n/n")
                  + fragment(QStringLiteral("굴림체"), 10, true, "/l", QStringLiteral("홍길동")) + QStringLiteral("/n"),
              props().PrintHeader);
}

TEST_F(HeaderFooterEditorTest, SavedStringHasALineForEveryLineUpToTheLastFilled)
{
    struct Case {
        const char* name;
        int column, row;
        const char* text;
        QString expected;
    };
    // The font a cell has when neither the string nor the user gave it one: this name, size 8, not
    // bold.
    const QString plain = QStringLiteral("MS Sans Serif");
    const Case cases[] = {
        {"nothing typed", 0, 0, "", QString()},
        {"line 5 only", 5, 5, "오른쪽",
         QStringLiteral("/n/n/n/n") + fragment(plain, 8, false, "/r", QStringLiteral("오른쪽")) + QStringLiteral("/n")},
        {"typed slash is doubled", 1, 1, "A/B", fragment(plain, 8, false, "/l", QStringLiteral("A//B")) + QStringLiteral("/n")},
    };
    for (const Case& c : cases) {
        // Each case saves into the same grid, so without clearing the next editor would load the
        // text of the case before.
        props().PrintHeader.clear();
        Editor editor;
        // Row 0 marks the case that types nothing, as the editor's rows start at 1.
        if (c.row > 0)
            editor.setCellText(c.column, c.row, QString::fromUtf8(c.text));
        click(editor, "Command1");
        EXPECT_EQ(c.expected, props().PrintHeader) << c.name;
    }
}

TEST_F(HeaderFooterEditorTest, SavedTextWithASlashLoadsBackAsTyped)
{
    // The reverse of the doubling on save: "//" inside a text is one literal slash and does not
    // start a code, so B stays in the same cell.
    props().PrintHeader = QStringLiteral("/lA//B/n");
    Editor editor;
    EXPECT_EQ(QStringLiteral("A/B"), editor.cellText(1, 1));
}

TEST_F(HeaderFooterEditorTest, CodesSetTheLoadingFont)
{
    struct Case {
        const char* name;
        const char* code;
        Editor::CellFont font;
    };
    // Stored fonts: /fs3 keeps B, 20, bold under number 3, the codes after it switch to C, 9, not
    // bold, and /f3 brings the first set back. With number 0 the recall has no effect, so name C
    // stays, with size 20 because no later /fz changed it. "1e9" does parse as a number and is
    // refused for its range, unlike "big".
    const Case cases[] = {
        {"bold off", "/fn\"A\"/fz\"12\"/fb0/lX/n", {"A", 12, false, false, false, false}},
        {"any other switch character is on", "/fn\"A\"/fz\"12\"/fbX/fiY/fu1/fk7/lX/n", {"A", 12, true, true, true, true}},
        {"stored font comes back", "/fn\"B\"/fz\"20\"/fb1/fs3/fn\"C\"/fz\"9\"/fb0/f3/lX/n", {"B", 20, true, false, false, false}},
        {"font 0 is never taken", "/fn\"B\"/fz\"20\"/fs0/fn\"C\"/f0/lX/n", {"C", 20, false, false, false, false}},
        {"a size that is no number keeps the size", "/fn\"A\"/fz\"14\"/fz\"big\"/lX/n", {"A", 14, false, false, false, false}},
        {"a size beyond the largest keeps the size", "/fn\"A\"/fz\"14\"/fz\"1e9\"/lX/n", {"A", 14, false, false, false, false}},
        {"a size of 0 or below keeps the size", "/fn\"A\"/fz\"14\"/fz\"-3\"/fz\"0\"/lX/n", {"A", 14, false, false, false, false}},
        {"unknown code skipped", "/fn\"A\"/fz\"11\"/q/lX/n", {"A", 11, false, false, false, false}},
    };
    for (const Case& c : cases) {
        props().PrintHeader = QString::fromUtf8(c.code);
        Editor editor;
        // Only the text X follows the codes, so cell (1, 1) carries the font in force when loading
        // reached it.
        const Editor::CellFont f = editor.cellFont(1, 1);
        EXPECT_EQ(c.font.name, f.name) << c.name;
        EXPECT_EQ(c.font.size, f.size) << c.name;
        EXPECT_EQ(c.font.bold, f.bold) << c.name;
        EXPECT_EQ(c.font.italic, f.italic) << c.name;
        EXPECT_EQ(c.font.underline, f.underline) << c.name;
        EXPECT_EQ(c.font.strike, f.strike) << c.name;
        // The text must arrive too: a refused size or an unknown code such as /q is passed over
        // and loading goes on behind it.
        EXPECT_EQ(QStringLiteral("X"), editor.cellText(1, 1)) << c.name;
    }
}

TEST_F(HeaderFooterEditorTest, LoadingStopsAtAFontNameWithoutItsClosingQuote)
{
    // No quote follows Gulim, so the end of the name cannot be found. What was loaded before that
    // point stays, the rest is given up, and the user gets a message while the editor is being
    // constructed.
    props().PrintHeader = QStringLiteral("/lFIRST/n/fn\"Gulim/lSECOND/n");
    Editor editor;
    EXPECT_EQ(QStringLiteral("FIRST"), editor.cellText(1, 1));
    EXPECT_EQ(QString(), editor.cellText(1, 2));
    const ScriptedMessageService::Record box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("Error parsing FONT NAME"), box.text);
    EXPECT_EQ(QStringLiteral("GetHeaderDetail"), box.title);
}

TEST_F(HeaderFooterEditorTest, LongTextRunOrTextAtTheEndStopsLoadingSilently)
{
    struct Case {
        const char* name;
        QString code;
        QString line2;
    };
    const Case cases[] = {
        {"run of 100", QStringLiteral("/lA/n/l") + QString(100, QLatin1Char('x')) + QStringLiteral("/n"), QString()},
        {"run of 99", QStringLiteral("/lA/n/l") + QString(99, QLatin1Char('x')) + QStringLiteral("/n"),
         QString(99, QLatin1Char('x'))},
        {"text with no code after it", QStringLiteral("/lA/n/lB"), QString()},
    };
    for (const Case& c : cases) {
        props().PrintHeader = c.code;
        Editor editor;
        EXPECT_EQ(QStringLiteral("A"), editor.cellText(1, 1)) << c.name;
        EXPECT_EQ(c.line2, editor.cellText(1, 2)) << c.name;
    }
    // Checked after the loop, so it covers the three cases together: unlike the unclosed font
    // name, these stops show no message.
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(HeaderFooterEditorTest, RightClickSwitchesTheActiveCellToAndFromThePageNumber)
{
    Editor editor;
    // rightClickActiveCell takes no position and works on the table's current cell, so the
    // selection has to come first.
    selectCell(editor, 3, 2);
    editor.rightClickActiveCell();
    EXPECT_TRUE(editor.isPageNumberCell(3, 2));
    EXPECT_EQ(QStringLiteral("<Page Number>"), editor.cellText(3, 2));
    click(editor, "Command1");
    // Only the end is compared, because the font codes of the cell stand before the position code.
    EXPECT_TRUE(props().PrintHeader.endsWith(QStringLiteral("/c/p/n")));

    // A second editor loads the saved string, which shows that /p turns the cell back into a
    // page-number cell and does not merely put the words into it.
    Editor again;
    ASSERT_TRUE(again.isPageNumberCell(3, 2));
    selectCell(again, 3, 2);
    // On a cell that already holds the page number the same click takes it away and leaves the
    // cell empty.
    again.rightClickActiveCell();
    EXPECT_FALSE(again.isPageNumberCell(3, 2));
    EXPECT_EQ(QString(), again.cellText(3, 2));

    selectCell(again, 4, 2);  // a "..." column: nothing happens
    again.rightClickActiveCell();
    EXPECT_FALSE(again.isPageNumberCell(3, 2));
    // Neither the empty cell nor the page-number cell brought up the question; it is kept for
    // cells with typed text.
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(HeaderFooterEditorTest, RightClickOnTextAsksBeforeReplacingIt)
{
    Editor editor;
    editor.setCellText(1, 1, QStringLiteral("메모"));
    selectCell(editor, 1, 1);
    // The answer is scripted before the click, since the question is asked and answered inside
    // rightClickActiveCell.
    testMessages().answer(vbNo);
    editor.rightClickActiveCell();
    EXPECT_EQ(QStringLiteral("메모"), editor.cellText(1, 1));
    const ScriptedMessageService::Record box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("Inserting page numbering in this cell will overwrite your exiting text.  Do you want to "
                             "replace the existing text with page numbers?"),
              box.text);
    EXPECT_EQ(QStringLiteral("Replace Existing Text"), box.title);
    EXPECT_EQ(MsgIcon::Question, box.icon);
    EXPECT_EQ(MsgButtons::YesNo, box.buttons);
    // The No above left the text in place, so the second click asks again and needs an answer of
    // its own.
    testMessages().answer(vbYes);
    editor.rightClickActiveCell();
    EXPECT_TRUE(editor.isPageNumberCell(1, 1));
}

TEST_F(HeaderFooterEditorTest, FontDialogGivesTheCellItsFont)
{
    Editor editor;
    editor.setCellText(5, 1, QStringLiteral("R"));
    QFont f(QStringLiteral("NanumGothic"));
    f.setPointSize(12);
    f.setBold(true);
    f.setUnderline(true);
    f.setStrikeOut(true);
    // Button column 6 belongs to the text cell in column 5, so the font is read back from column
    // 5.
    chooseFont(editor, 6, 1, f);
    const Editor::CellFont cf = editor.cellFont(5, 1);
    EXPECT_EQ(QStringLiteral("NanumGothic"), cf.name);
    EXPECT_EQ(12.0, cf.size);
    EXPECT_TRUE(cf.bold);
    EXPECT_TRUE(cf.underline);
    EXPECT_TRUE(cf.strike);
    // GetCellData gives the codes of one cell without the "/n", which belongs to the line. Italic
    // was not chosen and is still written, as /fi0.
    EXPECT_EQ(QStringLiteral("/fn\"NanumGothic\"/fz\"12\"/fb1/fi0/fu1/fk1/rR"), editor.GetCellData(5, 1));
    // Cancelling the dialog leaves the font.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    editor.chooseFont(6, 1);
    EXPECT_EQ(12.0, editor.cellFont(5, 1).size);
}

TEST_F(HeaderFooterEditorTest, FontSizesAreWrittenAsWholeNumbersRoundedToEven)
{
    Editor editor;
    editor.setCellText(1, 1, QStringLiteral("L"));
    // A half goes to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12, where plain rounding
    // up would write 11 for the first. 9.25 is no half and goes to the nearest number, 9.
    for (const auto& [chosen, written] : {std::pair{10.5, "10"}, std::pair{11.5, "12"}, std::pair{9.25, "9"}}) {
        QFont f(QStringLiteral("NanumMyeongjo"));
        f.setPointSizeF(chosen);
        f.setItalic(true);
        // takeFont sets the font without the dialog and is given the text column itself, not the
        // button column beside it.
        editor.takeFont(1, 1, f);
        EXPECT_EQ(QStringLiteral("/fn\"NanumMyeongjo\"/fz\"%1\"/fb0/fi1/fu0/fk0/lL").arg(QLatin1String(written)),
                  editor.GetCellData(1, 1))
            << chosen;
    }
}

TEST_F(HeaderFooterEditorTest, ChangingApplyToLoadsTheOtherStringAndLosesUnsavedEdits)
{
    props().PrintHeader = QStringLiteral("/lHEAD/n");
    props().PrintFooter = QStringLiteral("/rFOOT/n");
    Editor editor;
    editor.setCellText(1, 2, QStringLiteral("unsaved"));
    QRadioButton* footer = editor.findChild<QRadioButton*>(QStringLiteral("Option3_1"));
    footer->click();
    EXPECT_EQ(QStringLiteral("FOOT"), editor.cellText(5, 1));
    EXPECT_EQ(QString(), editor.cellText(1, 1));
    EXPECT_EQ(QStringLiteral("Save Footer Text"), editor.findChild<QPushButton*>(QStringLiteral("Command3"))->text());
    EXPECT_TRUE(footer->font().bold());
    editor.findChild<QRadioButton*>(QStringLiteral("Option3_0"))->click();
    EXPECT_EQ(QStringLiteral("HEAD"), editor.cellText(1, 1));
    EXPECT_EQ(QString(), editor.cellText(1, 2));
    // Switching there and back reads the strings and does not save the cells, so the property
    // still has its first value.
    EXPECT_EQ(QStringLiteral("/lHEAD/n"), props().PrintHeader);
}

TEST_F(HeaderFooterEditorTest, ResetClearsOnlyTheChosenString)
{
    props().PrintHeader = QStringLiteral("/lHEAD/n");
    props().PrintFooter = QStringLiteral("/rFOOT/n");
    Editor editor;
    // Reset works on the string chosen by the radio buttons, so the footer is selected before the
    // button is pressed.
    editor.findChild<QRadioButton*>(QStringLiteral("Option3_1"))->click();
    testMessages().answer(vbYes);
    click(editor, "Command4");
    EXPECT_EQ(QStringLiteral("Are you sure you want to clear the text and formatting for the selected header?"),
              testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("Clear Text"), testMessages().lastBox().title);
    // The property is emptied as soon as the question is answered with Yes, without a click on OK.
    EXPECT_EQ(QString(), props().PrintFooter);
    EXPECT_EQ(QStringLiteral("/lHEAD/n"), props().PrintHeader);
    EXPECT_EQ(QString(), editor.cellText(5, 1));
}

TEST_F(HeaderFooterEditorTest, SaveButtonSetsTheStringAndCancelKeepsIt)
{
    Editor editor;
    QPushButton* save = editor.findChild<QPushButton*>(QStringLiteral("Command3"));
    EXPECT_FALSE(save->isEnabled());
    auto* sheet = editor.findChild<QTableWidget*>(QStringLiteral("fpSpread1"));
    editor.show();
    sheet->editItem(sheet->item(0, 2));
    EXPECT_TRUE(save->isEnabled());
    editor.setCellText(3, 1, QStringLiteral("SAVED"));
    save->click();
    EXPECT_FALSE(save->isEnabled());
    // Typed after the save, so only Cancel decides what becomes of it. Cancel drops this text but
    // does not take back what the save button already wrote.
    editor.setCellText(3, 1, QStringLiteral("NOT SAVED"));
    click(editor, "Command2");  // Cancel
    EXPECT_EQ(QDialog::Rejected, editor.result());
    EXPECT_TRUE(props().PrintHeader.endsWith(QStringLiteral("/cSAVED/n")));
}

TEST_F(HeaderFooterEditorTest, EditedFooterPrints)
{
    props().PrintFooter.clear();
    Editor editor;
    // The switch comes before the typing because it reloads the cells and would throw away text
    // entered earlier.
    editor.findChild<QRadioButton*>(QStringLiteral("Option3_1"))->click();
    editor.setCellText(5, 1, QStringLiteral("바닥글"));
    selectCell(editor, 1, 1);
    editor.rightClickActiveCell();
    click(editor, "Command1");
    // Prints from the grid's properties, so OK must have stored the footer before this call.
    ASSERT_TRUE(SpreadPrintJob::StartPrint(grid, SpreadPrint::printer()));
    const QString text = printed().pageText(1);
    // The page number on the left, the text on the right of the footer line.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*1\\s+바닥글")))) << text.toStdString();
}

}  // namespace

// The editor's note over its buttons shows its lines whole.
TEST_F(HeaderFooterEditorTest, TheNoteShowsItsLinesWhole)
{
    Editor editor;
    editor.show();
    // Lets the shown window finish its layout, as the check measures the texts at their final
    // sizes.
    QCoreApplication::processEvents();
    TextShownWhole::expectWrappedTextsShownWhole(editor, QStringLiteral("FrmSPPrint_HeaderFooter"));
}
