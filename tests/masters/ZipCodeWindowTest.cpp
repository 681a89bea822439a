// The zip-code search window behind the zip-code lookup: search by town name and by code, the choice
// in the list, the window's keys and messages, and a missing zip-code file.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/PostRepo.h"
#include "masters/windows/frmZipcode.h"
#include "ui/DialogService.h"
#include "support/StampedKeys.h"
#include "ui/ZipCodeLookup.h"
#include "ui/ZipCodeWindow.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/builders/PostDatabaseBuilder.h"

namespace {

const QString kNotFound = QStringLiteral("해당 주소를 찾을 수 없습니다.");

class ZipCodeWindowTest : public testing::Test {
protected:
    void SetUp() override { RegisterZipCodeWindow(); }
    void TearDown() override { ZipCodeWindowFactory::set({}); }

    QString dbFile() const { return folder.filePath(QStringLiteral("DBS/dbPost.mdb")); }
    // Rows stored out of code order; one code kept with its dash, one of five digits.
    void writeRows()
    {
        PostDatabaseBuilder()
            .row(QStringLiteral("135081"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼1동"))
            .row(QStringLiteral("135080"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼동"),
                 QStringLiteral("1~100"))
            .row(QStringLiteral("100011"), QStringLiteral("서울"), QStringLiteral("중구"), QStringLiteral("명동1가"))
            .row(QStringLiteral("137-070"), QStringLiteral("서울"), QStringLiteral("서초구"), QStringLiteral("서초동"))
            .row(QStringLiteral("12345"), QStringLiteral("서울"), QStringLiteral("종로구"), QStringLiteral("청운동"))
            .write(dbFile());
    }
    // Runs the lookup with a driver for the window, should it be shown.
    bool lookup(const QString& keyword, std::function<void(frmZipcode&)> driver = {})
    {
        if (driver)
            DialogService::pushDriver([driver](QDialog& d) { driver(static_cast<frmZipcode&>(d)); });
        return FindZipCode(keyword, zip, address);
    }

    TestProgramFolder folder;
    QString zip;
    QString address;
};

SpreadGrid* listOf(frmZipcode& w)
{
    return w.findChild<SpreadGrid*>(QStringLiteral("spList"));
}
QLineEdit* inputOf(frmZipcode& w)
{
    return w.findChild<QLineEdit*>(QStringLiteral("txtInput"));
}
QStringList codesIn(SpreadGrid* grid)
{
    QStringList codes;
    for (int r = 1; r <= grid->MaxRows(); ++r)
        codes.append(SpreadGetText(grid, 1, r));
    return codes;
}

TEST_F(ZipCodeWindowTest, OneMatchIsTakenAtOnceByCodeOrByTownName)
{
    writeRows();
    struct Case {
        const char* keyword;
        bool found;
        const char* zip;
        const char* address;
    } cases[] = {
        {"135080", true, "135-080", "서울 강남구 역삼동"},
        // Typed with its dash, the code still finds the one stored without (and the other way round).
        {"135-080", true, "135-080", "서울 강남구 역삼동"},
        {"137070", true, "137-070", "서울 서초구 서초동"},
        // A code of another length than six comes back unchanged.
        {"12345", true, "12345", "서울 종로구 청운동"},
        {"명동", true, "100-011", "서울 중구 명동1가"},
        // A code search finds whole codes only, never codes that begin with the digits.
        {"135", false, "", ""},
        {"없는동", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        testMessages().clear();
        zip = address = QString();
        EXPECT_EQ(c.found, lookup(QString::fromUtf8(c.keyword)));
        EXPECT_EQ(QString::fromUtf8(c.zip), zip);
        EXPECT_EQ(QString::fromUtf8(c.address), address);
        EXPECT_EQ(c.found ? QStringList() : QStringList{kNotFound}, testMessages().boxTexts());
    }
}

TEST_F(ZipCodeWindowTest, SeveralMatchesAreListedByCodeAndEnterTakesTheActiveRow)
{
    writeRows();
    QStringList listed;
    bool listHadFocus = false;
    EXPECT_TRUE(lookup(QStringLiteral("역삼"), [&](frmZipcode& w) {
        SpreadGrid* grid = listOf(w);
        listed = codesIn(grid);
        listHadFocus = w.focusWidget() == grid;
        grid->SetActiveCell(1, 2);
        QTest::keyClick(grid, Qt::Key_Return);
    }));
    EXPECT_EQ((QStringList{QStringLiteral("135-080"), QStringLiteral("135-081")}), listed);
    EXPECT_TRUE(listHadFocus);
    EXPECT_EQ(QStringLiteral("135-081"), zip);
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼1동"), address);
    EXPECT_TRUE(testMessages().records().empty());
}

// The list opens over the address the clerk is typing: an Enter typed before it showed, or typed on right
// after it showed, takes no row; one pressed after a pause takes the active one.
TEST_F(ZipCodeWindowTest, TheListTakesOnlyKeysPressedAfterTheClerkPaused)
{
    writeRows();
    StampedKeys::expectOnlyKeysPressedAfterItShowedAct([&] { EXPECT_TRUE(lookup(QStringLiteral("역삼"))); }, Qt::Key_Return,
                                                       QStringLiteral("\r"));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
}

TEST_F(ZipCodeWindowTest, DoubleClickOnARowChoosesIt)
{
    writeRows();
    EXPECT_TRUE(lookup(QStringLiteral("역삼"), [](frmZipcode& w) {
        SpreadGrid* grid = listOf(w);
        const QRect cell = grid->visualRect(grid->model()->index(0, 3));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), address);
}

TEST_F(ZipCodeWindowTest, EmptyKeywordOpensAnEmptyListAndClosingFailsQuietly)
{
    writeRows();
    int rows = -1;
    bool inputHadFocus = false;
    EXPECT_FALSE(lookup(QString(), [&](frmZipcode& w) {
        rows = listOf(w)->MaxRows();
        inputHadFocus = w.focusWidget() == inputOf(w);
        w.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    }));
    EXPECT_EQ(0, rows);
    EXPECT_TRUE(inputHadFocus);
    EXPECT_TRUE(zip.isEmpty());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(ZipCodeWindowTest, TheWindowsKeysAndItsMessages)
{
    writeRows();
    QStringList boxes;
    EXPECT_FALSE(lookup(QString(), [&](frmZipcode& w) {
        QLineEdit* input = inputOf(w);
        SpreadGrid* grid = listOf(w);
        // Enter in the empty search box asks for a word; 선택 on the empty list asks for a row.
        QTest::keyClick(input, Qt::Key_Return);
        w.findChild<QPushButton*>(QStringLiteral("btnSel"))->click();
        EXPECT_TRUE(w.isVisible());
        // A word that finds nothing says so and keeps the focus in the search box.
        input->setText(QStringLiteral("없는동"));
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_EQ(input, w.focusWidget());
        // F5 searches and gives the list the focus; F3 goes back to the search box.
        input->setText(QStringLiteral("서초"));
        QTest::keyClick(input, Qt::Key_F5);
        EXPECT_EQ((QStringList{QStringLiteral("137-070")}), codesIn(grid));
        EXPECT_EQ(grid, w.focusWidget());
        QTest::keyClick(grid, Qt::Key_F3);
        EXPECT_EQ(input, w.focusWidget());
        boxes = testMessages().boxTexts();
        // Esc closes without a choice.
        QTest::keyClick(input, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }));
    EXPECT_EQ((QStringList{QStringLiteral("검색어를 입력하세요."), QStringLiteral("리스트에서 선택하세요."),
                           QStringLiteral("'없는동' 를 찾을 수 없습니다.")}),
              boxes);
    EXPECT_TRUE(zip.isEmpty());
}

TEST_F(ZipCodeWindowTest, TheOnlyRowWithoutACodeIsRefused)
{
    PostDatabaseBuilder().row(QString(), QStringLiteral("서울"), QStringLiteral("중구"), QStringLiteral("빈동")).write(dbFile());
    EXPECT_FALSE(lookup(QStringLiteral("빈동")));
    EXPECT_EQ((QStringList{QStringLiteral("데이터에 문제가 있어 우편번호를 찾을 수 없습니다."), kNotFound}),
              testMessages().boxTexts());
}

// Without the zip-code file each lookup says once, in plain words, that the file is missing, and
// finds nothing; no box of the database layer with a statement shows. Once the file is there, the next
// lookup finds it.
TEST_F(ZipCodeWindowTest, MissingFileIsSaidOncePerLookupAndTheFileIsTakenOnceItIsThere)
{
    const QString missing = QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + QDir::toNativeSeparators(dbFile());
    EXPECT_FALSE(lookup(QStringLiteral("역삼")));
    const auto& first = testMessages().records();
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(missing, first[0].text);
    EXPECT_EQ(MsgIcon::Warning, first[0].icon);
    EXPECT_EQ(kNotFound, first[1].text);

    testMessages().clear();
    EXPECT_FALSE(lookup(QStringLiteral("역삼")));
    EXPECT_EQ((QStringList{missing, kNotFound}), testMessages().boxTexts());

    writeRows();
    testMessages().clear();
    EXPECT_TRUE(lookup(QStringLiteral("135080")));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// A zip-code file that is empty (zero bytes) answered in the engine's English ("3343 : Unrecognized
// database format"). A file that is no database at all is refused as the other files that cannot serve
// are, with the reason in Korean and the way to a new file.
TEST_F(ZipCodeWindowTest, AFileThatIsEmptyOrNoDatabaseIsRefusedInKorean)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"an empty file", QByteArray(), "파일이 비어 있습니다. (0바이트)"},
        {"a file of other bytes", QByteArray(4096, 'x'), "데이터베이스 파일이 아닙니다."},
        {"a file that begins as a database and is none", QByteArray("SQLite format 3", 16) + QByteArray(4080, '\xff'),
         "파일이 손상되었거나 우편번호 DB 파일의 형식이 아닙니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterZipCodeWindow();
        testMessages().clear();
        QDir().mkpath(folder.filePath(QStringLiteral("DBS")));
        QFile file(dbFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_FALSE(lookup(QStringLiteral("역삼")));
        EXPECT_EQ((QStringList{
                      QStringLiteral("우편번호 DB 파일을 사용할 수 없습니다.\r\n") + QDir::toNativeSeparators(dbFile())
                          + QStringLiteral("\r\n\r\n") + QString::fromUtf8(c.reason)
                          + QStringLiteral("\r\n\r\n우편번호 검색 창의 '최신 우편번호 업그레이드' 버튼으로 새 파일을 받으세요."),
                      kNotFound}),
                  testMessages().boxTexts());
        EXPECT_EQ(QStringLiteral("오류"), testMessages().records().front().title);
    }
}

// A zip-code file put in the folder by hand is checked as one the update takes in: a file whose searches
// would take any time and memory on every PC that shares the folder is refused with a message that says
// what is wrong, and the lookup goes on as without a file. A sound file of another maker's making works.
TEST_F(ZipCodeWindowTest, AFileThatFailsTheChecksOfAZipCodeFileIsRefused)
{
    const QString columns = QStringLiteral("ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT, BUNJI TEXT");
    const QString oneRow =
        QStringLiteral("INSERT INTO Post (ZIPCODE, SIDO, GUGUN, DONG, BUNJI) VALUES ('06234', '서울', '강남구', "
                       "'역삼동', '1')");
    struct Case {
        const char* what;
        QStringList statements;
        const char* reason;  // in the refusal; null for a file that is taken
    };
    const Case cases[] = {
        {"a column computed at every read",
         {QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT AS (GUGUN || '동'), BUNJI TEXT)"),
          QStringLiteral("INSERT INTO Post (ZIPCODE, SIDO, GUGUN, BUNJI) VALUES ('06234', '서울', '역삼', '1')")},
         "계산되는 열"},
        {"a view over a recursive query",
         {QStringLiteral(
             "CREATE VIEW Post AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
             "SELECT '06234' AS ZIPCODE, '서울' AS SIDO, '강남구' AS GUGUN, '역삼동' || i AS DONG, '' AS BUNJI FROM n")},
         "일반 표가 아닙니다"},
        {"a huge value",
         {QStringLiteral("CREATE TABLE Post (") + columns + QLatin1Char(')'), oneRow,
          QStringLiteral("UPDATE Post SET DONG = DONG || hex(zeroblob(100000))")},
         "너무 긴 값"},
        {"a huge value in a column no search reads, before the town",
         {QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, MEMO TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT, BUNJI TEXT)"), oneRow,
          QStringLiteral("UPDATE Post SET MEMO = hex(zeroblob(100000))")},
         "너무 긴 값"},
        {"more rows than any real file",
         {QStringLiteral("CREATE TABLE Post (") + columns + QLatin1Char(')'),
          QStringLiteral("INSERT INTO Post (ZIPCODE, DONG) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < %1) SELECT i, '역삼동' FROM n")
              .arg(PostRepo::Bounds{}.mostRows + 1)},
         "너무 많습니다"},
        {"no rows", {QStringLiteral("CREATE TABLE Post (") + columns + QLatin1Char(')')}, "하나도"},
        // A trigger runs only when the table is written, which the lookup never does.
        {"another maker's file with an extra column and a trigger",
         {QStringLiteral("CREATE TABLE Post (SEQ INTEGER PRIMARY KEY, ") + columns + QLatin1Char(')'), oneRow,
          QStringLiteral("CREATE TABLE log (t TEXT)"),
          QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON Post BEGIN INSERT INTO log VALUES (new.DONG); END")},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dbFile());
        PostDatabaseBuilder::writeMadeBy(dbFile(), c.statements);
        // Each case stands for a program just started: its first lookup opens the file.
        RegisterZipCodeWindow();
        testMessages().clear();
        zip = address = QString();
        const bool found = lookup(QStringLiteral("역삼"));
        const QStringList boxes = testMessages().boxTexts();
        if (!c.reason) {
            EXPECT_TRUE(found);
            EXPECT_EQ(QStringLiteral("06234"), zip);
            EXPECT_EQ(QStringList(), boxes);
            continue;
        }
        EXPECT_FALSE(found);
        EXPECT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
        if (boxes.size() != 2)
            continue;
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("우편번호 DB 파일을 사용할 수 없습니다.\r\n")
                                        + QDir::toNativeSeparators(dbFile()) + QStringLiteral("\r\n\r\n")))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.reason))) << boxes[0].toStdString();
        EXPECT_EQ(QStringLiteral("오류"), testMessages().records()[0].title);
        EXPECT_EQ(kNotFound, boxes[1]);
        // The next lookup behaves as without a file: it says so and finds nothing.
        testMessages().clear();
        EXPECT_FALSE(lookup(QStringLiteral("역삼")));
        EXPECT_EQ(2, testMessages().boxTexts().size());
        EXPECT_EQ(kNotFound, testMessages().boxTexts().value(1));
    }
}

}  // namespace
