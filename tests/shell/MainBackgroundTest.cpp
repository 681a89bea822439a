/*
 * Exercises the main window's background handling: reading the stored colour, layout and logo
 * path, loading the logo, placing it, painting it, and reacting to menu commands. The fixture
 * tests hand a recording fake window to the background functions, then check what reached that
 * window, what was written to the settings and which message boxes appeared. Loaded state lives
 * outside the window object, so the fixture frees it around each test. LoadMainBG comes before any
 * painting or menu command, and dialog answers are pushed before the command that opens the
 * dialog.
 */
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/SettingsStore.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"
#include "shell/modCompileEnv.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

const QString kApp = QStringLiteral("탈보공통");
const QString kSection = QStringLiteral("메인배경");

// Stands in for the window and records what it is told. Both picture calls count as a repaint, so
// a test can tell "cleared again" from "left alone" even when the picture is null either way.
class FakeTarget : public MainBGTarget {
public:
    void setBackColor(quint32 bgr) override
    {
        color = bgr;
        // Taking the number of message records at the moment of the call lets a test prove order:
        // 0 here with one box afterwards means the colour came first.
        boxesWhenColourSet = int(testMessages().records().size());
    }
    quint32 backColor() const override { return color; }
    bool isMinimized() const override { return minimized; }
    bool isVisible() const override { return visible; }
    QSize clientSize() const override { return size; }
    void setBackgroundPicture(const QImage& p) override
    {
        picture = p;
        ++repaints;
        boxesWhenPainted = int(testMessages().records().size());
    }
    void clearBackgroundPicture() override
    {
        picture = QImage();
        ++repaints;
        boxesWhenPainted = int(testMessages().records().size());
    }

    // Packed as 0xBBGGRR, with red in the lowest byte, unlike Qt's QRgb.
    quint32 color = 0;
    bool minimized = false;
    bool visible = true;
    QSize size{200, 100};
    QImage picture;
    int repaints = 0;
    /// Boxes shown before the colour was set and before the last repaint.
    int boxesWhenColourSet = -1;
    // Stays -1 until the first repaint, so a 0 also proves that painting took place.
    int boxesWhenPainted = -1;
};

class MainBackgroundTest : public testing::Test {
protected:
    // MainBGLogoLoaded and MainBGLayout take no window, so their state would otherwise carry over
    // from one test to the next.
    void SetUp() override { FreeMainBG(); }
    void TearDown() override { FreeMainBG(); }

    // A 30 x 20 logo: red with a blue top-left pixel, so tiles can be told apart.
    QString writeLogo(const QString& relative)
    {
        QImage logo(30, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        logo.setPixel(0, 0, qRgb(0, 0, 255));
        const QString path = folder.filePath(relative);
        // QImage::save does not create missing directories.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // PNG is lossless, so the single blue pixel survives exactly. The format is given
        // explicitly because some callers pass a .jpg name, which makes those tests rely on the
        // image being recognised by its content.
        EXPECT_TRUE(logo.save(path, "PNG"));
        return path;
    }
    QString stored(const QString& key) { return GetSetting(kApp, kSection, key, QStringLiteral("<none>")); }

    TestProgramFolder folder;
    FakeTarget frm;
};

TEST_F(MainBackgroundTest, StoredValuesReadWithDefaultsAndLeadingNumbers)
{
    // A null color or layout means the key is not written at all, which is different from storing
    // unusable text: absent gives 15856113, while "abc" gives 0.
    struct Case {
        const char* name;
        const char* color;
        const char* layout;
        quint32 expectedColor;
        int expectedLayout;
    };
    // In the rounding row 12.5 lies midway and goes to the even 12, where rounding half up would
    // give 13; 0.6 becomes 1, hence centred.
    const Case cases[] = {
        {"absent", nullptr, nullptr, 15856113, kLogoTiled},
        {"plain", "255", "1", 255, kLogoCentred},
        {"number with trailing text", "255abc", "1x", 255, kLogoCentred},
        {"not a number reads as black, tiled", "abc", "centre", 0, kLogoTiled},
        {"layout other than 0 or 1 is tiled", "15856113", "5", 15856113, kLogoTiled},
        {"rounded to whole, ties to even", "12.5", "0.6", 12, kLogoCentred},
    };
    for (const Case& c : cases) {
        // Clears the whole section so no value leaks from the previous case; with no logo path
        // stored either, each case must yield the default path.
        DeleteSetting(kApp, kSection);
        if (c.color)
            SaveSetting(kApp, kSection, QStringLiteral("배경색상"), QString::fromUtf8(c.color));
        if (c.layout)
            SaveSetting(kApp, kSection, QStringLiteral("로고배치형태"), QString::fromUtf8(c.layout));
        const MainBGSettings s = ReadMainBGSettings();
        EXPECT_EQ(c.expectedColor, s.color) << c.name;
        EXPECT_EQ(c.expectedLayout, s.layout) << c.name;
        EXPECT_EQ(DefaultMainLogoPath(), s.logoPath) << c.name;
    }
}

TEST(LogoPlacementTest, TilesFromTheCornerUpToAndIncludingTheEdge)
{
    // Client 60 x 20 px, logo 30 x 20 px, 15 twips per pixel.
    const QVector<QRect> tiles = LogoPlacement(QSize(900, 300), QSize(450, 300), kLogoTiled, 15, 15);
    // Tile origins step by 450 twips across: 0, 450 and 900, or 0, 30 and 60 px. The one at 900
    // starts exactly on the client's edge and still counts, as does the row at 300 twips. Order
    // matters: left to right, then down.
    const QVector<QRect> expected = {
        QRect(0, 0, 30, 20),  QRect(30, 0, 30, 20),  QRect(60, 0, 30, 20),
        QRect(0, 20, 30, 20), QRect(30, 20, 30, 20), QRect(60, 20, 30, 20),
    };
    EXPECT_EQ(expected, tiles);
}

TEST(LogoPlacementTest, CentredLogoIsCutEquallyOnBothSides)
{
    struct Case {
        const char* name;
        QSize client;
        QSize logo;
        QRect expected;
    };
    // The offset is half the difference, converted to pixels: (1500 - 450) / 2 = 525 twips, or 35
    // px. A logo wider than the client gives a negative offset: (300 - 900) / 2 = -300 twips, or
    // -20 px.
    const Case cases[] = {
        {"smaller logo", QSize(1500, 1500), QSize(450, 300), QRect(35, 40, 30, 20)},
        {"wider logo", QSize(300, 300), QSize(900, 300), QRect(-20, 0, 60, 20)},
        {"odd remainder dropped", QSize(1501, 301), QSize(450, 300), QRect(35, 0, 30, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVector<QRect>{c.expected}, LogoPlacement(c.client, c.logo, kLogoCentred, 15, 15)) << c.name;
    // An empty logo yields no tiles; a tiling step of zero would never reach the edge.
    EXPECT_TRUE(LogoPlacement(QSize(300, 300), QSize(0, 0), kLogoTiled, 15, 15).isEmpty());
}

TEST_F(MainBackgroundTest, FirstStartTilesTheDefaultLogoOnLightGrey)
{
    writeLogo(QStringLiteral("Image/mainbg.jpg"));
    LoadMainBG(frm);
    ReDrawMainBG(frm);
    // 15856113 is 0xF1F1F1, the same in RGB and BGR order.
    EXPECT_EQ(15856113u, frm.color);
    ASSERT_TRUE(MainBGLogoLoaded());
    ASSERT_FALSE(frm.picture.isNull());
    // Forces the alpha byte to opaque so that only the colour is compared.
    EXPECT_EQ(qRgb(0, 0, 255), (frm.picture.pixel(0, 0) & 0xFFFFFF) | 0xFF000000);
    const int tileWidth = 30;  // one logo pixel per screen pixel
    // A second blue corner at x = 30 shows that the logo repeats, not merely that it was drawn
    // once.
    EXPECT_EQ(qRgb(0, 0, 255), frm.picture.pixel(tileWidth, 0) | 0xFF000000);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(MainBackgroundTest, MissingOrBrokenLogoLeavesTheColourAlone)
{
    // No logo file exists yet. This half must run first, because message records add up over the
    // test.
    LoadMainBG(frm);
    ReDrawMainBG(frm);
    EXPECT_FALSE(MainBGLogoLoaded());
    EXPECT_TRUE(frm.picture.isNull());
    EXPECT_TRUE(testMessages().records().empty()) << "a missing logo file is no failure";

    QFile broken(folder.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    SaveSetting(kApp, kSection, QStringLiteral("로고파일경로"), broken.fileName());
    LoadMainBG(frm);
    ReDrawMainBG(frm);
    EXPECT_FALSE(MainBGLogoLoaded());
    EXPECT_TRUE(frm.picture.isNull());
    ASSERT_EQ(1, testMessages().boxTexts().size());
    // Only the ending is compared, so the error text in front of it may vary.
    EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral(") in procedure LoadMainBG of Module modCompileEnv")));
}

TEST_F(MainBackgroundTest, MinimisedWindowIsNotPainted)
{
    writeLogo(QStringLiteral("Image/mainbg.jpg"));
    LoadMainBG(frm);
    frm.minimized = true;
    ReDrawMainBG(frm);
    // Loading alone does not repaint either; the count covers both calls.
    EXPECT_EQ(0, frm.repaints);
}

TEST_F(MainBackgroundTest, LayoutCommandsWriteOnlyWhenTheyChangeSomething)
{
    writeLogo(QStringLiteral("Image/mainbg.jpg"));
    LoadMainBG(frm);
    MainBGMenu(1, frm);  // already tiled
    // The tiled layout came from the default, so choosing it again must not create the key.
    EXPECT_EQ(QStringLiteral("<none>"), stored(QStringLiteral("로고배치형태")));
    EXPECT_EQ(0, frm.repaints);
    MainBGMenu(2, frm);
    EXPECT_EQ(QStringLiteral("1"), stored(QStringLiteral("로고배치형태")));
    EXPECT_EQ(kLogoCentred, MainBGLayout());
    EXPECT_EQ(1, frm.repaints);
    MainBGMenu(2, frm);
    EXPECT_EQ(1, frm.repaints);
    // An unknown command number is ignored.
    MainBGMenu(99, frm);
    EXPECT_EQ(1, frm.repaints);
}

TEST_F(MainBackgroundTest, RemovingAndRestoringTheDefaultLogo)
{
    writeLogo(QStringLiteral("Image/mainbg.jpg"));
    SaveSetting(kApp, kSection, QStringLiteral("로고배치형태"), QStringLiteral("1"));
    LoadMainBG(frm);
    MainBGMenu(4, frm);
    // Removal is stored as an empty path rather than by deleting the key, since an absent key
    // means the default logo.
    EXPECT_EQ(QString(), stored(QStringLiteral("로고파일경로")));
    EXPECT_FALSE(MainBGLogoLoaded());
    EXPECT_TRUE(frm.picture.isNull());
    const int repaints = frm.repaints;
    MainBGMenu(4, frm);  // already without a logo
    EXPECT_EQ(repaints, frm.repaints);
    MainBGMenu(5, frm);
    EXPECT_EQ(DefaultMainLogoPath(), stored(QStringLiteral("로고파일경로")));
    EXPECT_TRUE(MainBGLogoLoaded());
    EXPECT_EQ(kLogoCentred, MainBGLayout()) << "the logo comes back in the stored layout";
}

TEST_F(MainBackgroundTest, ColourCommandsAndTheTilingNotice)
{
    LoadMainBG(frm);  // tiled, no logo
    DialogService::pushDriver([](QDialog& d) {
        auto& dlg = static_cast<QColorDialog&>(d);
        dlg.setCurrentColor(QColor(0x11, 0x22, 0x33));
        dlg.accept();
    });
    MainBGMenu(6, frm);
    // The red 0x11, green 0x22 and blue 0x33 picked above, in BGR order; stored as decimal text,
    // "3351057".
    const quint32 chosen = 0x332211;
    EXPECT_EQ(QString::number(chosen), stored(QStringLiteral("배경색상")));
    EXPECT_EQ(chosen, frm.color);
    EXPECT_TRUE(frm.picture.isNull()) << "no logo: the colour alone";
    EXPECT_EQ(0, frm.boxesWhenColourSet) << "the chosen colour shows before the notice";
    EXPECT_EQ(0, frm.boxesWhenPainted);
    // The notice depends on the tiled layout alone: it appears here although no logo is loaded.
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(
        QStringLiteral(
            "로고가 타일형으로 배치되어 있으면 배경색이 적용되지 않습니다.\r\n\r\n가운데 배치 또는 로고를 없앨 경우만 적용됩니다."),
        testMessages().lastBox().text);

    // Cancelled: nothing changes.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    MainBGMenu(6, frm);
    EXPECT_EQ(QString::number(chosen), stored(QStringLiteral("배경색상")));
    // Still the one box from the first choice.
    EXPECT_EQ(1, testMessages().boxTexts().size());

    // Centred: the default colour comes back without the notice.
    SetMainBGLayout(kLogoCentred, frm);
    MainBGMenu(7, frm);
    EXPECT_EQ(QStringLiteral("15856113"), stored(QStringLiteral("배경색상")));
    EXPECT_EQ(15856113u, frm.color);
    EXPECT_EQ(1, testMessages().boxTexts().size());
}

TEST_F(MainBackgroundTest, DefaultColourWrittenDifferentlyCountsAsDefault)
{
    SaveSetting(kApp, kSection, QStringLiteral("배경색상"), QStringLiteral("15856113.0"));
    LoadMainBG(frm);
    // The stored text differs from "15856113" but reads as the same number, so the command finds
    // nothing to change: the text stays as written, and no notice appears despite the tiled
    // layout.
    MainBGMenu(7, frm);
    EXPECT_EQ(QStringLiteral("15856113.0"), stored(QStringLiteral("배경색상")));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(MainBackgroundTest, PictureDialogRemembersTheLastFolder)
{
    const QString logo = writeLogo(QStringLiteral("pictures/logo.png"));
    // Captured by reference and filled while the dialog is open, so it holds the folder seen by
    // the latest driver.
    QString openedIn;
    DialogService::pushDriver([&](QDialog& d) {
        // The file-name box looked up below exists only in Qt's own widget dialog; with a native
        // one, findChild would return null.
        auto& dlg = static_cast<QFileDialog&>(d);
        openedIn = dlg.directory().absolutePath();
        // Typed into the dialog's file-name box, as a user would.
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(logo);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // through the base still runs the file dialog's version.
        static_cast<QDialog&>(dlg).accept();
    });
    LoadMainBG(frm);
    MainBGMenu(3, frm);
    EXPECT_EQ(QDir(folder.path()).absolutePath(), openedIn) << "the first use opens in the program folder";
    EXPECT_EQ(logo, stored(QStringLiteral("로고파일경로")));
    EXPECT_TRUE(MainBGLogoLoaded());

    DialogService::pushDriver([&](QDialog& d) {
        openedIn = static_cast<QFileDialog&>(d).directory().absolutePath();
        d.reject();
    });
    // Cancelling returns an empty path, and the dialog still opens in the folder of the earlier
    // pick.
    EXPECT_EQ(QString(), ShowOpenPicture(QStringLiteral("t"), QString(), QString()));
    EXPECT_EQ(QFileInfo(logo).absolutePath(), openedIn);
    EXPECT_EQ(logo, stored(QStringLiteral("로고파일경로")));
}

}  // namespace
