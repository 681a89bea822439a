#pragma once
#include <QString>
#include <vector>

class QWidget;
class SSPanel;

/// Lays an edit window's fields out in its 3-D bars, from the top down: each bar a raised panel across
/// the window, each field on a line behind its label panel (`pnlLabel`, numbered in the order made).
/// Sizes in twips: lines 360 apart, fields 315 high, labels 1335 wide.
///
///     FormBars bars(this, 7815);
///     bars.beginBar(QStringLiteral("pnlBar_0"));
///     bars.line(QStringLiteral("*LogIn ID"), txtData[0]);
///     bars.line(QStringLiteral("*비밀번호"), txtData[1], QStringLiteral("*비밀번호확인"), txtData[2]);
///     bars.endBar();
class FormBars {
public:
    static constexpr int kMargin = 60;
    static constexpr int kBarGap = 45;
    static constexpr int kLineTop = 75;
    static constexpr int kLinePitch = 360;
    static constexpr int kFieldHeight = 315;
    static constexpr int kLabelWidth = 1335;
    static constexpr int kLabelGap = 30;

    /// The window and its inner width.
    FormBars(QWidget* window, int innerWidth);

    /// Starts a bar below the last one.
    SSPanel* beginBar(const QString& name);
    /// A line with one field across the bar.
    void line(const QString& label, QWidget* field);
    /// A line with two fields side by side, each as wide as its half allows or fieldWidth when given.
    void line(const QString& label1, QWidget* field1, const QString& label2, QWidget* field2, int fieldWidth = 0);
    /// A line with a field of the given width, followed by a small control (a button of the field) when
    /// one is given.
    void line(const QString& label, QWidget* field, int fieldWidth, QWidget* after = nullptr, int afterWidth = 0);
    /// A field of the given height across the bar (a note box), its label at its top.
    void area(const QString& label, QWidget* field, int height);
    /// Ends the bar below its last line.
    void endBar();
    /// A bar of a given height whose controls the window places itself.
    SSPanel* fixedBar(const QString& name, int height);

    /// Where the next bar starts.
    int top() const { return m_top; }
    /// The width of a bar.
    int barWidth() const { return m_innerWidth - 2 * kMargin; }
    /// The label panels made so far.
    const std::vector<SSPanel*>& labels() const { return m_labels; }

private:
    SSPanel* label(const QString& caption, int left, int top, int height = kFieldHeight);
    void field(QWidget* widget, int left, int top, int width, int height = kFieldHeight);

    QWidget* m_window;
    int m_innerWidth;
    int m_top = kMargin;
    SSPanel* m_bar = nullptr;
    int m_lineTop = 0;
    std::vector<SSPanel*> m_labels;
};
