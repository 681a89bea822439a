// A new site typed through the real Korean input method (ibus-hangul, 2-set keys sent through the X
// server) with clicks from box to box and on 저장, and with the focus given to another program right
// after it: done while the program's thread is held, the site is stored as the same actions store it
// on a computer that is not busy.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <map>

#include "SiteTypingFixture.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmSite_Admin.h"
#include "support/Readiness.h"
#include "support/RealInputMethod.h"
#include "support/ScriptedMessageService.h"
#include "support/ShownFloatMessages.h"
#include "support/UserInput.h"
#include "ui/FrmFloatMsg.h"

namespace {

enum SiteField { EmpName, Name };

using RealInputMethod::Action;
using RealInputMethod::typing;

class SiteWindowHeldInputRealImeTest : public SiteTyping<MasterWindowTest> {
protected:
    /// Does the actions as on a computer that is not busy, or all while the program's thread is held.
    static void perform(const QList<Action>& actions, bool held)
    {
        const QString failed = RealInputMethod::act(actions, held);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
};

// 담당직원 typed, a click on 현장명, the name typed, a click on 저장, Esc: each box takes what was typed in
// it, the name whole whether it ends in a number or in a syllable still being composed as 저장 is
// clicked, however late the program takes the clicks in.
TEST_F(SiteWindowHeldInputRealImeTest, BoxesTypedThenClickedFromBoxToBoxAndOnSaveKeepWhatWasTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    const struct {
        const char* name;
        std::initializer_list<const char*> keys;
    } names[] = {{"평택 물류 32", {"vudxor", "space", "anffb", "space", "32"}}, {"평택 물류", {"vudxor", "space", "anffb"}}};
    for (const auto& name : names) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(testing::Message() << name.name << (held ? ", the program held" : ", the program not busy"));
            const QStringList stored = sitesTyped([&](QDialog& d) {
                auto* save = d.findChild<QPushButton*>(QStringLiteral("btnSave"));
                ASSERT_NE(nullptr, save);
                // 최영호.
                perform({typing(RealInputMethod::keys({"chldudgh"}), 0), RealInputMethod::clickOn(*field(d, Name)),
                         typing(RealInputMethod::keys(name.keys), 0), RealInputMethod::clickOn(*save),
                         typing(RealInputMethod::keys({"Escape"}), 0)},
                        held);
            });
            EXPECT_EQ((QStringList{QString::fromUtf8(name.name) + QStringLiteral("/최영호/0")}), stored);
        }
    }
}

// 담당직원 and the name typed and saved with F2, then the focus given to another program before the
// program has taken the keys in, some keys typed there, and the focus given back once the program has
// caught up: the site is stored as typed, the other program gets exactly its own keys, and back in the
// dialog the next site is typed as composed. The program is held as it starts and again as the focus
// enters the name, while the keys for the other program are typed.
TEST_F(SiteWindowHeldInputRealImeTest, ASiteTypedBeforeTheFocusWentToAnotherProgramIsStoredAsTyped)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    RealInputMethod::OtherProgram other;
    ASSERT_TRUE(other.ready());
    // 최영호 Enter 평택 물류 32 F2; then 이 Enter 광주 공장 F2 Esc.
    const QStringList site = RealInputMethod::keys({"chldudgh", "Return", "vudxor", "space", "anffb", "space", "32", "F2"});
    const QStringList next = RealInputMethod::keys({"dl", "Return", "rhkdwn", "space", "rhdwkd", "F2", "Escape"});
    std::unique_ptr<RealInputMethod::HeldActions> holding;
    const QStringList stored = sitesTyped([&](QDialog& d) {
        holding = std::make_unique<RealInputMethod::HeldActions>(
            QList<QList<Action>>{{typing(site, 0), RealInputMethod::focusTo(other.window())},
                                 {typing(RealInputMethod::keys({"asdfghjkl"}), 15)}},
            RealInputMethod::focusEntersTextBoxOf(d));
        holding->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSites().isEmpty(); }, 30000)) << "the site was not stored";
        EXPECT_EQ(QString(), RealInputMethod::act({RealInputMethod::focusTo(quint32(d.winId()))}));
        EXPECT_TRUE(Readiness::active(&d)) << "the focus did not come back to the dialog";
        EXPECT_EQ(QString(), RealInputMethod::act({typing(next, 12)}));
    });
    EXPECT_TRUE(holding && holding->done()) << (holding ? holding->failure().toStdString() : std::string());
    EXPECT_EQ((QStringList{QStringLiteral("평택 물류 32/최영호/0"), QStringLiteral("광주 공장/이/0")}), stored);
    EXPECT_EQ(QStringLiteral("asdfghjkl"), other.keysPressed()) << "the other program got other keys than its own";
}

// 최영호 typed into 담당직원, its 호 still being composed, and the focus given to another program that uses
// the input method too: 담당직원 keeps 최영호. The focus given back, Enter and the name stored it whole.
TEST_F(SiteWindowHeldInputRealImeTest, ASyllableBeingComposedAsTheFocusGoesToAnotherProgramIsKept)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    RealInputMethod::OtherImeProgram other;
    ASSERT_TRUE(other.ready());
    QString keptWhileAway;
    const QStringList stored = sitesTyped([&](QDialog& d) {
        perform({typing(RealInputMethod::keys({"chldudgh"}), 0)}, false);
        EXPECT_EQ(QString(), RealInputMethod::waitUntilTakenIn());
        perform({RealInputMethod::focusTo(other.window())}, false);
        EXPECT_TRUE(other.waitUntilFocused()) << "the other program did not take the focus";
        EXPECT_TRUE(Readiness::until([&] { return !d.isActiveWindow(); }));
        // What the input method does as it moves its focus comes over its own connection: given its time.
        (void)Readiness::until([&] { return field(d, EmpName)->Text() == QStringLiteral("최영호"); });
        keptWhileAway = field(d, EmpName)->Text();
        perform({RealInputMethod::focusTo(quint32(d.winId()))}, false);
        EXPECT_TRUE(Readiness::active(&d)) << "the focus did not come back to the dialog";
        perform({typing(RealInputMethod::keys({"Return", "vudxor", "space", "anffb", "F2", "Escape"}), 0)}, false);
    });
    EXPECT_EQ(QStringLiteral("최영호"), keptWhileAway);
    EXPECT_EQ((QStringList{QStringLiteral("평택 물류/최영호/0")}), stored);
}

}  // namespace
