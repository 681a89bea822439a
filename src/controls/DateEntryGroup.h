#pragma once
#include "controls/DUControlColours.h"
#include "controls/EntrySettings.h"
#include <QColor>
#include <QWidget>

#include <functional>

class DateMaskEdit;
class QToolButton;

/// One date part: the masked date field `meDate`, the up-down `udMvDay` (optional), the calendar
/// button `cmdCaln` and the grey border (optional), with the rules every date part follows:
/// - entering the field (focus colour; today's date for a field without a date unless AllowEmpty);
/// - the entry check when the focus leaves the field for another control of the same form (its
///   window or MDI child; window activation does not count) and before the up-down or calendar
///   button acts, with the invalid-date message and the focus back into the field; unless AllowEmpty
///   or the move is cancelled, a refused entry is taken back: the field shows what it held before it
///   was entered (an empty field stays empty), never a date the user did not type;
/// - the keys: the host events first (KeyDown, KeyPress, KeyUp, whose arguments the handler may
///   change, 0 switching the part's own handling off), then AutoTab moves and digit overwrite;
/// - the up-down (`MoveDay`) and the calendar picker.
/// Its objectName is given by the owner ("RectRound" or "RectRound_0"); the children are named
/// `meDate`, `udMvDay` (holding the arrows "Up" and "Down"), `cmdCaln` with the owner's suffix.
class DateEntryGroup final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// Shows the up-down arrows.
        bool spinArrows = true;
        /// Draws the grey border and insets the parts by 30 twips.
        bool border = true;
        /// A click on the up-down or the calendar button first runs the entry check and is dropped
        /// when it fails (the date box and period box). When false, a click on the calendar button
        /// runs the leaving rule first and then acts (the older date box).
        bool checkBeforeInnerButtons = true;
        /// An up-down click on an empty field shows today (the period picker leaves it empty).
        bool spinFillsEmpty = true;
    };

    /// `settings` is owned by the control and must outlive the group; `suffix` is appended to the
    /// children's names ("" or "_0").
    DateEntryGroup(const EntrySettings* settings, Options options, const QString& suffix, QWidget* parent);

    DateMaskEdit* field() const { return m_field; }
    QToolButton* calendarButton() const { return m_calendar; }
    /// The up arrow and the down arrow; null without the up-down.
    QToolButton* spinUpButton() const { return m_up; }
    QToolButton* spinDownButton() const { return m_down; }

    /// Decides, for a focus leaving the field with a failed check, whether the move is cancelled
    /// (the entry stays as typed) or whether it counts as left (the refused entry is taken back). By
    /// default every move counts as left.
    void setCancelsMove(std::function<bool(QWidget* newFocus)> cancelsMove);

    /// True when the field passes the entry check: a real date, empty with AllowEmpty, or the text the
    /// field held before it was entered (nothing of the user's to refuse).
    bool passesCheck() const;
    /// The entering rule: focus colour, then today's date for a field without a date unless
    /// AllowEmpty.
    void applyEnteringRule();
    /// Puts the focus into the field without running the entering rule.
    void focusFieldQuietly();
    /// The up-down step: a date moves `step` days (nothing beyond the dates a field can hold), an
    /// empty field shows today (when spinFillsEmpty), a partial entry stays.
    void MoveDay(int step);
    /// The calendar button: opens FrmCalendar under the field, takes its answer, puts the focus
    /// back into the field and raises DateClick when the answer changed the field.
    void openCalendar();

    /// Background of the field (&H00BBGGRR colour resolved by the owner).
    void setFieldBackground(const QColor& colour);

    QSize sizeHint() const override;
    /// The least width at which the field shows its widest date whole in its present font, with the
    /// buttons and gaps beside it. The group is never narrower: it keeps this as its minimum width and
    /// takes it again whenever its font changes.
    int fittingWidth() const;

signals:
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void Change();
    void DateClick();
    /// The field got the focus from the user or the program (not from window activation).
    void fieldEntered();
    /// The focus left the field for `newFocus` and the entry check passed.
    void fieldLeft(QWidget* newFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Width of the parts beside the field: the border's insets, the buttons and the gaps.
    int partsWidth() const;
    bool handleKeyPress(QKeyEvent* event);
    void onFocusEntered(Qt::FocusReason reason);
    void onFocusLeft(Qt::FocusReason reason);
    bool innerButtonMayAct();
    /// Shows the text the field held before it was entered.
    void takeBackRefusedEntry();
    void spin(int step);
    void layoutParts();

    const EntrySettings* m_settings;
    Options m_options;
    DateMaskEdit* m_field = nullptr;
    QWidget* m_spin = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_calendar = nullptr;
    std::function<bool(QWidget*)> m_cancelsMove;
    bool m_refocusing = false;
    bool m_fieldHasFocus = false;
    /// The field has been entered: m_textBeforeEntering holds its text from before that.
    bool m_entryOpen = false;
    QString m_textBeforeEntering;
};
