#pragma once
#include "controls/DateControlBase.h"

class DateMaskEdit;

/// Colour values as the controls store them: &H00BBGGRR, or a system colour with the high bit set
/// (&H80000005 is the window background).
QColor colorFromOle(quint32 value);

/// What the date box `DUDateAdv` and the older `duDate` have in common: one date part
/// (DateEntryGroup) with its properties and stored keys. `Text` reads "YYYY-MM-DD", "" for an empty
/// box, or a partial entry as shown. See DateControlBase for the settings and events.
///
/// Value() / setValueQuietly() work on `Text`: the quiet write shows a date as a `Text` write does,
/// without `Change`.
class DateBoxBase : public DateControlBase {
    Q_OBJECT
public:
    /// "" when the box is empty, otherwise the text as shown (a partial entry unchanged).
    QString Text() const;
    /// A text that reads as a date shows as "YYYY-MM-DD" (a time part dropped); any other text
    /// empties the box. No message; the focus is not touched.
    void setText(const QString& text);
    /// Shows today's date (Clock::today()).
    void ToDay();

    /// The text part's enabled state; QWidget::setEnabled enables or disables all parts together.
    bool Enabled() const;
    /// The text part's background (&H00BBGGRR or a system colour); default &H80000005.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour);

    QString Value() const override { return Text(); }

    DateMaskEdit* meDate() const;
    DateEntryGroup* parts() const { return m_parts; }

    QSize sizeHint() const override;

protected:
    DateBoxBase(DateEntryGroup::Options options, QWidget* parent);
    QWidget* entryWidget() const override;
    /// "ForeColor", "BackStyle", "BorderStyle", "Text", "AllowEmpty", "Enabled", "FocusEffect",
    /// "FocusEffectParam", "BackColor", "Font", "AutoTab"; "Text" is taken as stored without a check.
    std::span<const StoredSetting> storedSettings() const override;
    void writeValueQuietly(const QString& value) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    int fittingWidth() const override;

private:
    void applyBackColor();

    DateEntryGroup* m_parts = nullptr;
    quint32 m_backColor = 0x80000005;
};
