// The syllable a box was composing when the focus left the program: kept when the input method cleared it
// on its own as its focus went to another program, never when a key, the program or a move of the focus
// within the program ended it.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

#include "support/TypingWindow.h"
#include "ui/InputClock.h"
#include "ui/SyllableKeeper.h"

namespace {

/// What a box and the input method go through, in turn.
struct Step {
    enum Kind { Composed, Committed, Cleared, KeyPressed, TextSet, FocusLeftProgram, FocusMoved, WindowOpened } kind;
    const char* text = "";
};

QString boxAfter(std::initializer_list<Step> steps)
{
    InputClock clock;
    SyllableKeeper keeper(clock);
    qApp->installEventFilter(&keeper);
    TypingWindow typing;
    QLineEdit& box = *typing.first;
    QWidget opened;
    quint32 stamp = 1000;
    for (const Step& step : steps) {
        const QString text = QString::fromUtf8(step.text);
        switch (step.kind) {
        case Step::Composed:
        case Step::Committed:
        case Step::Cleared: {
            // A jamo or a syllable comes of a key pressed just before.
            if (step.kind != Step::Cleared)
                clock.noteKeyPress(++stamp);
            QInputMethodEvent event(step.kind == Step::Composed ? text : QString(), {});
            if (step.kind == Step::Committed)
                event.setCommitString(text);
            QCoreApplication::sendEvent(&box, &event);
            break;
        }
        case Step::KeyPressed: clock.noteKeyPress(++stamp); break;
        case Step::TextSet: box.setText(text); break;
        case Step::FocusLeftProgram: QApplication::setActiveWindow(nullptr); break;
        case Step::FocusMoved: typing.second->setFocus(Qt::TabFocusReason); break;
        case Step::WindowOpened:
            opened.show();
            QApplication::setActiveWindow(&opened);
            break;
        }
    }
    qApp->removeEventFilter(&keeper);
    return box.text();
}

TEST(SyllableKeeperTest, ASyllableTheInputMethodClearedAsTheFocusLeftTheProgramIsKept)
{
    // The program's own, as PrepareInputMethod installs it, is out of the way: each case runs with one
    // of its own.
    auto* installed = qApp->findChild<SyllableKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(nullptr, installed);
    qApp->removeEventFilter(installed);
    const struct {
        const char* what;
        std::initializer_list<Step> steps;
        QString text;
    } cases[] = {
        {"영 committed, 호 composed, cleared twice by the input method, the focus to another program",
         {{Step::Committed, "최영"}, {Step::Composed, "ㅎ"}, {Step::Composed, "호"}, {Step::Cleared},
          {Step::Cleared}, {Step::FocusLeftProgram}},
         QStringLiteral("최영호")},
        {"호 cleared by Backspace on its last jamo, then the focus to another program",
         {{Step::Committed, "최영"}, {Step::Composed, "ㅎ"}, {Step::KeyPressed}, {Step::Cleared}, {Step::FocusLeftProgram}},
         QStringLiteral("최영")},
        {"호 cleared, a key pressed, then the focus to another program",
         {{Step::Committed, "최영"}, {Step::Composed, "호"}, {Step::Cleared}, {Step::KeyPressed}, {Step::FocusLeftProgram}},
         QStringLiteral("최영")},
        {"호 ended as the program set the box's text, then the focus to another program",
         {{Step::Committed, "최영"}, {Step::Composed, "호"}, {Step::TextSet, "김"}, {Step::Cleared}, {Step::FocusLeftProgram}},
         QStringLiteral("김")},
        {"호 cleared, the focus to another box of the program",
         {{Step::Committed, "최영"}, {Step::Composed, "호"}, {Step::Cleared}, {Step::FocusMoved}},
         QStringLiteral("최영")},
        {"호 cleared, the focus to another window of the program",
         {{Step::Committed, "최영"}, {Step::Composed, "호"}, {Step::Cleared}, {Step::WindowOpened}},
         QStringLiteral("최영")},
        {"호 committed as the focus left (Qt commits it), then cleared",
         {{Step::Committed, "최영"}, {Step::Composed, "호"}, {Step::Committed, "호"}, {Step::Cleared}, {Step::FocusLeftProgram}},
         QStringLiteral("최영호")},
        {"nothing composed as the focus left", {{Step::Committed, "최영"}, {Step::Cleared}, {Step::FocusLeftProgram}},
         QStringLiteral("최영")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, boxAfter(c.steps));
    }
    qApp->installEventFilter(installed);
}

}  // namespace
