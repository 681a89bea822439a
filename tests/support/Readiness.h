#pragma once
#include <QTest>
#include <QWidget>
#include <utility>

/// The waits of a test for what it needs before it goes on: a window shown or active, a focus that moved, a
/// child program's answer, the events a step queued. A test waits for the condition itself, never for a
/// fixed time: a loaded machine (the whole suite beside other builds) may take seconds for what takes
/// milliseconds alone. The ceiling only guards against a hang; it is no measure of what is tested, and it
/// stays well under the time a test case may run in all.
namespace Readiness {

/// How long a wait goes on at most (milliseconds).
inline constexpr int kCeilingMs = 60000;

/// Serves the events until `ready` holds; false when it still did not after the ceiling.
template <class Ready>
[[nodiscard]] bool until(Ready&& ready)
{
    return QTest::qWaitFor(std::forward<Ready>(ready), kCeilingMs);
}

/// Serves the events until the window is the active one; false when it still was not after the ceiling.
[[nodiscard]] inline bool active(QWidget* window)
{
    return QTest::qWaitForWindowActive(window, kCeilingMs);
}

/// Serves the events until the window is shown on the screen; false when it still was not after the ceiling.
[[nodiscard]] inline bool exposed(QWidget* window)
{
    return QTest::qWaitForWindowExposed(window, kCeilingMs);
}

}  // namespace Readiness
