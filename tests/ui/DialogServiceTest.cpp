#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/StampedKeys.h"
#include "support/TypingWindow.h"
#include "ui/DialogService.h"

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

// A clerk types a name and Enter and goes on typing without looking; the lookup takes a moment and opens
// a chooser. What was typed before the chooser became the active window was meant for the window below:
// it neither lands in the chooser's box nor chooses, and what the input method composes from it reaches
// no box at all; what is typed once it shows acts on it. A dialog that is no chooser (an entry dialog
// opened on purpose) takes what was typed ahead of it, as before.
TEST(DialogServiceTest, AChooserTakesOnlyTheKeysPressedAfterItShowed)
{
    const struct {
        const char* name;
        bool inputMethod;
        bool chooser;
    } cases[] = {{"plain keys", false, true},
                 {"through the input method", true, true},
                 {"an entry dialog, plain keys", false, false},
                 {"an entry dialog, through the input method", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypingWindow typing;
        typing.first->setText(QStringLiteral("클램"));
        PickingDialog picking(&typing.window, c.chooser);
        QString aheadInBox;
        bool aheadClosed = false;
        QString afterInBox;
        QString belowAfterAhead;
        const quint32 enter = StampedKeys::now();
        StampedKeys::waitMs(20);  // the lookup
        DialogService::pushDriver([&](QDialog& dialog) {
            Activate(dialog);
            picking.search->setFocus();
            StampedKeys::waitMs(5);
            typeLetterAndEnter(c.inputMethod, QStringLiteral("ㄱ"), enter + 1);
            if (c.inputMethod) {
                // Composed for the box below before the chooser took the focus.
                StampedKeys::commit(QStringLiteral("프"), typing.first);
            }
            belowAfterAhead = typing.first->text();
            aheadInBox = picking.search->text();
            aheadClosed = !dialog.isVisible();
            if (aheadClosed)
                return;
            StampedKeys::waitMs(5);
            typeLetterAndEnter(c.inputMethod, QStringLiteral("가"), StampedKeys::now());
            afterInBox = picking.search->text();
        });
        const int result = ExecDialog(picking.dialog);
        EXPECT_EQ(QDialog::Accepted, result);
        if (c.chooser) {
            EXPECT_EQ(QString(), aheadInBox) << "typed ahead into the chooser";
            EXPECT_FALSE(aheadClosed) << "Enter typed ahead chose";
            EXPECT_EQ(QStringLiteral("클램"), belowAfterAhead) << "composed into the box below the chooser";
            EXPECT_EQ(QStringLiteral("가"), afterInBox);
        } else {
            EXPECT_EQ(QStringLiteral("ㄱ"), aheadInBox);
            EXPECT_TRUE(aheadClosed);
        }
    }
}

// What the clerk types into a window the chooser opens (an edit window, a question) once that window
// shows reaches it, through the input method too; once the chooser has closed, the window below takes
// every key again.
TEST(DialogServiceTest, WindowsAChooserOpensTakeTheKeysPressedInThem)
{
    TypingWindow typing;
    PickingDialog picking(&typing.window, true);
    QString typedInOpened;
    const quint32 before = StampedKeys::now();
    StampedKeys::waitMs(5);
    DialogService::pushDriver([&](QDialog& chooser) {
        Activate(chooser);
        StampedKeys::waitMs(5);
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
