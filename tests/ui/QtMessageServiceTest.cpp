#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/QtMessageService.h"

namespace {

// The real boxes: Enter at once gives the default answer. The key is sent from a zero timer because the
// box runs its own modal loop; this is the one place where the real box itself is under test.
int answerWithEnter(const MessageRequest& request, QString* shownTitle = nullptr)
{
    QTimer::singleShot(0, [shownTitle] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(nullptr, box);
        if (shownTitle)
            *shownTitle = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QtMessageService service;
    return service.showMessage(request);
}

TEST(QtMessageServiceTest, EnterAnswersTheDefaultButton)
{
    EXPECT_EQ(vbNo, answerWithEnter({QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"), MsgIcon::Question,
                                     MsgButtons::YesNo, vbNo}));
    EXPECT_EQ(vbYes, answerWithEnter({QStringLiteral("q"), QStringLiteral("t"), MsgIcon::Question, MsgButtons::YesNo, vbYes}));
    QString title;
    EXPECT_EQ(vbOK, answerWithEnter({QStringLiteral("i"), QStringLiteral("필수입력"), MsgIcon::Information, MsgButtons::Ok, vbOK},
                                    &title));
    EXPECT_EQ(QStringLiteral("필수입력"), title);
}

}  // namespace
