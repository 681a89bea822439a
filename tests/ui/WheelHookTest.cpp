/*
 * Sends made-up wheel turns to widgets and checks which of them the wheel hook hands to its
 * target, with what values and at what moment. A fake preview is both the hooked window and the
 * target: it records each call along with its scroll position, so a test can compare the
 * forwarding with the preview's own scrolling. The hook is set through free functions and outlives
 * a single test body, so the fixture takes it off after each test, while its preview still exists.
 */
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

#include "ui/modWheelMS.h"
#include "support/Readiness.h"

namespace {

struct WheelCall {
    qint32 fwKeys;
    qint32 zDelta;
    qint32 xPos;
    qint32 yPos;
    // Tells the order of events: a value still unchanged here means the call came before the area
    // scrolled.
    int scrollAtCall;
};

// The preview window as the hook sees it: a scroll area showing a tall page, a caption label beside it.
class FakePreview final : public QWidget, public MouseWheelTarget {
public:
    FakePreview()
    {
        auto* layout = new QVBoxLayout(this);
        caption = new QLabel(QStringLiteral("미리보기"), this);
        area = new QScrollArea(this);
        auto* page = new QWidget;
        // Far higher than the 300-pixel window, so the vertical bar has room to move; with a page
        // that fits, the scroll checks would fail.
        page->setFixedSize(300, 3000);
        area->setWidget(page);
        layout->addWidget(caption);
        layout->addWidget(area);
        resize(400, 300);
    }

    void MouseWheel(qint32 fwKeys, qint32 zDelta, qint32 xPos, qint32 yPos) override
    {
        calls.push_back({fwKeys, zDelta, xPos, yPos, area->verticalScrollBar()->value()});
    }

    QLabel* caption;
    QScrollArea* area;
    std::vector<WheelCall> calls;
};

// One turn of the wheel over a widget, delivered as the platform delivers it: to the widget under the
// pointer first, and on to its parents while nobody takes it. Each turn has its own time stamp.
void turnWheel(QWidget* over, int delta, Qt::MouseButtons buttons = {}, Qt::KeyboardModifiers mods = {})
{
    // Static, so the stamps go on rising across tests: 1016, 1032, 1048. Two turns with the same
    // place and delta differ only in this stamp.
    static quint64 timestamp = 1000;
    const QPointF local(5, 5);
    const QPointF global = over->mapToGlobal(local);
    // The pixel delta stays empty and the angle delta carries the turn, in eighths of a degree:
    // 120 is one notch of 15 degrees.
    QWheelEvent event(local, global, QPoint(), QPoint(0, delta), buttons, mods, Qt::NoScrollPhase, false);
    event.setTimestamp(timestamp += 16);
    // Delivered before the call returns, so a test can check the result at once without running
    // the event loop.
    QApplication::sendEvent(over, &event);
}

class WheelHookTest : public testing::Test {
protected:
    void SetUp() override
    {
        preview.show();
        ASSERT_TRUE(Readiness::exposed(&preview));
    }
    // Also runs after tests that have unhooked already or deleted the hooked window, so
    // UnhookWheel must accept having nothing hooked.
    void TearDown() override { UnhookWheel(); }

    int scroll() const { return preview.area->verticalScrollBar()->value(); }

    FakePreview preview;
};

TEST_F(WheelHookTest, TheWheelReachesMouseWheelBeforeThePreviewScrolls)
{
    HookWheel(&preview, &preview);
    // Starts away from 0: if the area scrolled first, the recorded position would be above 100.
    preview.area->verticalScrollBar()->setValue(100);

    turnWheel(preview.area->viewport(), -120);

    ASSERT_EQ(1u, preview.calls.size()) << "the scroll area hands the turn on to its scroll bar: one call";
    EXPECT_EQ(-120, preview.calls[0].zDelta) << "one notch towards the user";
    EXPECT_EQ(100, preview.calls[0].scrollAtCall) << "MouseWheel runs before the preview's own scrolling";
    EXPECT_GT(scroll(), 100) << "the preview's own wheel handling still runs";
}

TEST_F(WheelHookTest, EveryTurnIsForwardedOnce)
{
    HookWheel(&preview, &preview);
    turnWheel(preview.area->viewport(), -120);
    turnWheel(preview.area->viewport(), -120);
    turnWheel(preview.caption, 120);
    ASSERT_EQ(3u, preview.calls.size()) << "turns following each other are not taken for repeats";
    EXPECT_EQ(120, preview.calls[2].zDelta);
}

TEST_F(WheelHookTest, PassesKeysAndScreenPosition)
{
    HookWheel(&preview, &preview);
    turnWheel(preview.caption, 240, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);

    ASSERT_EQ(1u, preview.calls.size()) << "a turn passed up from a control that leaves it is forwarded once";
    const WheelCall& call = preview.calls[0];
    EXPECT_EQ(WheelKeys::kLeftButton | WheelKeys::kShift | WheelKeys::kControl, call.fwKeys);
    EXPECT_EQ(240, call.zDelta);
    // The same local point (5, 5) that turnWheel uses, so both sides map to one screen position.
    const QPoint global = preview.caption->mapToGlobal(QPoint(5, 5));
    EXPECT_EQ(global.x(), call.xPos);
    EXPECT_EQ(global.y(), call.yPos);
}

TEST_F(WheelHookTest, AfterUnhookTheWheelOnlyScrolls)
{
    HookWheel(&preview, &preview);
    UnhookWheel();
    turnWheel(preview.area->viewport(), -120);
    EXPECT_TRUE(preview.calls.empty());
    EXPECT_GT(scroll(), 0);
    EXPECT_EQ(nullptr, HookedWheelWindow());
}

TEST_F(WheelHookTest, HookingASecondWindowReplacesTheFirst)
{
    FakePreview second;
    second.show();
    ASSERT_TRUE(Readiness::exposed(&second));
    HookWheel(&preview, &preview);
    HookWheel(&second, &second);

    turnWheel(preview.area->viewport(), -120);
    EXPECT_TRUE(preview.calls.empty()) << "the first window is no longer hooked";
    turnWheel(second.area->viewport(), -120);
    EXPECT_EQ(1u, second.calls.size());

    // Comes before the local second window is destroyed; its count must then stay at 1 from the
    // turn above.
    UnhookWheel();
    turnWheel(second.area->viewport(), -120);
    EXPECT_EQ(1u, second.calls.size());
}

TEST_F(WheelHookTest, WheelOverOtherWindowsIsNotForwarded)
{
    // Has no parent, so a turn it leaves untaken cannot travel up to the preview.
    QLabel other(QStringLiteral("다른 창"));
    other.show();
    HookWheel(&preview, &preview);
    turnWheel(&other, -120);
    EXPECT_TRUE(preview.calls.empty());
}

TEST_F(WheelHookTest, TheHookEndsWithItsWindow)
{
    // On the heap, so it can be deleted while still hooked.
    auto* doomed = new FakePreview;
    HookWheel(doomed, doomed);
    delete doomed;
    EXPECT_EQ(nullptr, HookedWheelWindow());
    turnWheel(preview.area->viewport(), -120);  // must not reach the deleted target
    EXPECT_TRUE(preview.calls.empty());
}

}  // namespace
