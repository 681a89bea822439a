#pragma once
#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

/// The year and month lists of a report's filters (reports 1 and 5 to 10): cmbSelect_0, the year, and
/// cmbSelect_1, the month, drop-down lists without typing in one of the report's bars, each followed by
/// its label "년" or "월".
class ReportPeriodFilter : public QObject {
    Q_OBJECT
public:
    /// Places the lists in bar at the given lefts and widths (twips).
    ReportPeriodFilter(QWidget& bar, int yearLeft, int yearWidth, int monthLeft, int monthWidth);

    /// Fills the year list with "1990" to the current year + 10 and the month list with "01" to "12",
    /// each after clearing it, and selects the current year and month (Clock::today()).
    void fill();

    /// Selects the item of list index (0 year, 1 month) whose text equals the text: an empty text selects
    /// nothing, and when no item matches the last one stays selected.
    void SelectComboText(int index, const QString& text);

    /// The texts of the selections ("2011", "03").
    QString yearText() const;
    QString monthText() const;
    /// Their numbers; 0 when nothing is selected.
    int year() const;
    int month() const;

    QComboBox* list(int index) const { return m_list[index]; }

private:
    QComboBox* m_list[2] = {};
    QLabel* m_label[2] = {};
};
