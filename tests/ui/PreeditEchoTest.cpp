// What the Korean input method commits into boxes: a syllable that Qt commits as the focus leaves a box
// lands once, not again in the next box when the input method commits it a second time as it resets;
// everything typed otherwise lands as committed.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ui/PreeditEcho.h"

namespace {

struct Input {
    int box;
    const char* commit;
    const char* preedit;
};

/// The texts of two boxes after the input method's events, seen by a filter of its own.
QStringList typedInto(std::initializer_list<Input> inputs)
{
    PreeditEcho echo;
    qApp->installEventFilter(&echo);
    QLineEdit boxes[2];
    for (const Input& input : inputs) {
        QInputMethodEvent event(QString::fromUtf8(input.preedit), {});
        event.setCommitString(QString::fromUtf8(input.commit));
        QCoreApplication::sendEvent(&boxes[input.box], &event);
    }
    qApp->removeEventFilter(&echo);
    return {boxes[0].text(), boxes[1].text()};
}

TEST(PreeditEchoTest, ASyllableCommittedAsTheFocusLeftIsNotCommittedAgainInTheNextBox)
{
    // The program's own, as PrepareInputMethod installs it (the test executables prepare the input
    // method as the program does); each case runs with one of its own.
    auto* installed = qApp->findChild<PreeditEcho*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(nullptr, installed);
    qApp->removeEventFilter(installed);
    const struct {
        const char* what;
        std::initializer_list<Input> inputs;
        QStringList texts;
    } cases[] = {
        {"경비, a click on the next box (Qt commits 비, the input method commits it again there), 교",
         {{0, "", "ㄱ"},
          {0, "", "겨"},
          {0, "", "경"},
          {0, "", ""},
          {0, "경", ""},
          {0, "", "ㅂ"},
          {0, "", "비"},
          {0, "비", ""},
          {1, "", ""},
          {1, "비", ""},
          {1, "", "ㄱ"},
          {1, "", "교"},
          {1, "교", ""}},
         {"경비", "교"}},
        {"the same syllable twice",
         {{0, "", "ㅂ"}, {0, "", "비"}, {0, "비", ""}, {0, "", "ㅂ"}, {0, "", "비"}, {0, "비", ""}},
         {"비비", ""}},
        {"비 ended by Enter, then 비 in the next box",
         {{0, "", "ㅂ"}, {0, "", "비"}, {0, "비", ""}, {1, "", "ㅂ"}, {1, "", "비"}, {1, "비", ""}},
         {"비", "비"}},
        {"syllables committed with nothing composed (another input method)",
         {{0, "비", ""}, {0, "비", ""}, {1, "비", ""}},
         {"비비", "비"}},
        {"composed text turned into another as it is committed",
         {{0, "", "비"}, {0, "非", ""}, {0, "", "비"}, {0, "비", ""}},
         {"非비", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.texts, typedInto(c.inputs));
    }
    qApp->installEventFilter(installed);
}

}  // namespace
