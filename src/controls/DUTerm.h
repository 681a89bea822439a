#pragma once
#include "controls/DateControlBase.h"

class DateMaskEdit;
class QToolButton;

/// The period box: two date parts side by side, the from-date (`meDate_0`, `udMvDay_0`, `cmdCaln_0`
/// in `RectRound_0`) and the to-date (index 1), each behaving like the date box, with the orange
/// "▼" button `cmdAdvn` between them that opens the period picker FrmEasyDate for both dates.
/// `Text1` and `Text2` read "YYYY-MM-DD", "" for an empty part, or a partial entry as shown. The
/// order of the two dates is never checked. A new period box shows today in both parts.
/// See DateControlBase for the settings and events.
///
/// Value() / setValueQuietly() hold the period as one text, the from-date and the to-date joined by
/// "~" ("2024-05-01~2024-05-31"); the quiet write takes each side as a `Text1`/`Text2` write does
/// (a text without "~" goes to both parts), without `Change`.
class DUTerm final : public DateControlBase {
    Q_OBJECT
public:
    explicit DUTerm(QWidget* parent = nullptr);

    /// The from-date and the to-date, read and written like DateBoxBase::Text.
    QString Text1() const;
    void setText1(const QString& text);
    QString Text2() const;
    void setText2(const QString& text);

    /// Where the period picker opens: 0 left edges aligned, 1 right edges aligned, 2 centred on the
    /// period box; any other value leaves the picker where the platform puts it.
    int EasyDateShowPos() const { return m_easyDateShowPos; }
    void setEasyDateShowPos(int position);

    /// Both parts today.
    void ToDay();
    /// From the first day of today's month to today.
    void ThisMonth();
    /// From 1 January of today's year to today.
    void ThisYear();

    /// The font of the from-date; QWidget::setFont sets both parts.
    QFont Font() const;

    /// The from-date part (0) and the to-date part (1).
    DateMaskEdit* meDate(int index) const;
    DateEntryGroup* dateGroup(int index) const { return m_groups[index]; }
    QToolButton* cmdAdvn() const { return m_advance; }

    /// The "▼" button: opens the period picker placed by EasyDateShowPos and takes its period when
    /// confirmed; the focus then returns to the from-date.
    void openEasyDate();

    QString Value() const override;

    QSize sizeHint() const override;

protected:
    QWidget* entryWidget() const override;
    QWidgetList entryWidgets() const override;
    /// "ForeColor", "BackStyle", "BorderStyle", "Text1", "Text2", "AllowEmpty", "FocusEffect",
    /// "FocusEffectParam", "Font", "AutoTab", "EasyDateShowPos"; a missing "Text1" or "Text2" reads
    /// as today; stored texts are taken without a check.
    std::span<const StoredSetting> storedSettings() const override;
    void writeValueQuietly(const QString& value) override;
    void resizeEvent(QResizeEvent* event) override;
    int fittingWidth() const override;

private:
    bool focusedPartMayBeLeft();

    DateEntryGroup* m_groups[2] = {};
    QToolButton* m_advance = nullptr;
    int m_easyDateShowPos = 0;
};
