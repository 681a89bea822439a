// The header/footer code reader: how a code string is cut into tokens, and how a printed block reads it.
#include <gtest/gtest.h>

#include "grid/print/HeaderFooterCode.h"
#include "grid/print/SpreadPageLayout.h"

namespace {

using HeaderFooterCode::Kind;

// Tokens written compactly: "T:text" (a "$" after the text marks atEnd), "/", "N", "L", "C", "R",
// "FN:name", "FZ:size", "B:x", "I:x", "U:x", "K:x", "S:x", "F:x", "P", "PC", "?:x".
QString describe(const HeaderFooterCode::Token& t)
{
    // The switch has no default, so a compiler that checks enum switches can point out a Kind
    // added later without a description here.
    switch (t.kind) {
    case Kind::Text: return QStringLiteral("T:") + t.text + (t.atEnd ? QStringLiteral("$") : QString());
    case Kind::Slash: return QStringLiteral("/");
    case Kind::NewLine: return QStringLiteral("N");
    case Kind::Left: return QStringLiteral("L");
    case Kind::Center: return QStringLiteral("C");
    case Kind::Right: return QStringLiteral("R");
    case Kind::FontName: return QStringLiteral("FN:") + t.text;
    case Kind::FontSize: return QStringLiteral("FZ:") + t.text;
    case Kind::Bold: return QStringLiteral("B:") + t.arg;
    case Kind::Italic: return QStringLiteral("I:") + t.arg;
    case Kind::Underline: return QStringLiteral("U:") + t.arg;
    case Kind::Strike: return QStringLiteral("K:") + t.arg;
    case Kind::StoreFont: return QStringLiteral("S:") + t.arg;
    case Kind::UseFont: return QStringLiteral("F:") + t.arg;
    case Kind::PageNumber: return QStringLiteral("P");
    case Kind::PageCount: return QStringLiteral("PC");
    case Kind::Unknown: return QStringLiteral("?:") + t.arg;
    }
    return {};
}

// One code string with the tokens and the stop reason expected from it. The strings are UTF-8
// because some hold Korean font names.
struct TokenCase {
    const char* name;
    const char* code;
    const char* tokens;  // described tokens joined by " "
    HeaderFooterCode::Stop stop;
};

// The longest code wins: "/p///pc/n" is cut into /p, //, /pc and /n. "Page:  P" has two spaces,
// one from the text itself and one from joining. A lone slash at the end is dropped, and the "A"
// before it is not marked as trailing. An unclosed quote ends the reading, but the tokens before
// it are kept.
const TokenCase kTokenCases[] = {
    {"empty", "", "", HeaderFooterCode::Stop::None},
    {"positions and lines", "/lA/cB/rC/n", "L T:A C T:B R T:C N", HeaderFooterCode::Stop::None},
    {"trailing text is marked", "/cTitle", "C T:Title$", HeaderFooterCode::Stop::None},
    {"font name and size", "/fn\"굴림체\"/fz\"16\"X/n", "FN:굴림체 FZ:16 T:X N", HeaderFooterCode::Stop::None},
    {"switches take any character", "/fb1/fi0/fu1/fk0/fbx", "B:1 I:0 U:1 K:0 B:x", HeaderFooterCode::Stop::None},
    {"store and use fonts", "/fs3/f3/f0", "S:3 F:3 F:0", HeaderFooterCode::Stop::None},
    {"page number and count", "Page: /p///pc/n", "T:Page:  P / PC N", HeaderFooterCode::Stop::None},
    {"doubled slash inside text", "A//B/n", "T:A / T:B N", HeaderFooterCode::Stop::None},
    {"unknown code skipped", "/xA/n", "?:x T:A N", HeaderFooterCode::Stop::None},
    {"lone slash at the end", "A/", "T:A", HeaderFooterCode::Stop::None},
    {"font name never closed", "/lA/fn\"Gulim", "L T:A", HeaderFooterCode::Stop::FontName},
    {"font size never closed", "/fz\"12", "", HeaderFooterCode::Stop::FontSize},
};

TEST(HeaderFooterCodeTest, CutsCodeStringsIntoTokens)
{
    for (const TokenCase& c : kTokenCases) {
        const HeaderFooterCode::Tokens read = HeaderFooterCode::tokenize(QString::fromUtf8(c.code));
        QStringList got;
        for (const auto& t : read.tokens)
            got << describe(t);
        EXPECT_EQ(QString::fromUtf8(c.tokens), got.join(QLatin1Char(' '))) << c.name;
        EXPECT_EQ(c.stop, read.stop) << c.name;
    }
}

TEST(HeaderFooterCodeTest, QuotedValueMustCloseWithinOneHundredCharacters)
{
    // The closing quote counts towards the hundred: 99 letters and the quote make exactly 100 and
    // pass, while one letter more puts the quote at 101 and stops the reading.
    const QString longName(99, QLatin1Char('x'));
    EXPECT_EQ(HeaderFooterCode::Stop::None,
              HeaderFooterCode::tokenize(QStringLiteral("/fn\"") + longName + QStringLiteral("\"")).stop);
    EXPECT_EQ(HeaderFooterCode::Stop::FontName,
              HeaderFooterCode::tokenize(QStringLiteral("/fn\"") + longName + QStringLiteral("x\"")).stop);
}

TEST(HeaderFooterCodeTest, EscapedCallerTextReadsBackAsTyped)
{
    // Both slashes are traps: left unescaped, the "/p" at the end would turn into a page number
    // and fail the run type check below.
    const QString typed = QStringLiteral("A/B현장 /p");
    const QString code = QStringLiteral("/c") + HeaderFooterCode::escapeText(typed) + QStringLiteral("/n");
    const PrintedBlock block = PrintedBlock::fromCode(code);
    ASSERT_EQ(1u, block.lines.size());
    QString printed;
    // Index 1 is the centre part, with left at 0 and right at 2. The pieces are joined because an
    // escaped slash may split the text into several runs.
    for (const PrintedRun& run : block.lines[0].parts[1]) {
        EXPECT_EQ(PrintedRun::Text, run.type);
        printed += run.text;
    }
    EXPECT_EQ(typed, printed);
}

TEST(HeaderFooterCodeTest, FontDefinitionIsWrittenAsThePrintEntryDoes)
{
    // The store code comes last because it saves the font set up by the codes before it, here into
    // number 1. Underline is written as off in both cases.
    EXPECT_EQ(QStringLiteral("/fn\"굴림체\"/fz\"16\"/fb1/fu0/fs1"),
              HeaderFooterCode::fontDefinition(1, QStringLiteral("굴림체"), 16, true));
    EXPECT_EQ(QStringLiteral("/fn\"굴림체\"/fz\"9\"/fb0/fu0/fs5"),
              HeaderFooterCode::fontDefinition(5, QStringLiteral("굴림체"), 9, false));
}

// How a printed block reads lines, parts and fonts.
TEST(HeaderFooterCodeTest, PrintedBlockKeepsLinesPartsAndFonts)
{
    // Font 1 is stored as 16 bold. Only size and bold are then changed before font 2 is stored, so
    // it keeps the font name. /f1 and /f2 call them back for the title and the third line, and the
    // doubled /n makes the empty line between them.
    const PrintedBlock block = PrintedBlock::fromCode(
        QStringLiteral("/fn\"굴림체\"/fz\"16\"/fb1/fs1/fz\"9\"/fb0/fs2/f1/cTitle/n/n/f2/lLeft/rPage /p of /pc/n"));
    ASSERT_EQ(3u, block.lines.size());
    const PrintedLine& title = block.lines[0];
    ASSERT_EQ(1u, title.parts[1].size());
    EXPECT_EQ(QStringLiteral("Title"), title.parts[1][0].text);
    EXPECT_EQ(16.0, title.parts[1][0].font.size);
    EXPECT_TRUE(title.parts[1][0].font.bold);
    EXPECT_TRUE(block.lines[1].parts[0].empty() && block.lines[1].parts[1].empty());
    // An empty line is as high as the font it starts in.
    EXPECT_GT(block.lines[1].height, 0.0);
    const PrintedLine& third = block.lines[2];
    ASSERT_EQ(1u, third.parts[0].size());
    EXPECT_EQ(9.0, third.parts[0][0].font.size);
    EXPECT_FALSE(third.parts[0][0].font.bold);
    // The four runs are "Page ", the number, " of " and the count; the numbers stay separate runs
    // so that they can be filled in for each page.
    ASSERT_EQ(4u, third.parts[2].size());
    EXPECT_EQ(PrintedRun::PageNumber, third.parts[2][1].type);
    EXPECT_EQ(PrintedRun::PageCount, third.parts[2][3].type);
    EXPECT_GT(title.height, third.height);
    EXPECT_DOUBLE_EQ(title.height + block.lines[1].height + third.height, block.height);
}

// A size code out of range is passed over: before the bound, "/fz"1e9"" made a header line about
// -3,276.8 points high, which pushed the rows off the page.
TEST(HeaderFooterCodeTest, FontSizeOutOfRangeKeepsTheSize)
{
    // 409 is the largest size accepted here and 410 is already refused; fractions such as 0.5
    // pass. Refused values, among them infinity, not-a-number, zero and negatives, print at 16,
    // the size set just before.
    const struct {
        const char* size;
        double printed;
    } cases[] = {
        {"12", 12}, {"409", 409}, {"0.5", 0.5}, {"410", 16}, {"1e9", 16}, {"inf", 16}, {"nan", 16}, {"0", 16}, {"-8", 16},
    };
    // The same line without the second size code, as the height a refused code must leave
    // unchanged.
    const double normal = PrintedBlock::fromCode(QStringLiteral("/fz\"16\"/lX/n")).height;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Size 16 is set first, so a refused second code has a known size to fall back on. For
        // "410" the string is /fz"16"/fz"410"/lX/n, and X prints at 16.
        const PrintedBlock block =
            PrintedBlock::fromCode(QStringLiteral("/fz\"16\"/fz\"%1\"/lX/n").arg(QLatin1String(c.size)));
        ASSERT_EQ(1u, block.lines.size());
        ASSERT_EQ(1u, block.lines[0].parts[0].size());
        EXPECT_EQ(c.printed, block.lines[0].parts[0][0].font.size);
        EXPECT_GT(block.height, 0.0);
        // Checking the run's font is not enough: a refused size could still have gone into the
        // line height, so the whole block is compared with the plain one.
        if (c.printed == 16) {
            EXPECT_DOUBLE_EQ(normal, block.height);
        }
    }
}

}  // namespace
