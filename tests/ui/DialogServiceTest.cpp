#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/StampedKeys.h"
#include "support/TypingWindow.h"
#include "ui/DialogService.h"
#include "ui/InputClock.h"
#include "ui/TypedAheadGuard.h"

namespace {

TEST(DialogServiceTest, QueuedDriversRunInOrder)
{
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("txtName"));
    DialogService::pushDriver([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("홍길동"));
        d.accept();
    });
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    EXPECT_EQ(QDialog::Accepted, ExecDialog(dlg));
    EXPECT_EQ(QStringLiteral("홍길동"), edit->text());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, ExecDialog(dlg));
    EXPECT_EQ(0, DialogService::pendingDrivers());
}

TEST(DialogServiceTest, DriverThatDoesNotDecideCountsAsRejected)
{
    QDialog dlg;
    dlg.setResult(QDialog::Accepted);
    DialogService::pushDriver([](QDialog&) {});
    EXPECT_EQ(QDialog::Rejected, ExecDialog(dlg));
}

/// A dialog with a search box and a default button that accepts it: a chooser when marked as one.
struct PickingDialog {
    explicit PickingDialog(QWidget* parent, bool chooser) : dialog(parent)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(search);
        layout->addWidget(choose);
        choose->setDefault(true);
        QObject::connect(choose, &QPushButton::clicked, &dialog, &QDialog::accept);
        if (chooser)
            TakeOnlyKeysPressedAfterShown(dialog);
    }
    QDialog dialog;
    QLineEdit* search = new QLineEdit(&dialog);
    QPushButton* choose = new QPushButton(QStringLiteral("선택"), &dialog);
};

/// A letter and Enter as typed: plain keys, or through a Korean input method (the press of the jamo as
/// the window system hands it over, the syllable it composes committed into the box that has the focus,
/// and Enter handed on by the input method).
void typeLetterAndEnter(bool inputMethod, const QString& letter, quint32 stamp)
{
    if (inputMethod) {
        StampedKeys::press(Qt::Key_R, QString(), stamp);
        StampedKeys::commit(letter);
        StampedKeys::forward(Qt::Key_Return, QStringLiteral("\r"));
    } else {
        StampedKeys::press(Qt::Key_X, letter, stamp);
        StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), stamp);
    }
    QCoreApplication::processEvents();
}

/// How a window came: of the clerk's typing (the focus in a box), or asked for, by a function key (its
/// button has the focus, as the key gives it), by a click on a button that takes no focus, or by a menu's
/// key.
enum class Opened { ByTyping, ByKey, ByClick, ByMenu };

// A clerk types a name and Enter and goes on typing without looking; the lookup takes a moment and opens
// a chooser. What was typed before the chooser became the active window was meant for the window below:
// it neither lands in the chooser's box nor chooses, and what the input method composes from it reaches
// no box at all. Neither does what the clerk typed on right after it showed: the clerk has not seen it
// yet. The window beeps once and waits for a pause; what is typed after the pause acts on it. So does
// every window the clerk did not ask for, a chooser or not. A window the clerk asked for (a function key
// or a click opened it) takes the keys typed right behind: all of them when it is an entry window (F2's
// new record), those pressed after it showed when it is a chooser.
TEST(DialogServiceTest, AWindowTheClerkDidNotAskForTakesNoKeyTypedBlind)
{
    const struct {
        const char* name;
        bool inputMethod;
        bool chooser;
        Opened opened;
    } cases[] = {{"a chooser a lookup opened, plain keys", false, true, Opened::ByTyping},
                 {"a chooser a lookup opened, through the input method", true, true, Opened::ByTyping},
                 {"an entry dialog the program opened, plain keys", false, false, Opened::ByTyping},
                 {"an entry dialog the program opened, through the input method", true, false, Opened::ByTyping},
                 {"a chooser a function key opened, plain keys", false, true, Opened::ByKey},
                 {"a chooser a click opened, through the input method", true, true, Opened::ByClick},
                 {"an entry dialog a function key opened, plain keys", false, false, Opened::ByKey},
                 {"an entry dialog a function key opened, through the input method", true, false, Opened::ByKey},
                 {"an entry dialog a click opened, plain keys", false, false, Opened::ByClick},
                 {"an entry dialog a menu's key opened, through the input method", true, false, Opened::ByMenu}};
    int beeps = 0;
    TypedAheadGuard::setBeep([&beeps] { ++beeps; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool askedFor = c.opened != Opened::ByTyping;
        const InputClock::Held held;
        beeps = 0;
        TypingWindow typing;
        typing.first->setText(QStringLiteral("클램"));
        auto* add = new QPushButton(QStringLiteral("추가 F2"), &typing.window);
        auto* calendar = new QToolButton(&typing.window);
        calendar->setFocusPolicy(Qt::NoFocus);
        add->show();
        calendar->show();
        if (c.opened == Opened::ByKey)
            add->setFocus();
        PickingDialog picking(&typing.window, c.chooser);
        struct Step {
            QString inBox;
            bool closed = false;
        } ahead, typedOn, afterPause;
        QString belowAfterAhead;
        const quint32 enter = StampedKeys::now();
        StampedKeys::waitMs(20);  // the lookup
        DialogService::pushDriver([&](QDialog& dialog) {
            Activate(dialog);
            picking.search->setFocus();
            const auto typeAndSee = [&](Step& step, const QString& letter, quint32 stamp) {
                typeLetterAndEnter(c.inputMethod, letter, stamp);
                step = {picking.search->text(), !dialog.isVisible()};
                return step.closed;
            };
            StampedKeys::waitMs(5);
            const bool closed = typeAndSee(ahead, QStringLiteral("ㄱ"), enter + 1);
            if (c.inputMethod) {
                // Composed for the box below before the chooser took the focus.
                StampedKeys::commit(QStringLiteral("프"), typing.first);
            }
            belowAfterAhead = typing.first->text();
            if (closed)
                return;
            StampedKeys::waitMs(20);
            if (typeAndSee(typedOn, QStringLiteral("나"), StampedKeys::now()))
                return;
            StampedKeys::pause();
            typeAndSee(afterPause, QStringLiteral("가"), StampedKeys::now());
        });
        int result = -1;
        QMenu menu(&typing.window);
        QObject::connect(menu.addAction(QStringLiteral("프로그램 안내(&G)")), &QAction::triggered,
                         [&] { result = ExecDialog(picking.dialog); });
        if (c.opened == Opened::ByClick) {
            QObject::connect(calendar, &QToolButton::clicked, [&] { result = ExecDialog(picking.dialog); });
            QTest::mouseClick(calendar, Qt::LeftButton);
        } else if (c.opened == Opened::ByMenu) {
            menu.popup(typing.window.mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            QTest::keyClick(&menu, Qt::Key_G);
        } else {
            result = ExecDialog(picking.dialog);
        }
        EXPECT_EQ(QDialog::Accepted, result);
        if (askedFor && !c.chooser) {
            EXPECT_EQ(QStringLiteral("ㄱ"), ahead.inBox);
            EXPECT_TRUE(ahead.closed);
        } else {
            EXPECT_EQ(QString(), ahead.inBox) << "typed ahead into the window";
            EXPECT_FALSE(ahead.closed) << "Enter typed ahead chose";
            EXPECT_EQ(QStringLiteral("클램"), belowAfterAhead) << "composed into the box below the window";
        }
        if (askedFor && c.chooser) {
            EXPECT_EQ(QStringLiteral("나"), typedOn.inBox);
            EXPECT_TRUE(typedOn.closed);
        }
        if (!askedFor) {
            EXPECT_EQ(QString(), typedOn.inBox) << "typed on into the window before the clerk paused";
            EXPECT_FALSE(typedOn.closed) << "Enter typed on chose before the clerk paused";
            EXPECT_EQ(QStringLiteral("가"), afterPause.inBox);
            EXPECT_TRUE(afterPause.closed);
        }
        EXPECT_EQ(askedFor ? 0 : 1, beeps) << "the window the clerk did not ask for beeps once";
    }
    TypedAheadGuard::setBeep({});
}

// What the clerk types into a window the chooser opens (an edit window opened by its 추가 button, a
// question) once that window shows reaches it, through the input method too; once the chooser has closed,
// the window below takes every key again.
TEST(DialogServiceTest, WindowsAChooserOpensTakeTheKeysPressedInThem)
{
    const InputClock::Held held;
    TypingWindow typing;
    PickingDialog picking(&typing.window, true);
    QString typedInOpened;
    const quint32 before = StampedKeys::now();
    StampedKeys::waitMs(5);
    DialogService::pushDriver([&](QDialog& chooser) {
        Activate(chooser);
        // The clerk looks, and after a pause presses the chooser's F2, which opens its edit window.
        StampedKeys::pause();
        StampedKeys::press(Qt::Key_F2, QString(), StampedKeys::now());
        picking.choose->setFocus();
        PickingDialog opened(&chooser, false);
        DialogService::pushDriver([&](QDialog& edit) {
            Activate(edit);
            opened.search->setFocus();
            StampedKeys::press(Qt::Key_R, QString(), StampedKeys::now());
            StampedKeys::commit(QStringLiteral("강"));
            StampedKeys::press(Qt::Key_7, QStringLiteral("7"), StampedKeys::now());
            StampedKeys::forward(Qt::Key_Return, QStringLiteral("\r"));
            typedInOpened = opened.search->text();
        });
        EXPECT_EQ(QDialog::Accepted, ExecDialog(opened.dialog)) << "Enter handed on by the input method";
        Activate(chooser);
        StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), StampedKeys::now());
    });
    EXPECT_EQ(QDialog::Accepted, ExecDialog(picking.dialog));
    EXPECT_EQ(QStringLiteral("강7"), typedInOpened);
    // A key that waited while the program was busy, typed before the chooser showed, reaches the window
    // below once the chooser has gone.
    Activate(typing.window);
    typing.second->setFocus();
    StampedKeys::press(Qt::Key_Z, QStringLiteral("z"), before);
    EXPECT_EQ(QStringLiteral("z"), typing.second->text());
}

}  // namespace
