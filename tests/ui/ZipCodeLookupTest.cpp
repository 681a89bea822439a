/*
 * Tests the zip-code lookup against a scripted window instead of a real one. The fixture registers
 * a factory whose windows read their answer from a shared script and write the keyword and call
 * counts back to it, so a test sets the script, calls FindZipCode or SearchZipCode, and then
 * checks the outputs. The first group covers the result, the message and the window's lifetime;
 * the second adds real line edits to check text and focus. The factory is shared state, so it is
 * set before a test body runs and cleared afterwards.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "core/AppState.h"
#include "ui/ZipCodeLookup.h"
#include "ui/ZipCodeWindow.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// What the fake zip-code window does; the test keeps it and reads back what happened.
struct ZipScript {
    // Returned by InitForm: 0 stands for no match, 1 for a single match taken at once, 2 for
    // several that need ShowModal.
    quint8 answer = 0;
    // The row taken by InitForm (answer 1) or chosen while shown (answer 2); empty: closed without a choice.
    QString post;
    QString addr;
    QString keyword;
    // These counts live in the script because the window is already destroyed when the test checks
    // them.
    int loaded = 0;
    int unloaded = 0;
    int shown = 0;
};

class FakeZipWindow final : public ZipCodeWindow {
public:
    explicit FakeZipWindow(ZipScript& script) : m_script(script) { ++m_script.loaded; }
    ~FakeZipWindow() override { ++m_script.unloaded; }

    // Only answer 1 fills the row here. With answer 2, Post() stays empty until ShowModal runs.
    quint8 InitForm(const QString& sData) override
    {
        m_script.keyword = sData;
        if (m_script.answer == 1)
            take();
        return m_script.answer;
    }
    // Returns at once without an event loop, so a test never waits for input.
    void ShowModal() override
    {
        ++m_script.shown;
        take();
    }
    QString Post() const override { return m_post; }
    QString Addr() const override { return m_addr; }

private:
    void take()
    {
        m_post = m_script.post;
        m_addr = m_script.addr;
    }
    // Held by reference, so the script must outlive the window.
    ZipScript& m_script;
    QString m_post;
    QString m_addr;
};

class ZipCodeLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures the fixture, so it must not stay registered after the fixture is
        // gone; TearDown replaces it with an empty factory.
        ZipCodeWindowFactory::set([this] { return std::make_unique<FakeZipWindow>(script); });
    }
    void TearDown() override { ZipCodeWindowFactory::set({}); }

    TestProgramFolder folder;
    ZipScript script;
    // Starting values that differ from the scripted rows, so a test can tell whether the lookup
    // wrote to them.
    QString zip = QStringLiteral("old-zip");
    QString address = QStringLiteral("old-addr");
};

TEST_F(ZipCodeLookupTest, NothingFoundShowsTheMessage)
{
    script.answer = 0;
    EXPECT_FALSE(FindZipCode(QStringLiteral("없는동"), zip, address));
    EXPECT_EQ(QStringLiteral("없는동"), script.keyword);
    // ASSERT stops the test here if no message was recorded, before lastBox() is read.
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("해당 주소를 찾을 수 없습니다."), testMessages().lastBox().text);
    EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    EXPECT_EQ(QStringLiteral("old-zip"), zip);
    EXPECT_EQ(0, script.shown);
}

TEST_F(ZipCodeLookupTest, OneMatchIsTakenWithoutShowingTheWindow)
{
    script.answer = 1;
    script.post = QStringLiteral("135-080");
    script.addr = QStringLiteral("서울 강남구 역삼동");
    EXPECT_TRUE(FindZipCode(QStringLiteral("역삼동"), zip, address));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), address);
    EXPECT_EQ(0, script.shown);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(ZipCodeLookupTest, SeveralMatchesLetTheUserChoose)
{
    script.answer = 2;
    script.post = QStringLiteral("614-010");
    script.addr = QStringLiteral("부산 부산진구 가야동");
    EXPECT_TRUE(FindZipCode(QStringLiteral("가야"), zip, address));
    EXPECT_EQ(1, script.shown);
    EXPECT_EQ(QStringLiteral("614-010"), zip);
    EXPECT_EQ(QStringLiteral("부산 부산진구 가야동"), address);
}

TEST_F(ZipCodeLookupTest, ClosingTheChoiceWithoutARowAnswersFalse)
{
    // The script's post stays empty, so ShowModal copies an empty row, which counts as closing
    // without a choice.
    script.answer = 2;
    EXPECT_FALSE(FindZipCode(QStringLiteral("가야"), zip, address));
    EXPECT_EQ(1, script.shown);
    EXPECT_EQ(QStringLiteral("old-zip"), zip);
    EXPECT_EQ(QStringLiteral("old-addr"), address);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(ZipCodeLookupTest, TheWindowIsUnloadedInEveryCase)
{
    // One window per answer gives three loads, and three unloads must match them.
    for (quint8 answer : {quint8(0), quint8(1), quint8(2)}) {
        script.answer = answer;
        FindZipCode(QStringLiteral("동"), zip, address);
    }
    EXPECT_EQ(3, script.loaded);
    EXPECT_EQ(3, script.unloaded);
}

TEST_F(ZipCodeLookupTest, WithoutAWindowNothingIsFound)
{
    ZipCodeWindowFactory::set({});
    EXPECT_FALSE(FindZipCode(QStringLiteral("역삼동"), zip, address));
    EXPECT_EQ(QStringLiteral("old-zip"), zip);
}

class SearchZipCodeTest : public ZipCodeLookupTest {
protected:
    void SetUp() override
    {
        ZipCodeLookupTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        // Looping over the members' addresses lets each new box be stored in its field; the parent
        // window owns the boxes.
        for (QLineEdit** box : {&zipBox, &addrBox, &detailBox, &otherBox}) {
            *box = new QLineEdit(&window);
            layout->addWidget(*box);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus starts on a box that is not passed to SearchZipCode, so finding it elsewhere later
        // proves the call moved it.
        otherBox->setFocus();
        // Focus may arrive only after events are processed, hence the wait of up to 1000 ms.
        ASSERT_TRUE(QTest::qWaitFor([this] { return otherBox->hasFocus(); }, 1000));
        zipBox->setText(QStringLiteral("역삼"));
        addrBox->setText(QStringLiteral("주소"));
    }

    QWidget window;
    QLineEdit* zipBox = nullptr;
    QLineEdit* addrBox = nullptr;
    QLineEdit* detailBox = nullptr;
    QLineEdit* otherBox = nullptr;
};

TEST_F(SearchZipCodeTest, AFoundAddressFillsTheBoxesAndMovesOn)
{
    script.answer = 1;
    script.post = QStringLiteral("135-080");
    script.addr = QStringLiteral("서울 강남구 역삼동");
    SearchZipCode(zipBox, addrBox, detailBox);
    EXPECT_EQ(QStringLiteral("역삼"), script.keyword) << "the zip box's text is the keyword";
    EXPECT_EQ(QStringLiteral("135-080"), zipBox->text());
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼동"), addrBox->text());
    EXPECT_TRUE(detailBox->hasFocus());
}

TEST_F(SearchZipCodeTest, NothingFoundLeavesTheBoxesAndFocusesTheZipBox)
{
    script.answer = 0;
    SearchZipCode(zipBox, addrBox, detailBox);
    EXPECT_EQ(QStringLiteral("역삼"), zipBox->text());
    EXPECT_EQ(QStringLiteral("주소"), addrBox->text());
    EXPECT_TRUE(zipBox->hasFocus());
}

}  // namespace
