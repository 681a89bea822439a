#pragma once
#include <QDialog>
#include <QString>

class QCalendarWidget;

/// The calendar picker "날짜 선택": one month calendar in a small modal window. The caller creates
/// one per pick, sets `Text` to its field's text, moves it next to the field, runs it through
/// ExecDialog and reads `Text` back ("" means no date), then releases it.
///
/// A click on a day or Enter chooses the date ("YYYY-MM-DD") and closes; Escape or the close box
/// closes and leaves `Text` as the caller set it. The picker never moves itself.
class FrmCalendar final : public QDialog {
    Q_OBJECT
public:
    explicit FrmCalendar(QWidget* parent = nullptr);

    /// The picker's date: "" until set, the caller's text when that read as a date, or the chosen
    /// date as "YYYY-MM-DD". Stays readable after the window has closed.
    QString Text() const { return m_text; }
    /// Keeps `text` unchanged and shows its date when it reads as a date (DateText::ParseDate);
    /// any other text (the empty mask, an impossible date, "") is ignored.
    void setText(const QString& text);

    /// The month view (objectName "MonthView1").
    QCalendarWidget* monthView() const { return m_monthView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QDate& date);

    QCalendarWidget* m_monthView = nullptr;
    QString m_text;
};
