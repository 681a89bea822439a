// Qt's own dialogs speak Korean once the translations are loaded at start-up.
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ui/QtTranslations.h"

namespace {

class QtTranslationsTest : public testing::Test {
protected:
    // Loaded translations apply to the whole application and would outlast the test; gtest calls
    // this even after a failed ASSERT in the test body.
    void TearDown() override { QtTranslations::remove(); }
};

// The search goes through all descendants, so buttons nested in a button box are found too.
// Mnemonic marks are stripped because the callers look for a whole list entry equal to the word.
QStringList buttonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

TEST_F(QtTranslationsTest, DialogsMadeAfterLoadingSpeakKorean)
{
    ASSERT_TRUE(QtTranslations::install()) << "Qt's Korean translations are not installed in "
                                           << QtTranslations::folder().toStdString();

    QColorDialog colour;
    // A native dialog would have no QPushButton children to read.
    colour.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_TRUE(buttonTexts(colour).contains(QStringLiteral("취소"))) << buttonTexts(colour).join(u',').toStdString();

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(buttonTexts(files).contains(QStringLiteral("취소"))) << buttonTexts(files).join(u',').toStdString();

    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Yes | QMessageBox::No);
    // Only the first character is compared, so a mnemonic suffix does not matter: 예(&Y) becomes
    // 예(Y), then 예.
    EXPECT_EQ(QStringLiteral("예"), box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).trimmed().left(1));
}

TEST_F(QtTranslationsTest, RemovedTranslationsLeaveEnglish)
{
    ASSERT_TRUE(QtTranslations::install());
    QtTranslations::remove();
    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_FALSE(buttonTexts(colour).contains(QStringLiteral("취소")));
}

}  // namespace
