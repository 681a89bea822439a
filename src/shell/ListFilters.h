#pragma once
#include <QRect>
#include <QString>

class DUTerm;
class DUText;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class SSPanel;

/// The filter controls of list windows, in their house sizes (twips, measured from their bar): the
/// captions before the boxes, the period with its "기간무시" check, the text and list boxes, and the bar
/// with the total of the listed amounts.
namespace ListFilters {

/// The settings key (and the check's caption) of "ignore the period".
inline const QString kIgnorePeriod = QStringLiteral("기간무시");

/// A caption before a filter box, right-aligned on the bar's line.
QLabel* Caption(QWidget* bar, const QString& name, const QString& text, int left, int width);
/// An unnamed caption of the movement lists, right-aligned on the line of the checks (a little lower and
/// shorter than `Caption`).
QLabel* LineCaption(QWidget* bar, const QString& text, int left, int width);

/// The period of a list: the period box (`mbDate` unless named otherwise) and, to its right, the check
/// "기간무시" `chkTerm`.
struct Period {
    DUTerm* mbDate = nullptr;
    QCheckBox* chkTerm = nullptr;
};
/// Builds the period in the bar; each click of the check keeps its state in the window's setting
/// "기간무시" ("1" ticked, "0" not).
Period AddPeriod(QWidget* bar, const QString& windowName, const QRect& boxTwips, int checkLeft,
                 const QString& boxName = QStringLiteral("mbDate"));
/// Ticks the check as the window's setting "기간무시" keeps it (a number other than 0); unticked without.
void LoadIgnorePeriod(QCheckBox& check, const QString& windowName);

/// The message of a query refused because its period starts after it ends.
inline const QString kReversedPeriodText = QStringLiteral("조회기간의 시작일자가 종료일자보다 늦습니다.");
/// True when both dates are real dates "yyyy-mm-dd" and the first lies after the second. An empty or
/// partial date never makes a period reversed.
bool PeriodReversed(const QString& from, const QString& to);
/// Before a list's query: when the period applies (its "기간무시" is not ticked) and is reversed, shows
/// kReversedPeriodText in a plain box, puts the focus into the from-date and answers true: the query
/// is not to run, since it could only find nothing.
bool RefuseReversedPeriod(const Period& period);

/// A drop-down list of filter values.
QComboBox* ListBox(QWidget* bar, const QString& name, const QRect& twips);
/// A text box a filter text is typed into, in Hangul input mode.
DUText* TextBox(QWidget* bar, const QString& name, const QRect& twips);

/// The bar of the four places a movement is filtered by: `pnlTop1`, with the boxes `txtSelect_0..3`
/// (반출현장, 반출업체, 반입현장, 반입업체; box i has index i) behind their captions.
struct Places {
    SSPanel* pnlTop1 = nullptr;
    DUText* txtSelect[4] = {};
};
/// Builds the places bar in the window at the given top.
Places AddPlaces(QWidget* window, int top, int height);

/// The bar of a list's total: `pnlTop1` with the bold caption "총합계금액 :" (`lblPriceSum`) and, right of
/// it, the total box `txtPriceSum`: read-only, numbers with separators, large bold on pale cyan, showing 0.
struct Total {
    SSPanel* pnlTop1 = nullptr;
    DUText* txtPriceSum = nullptr;
};
/// Builds the total bar in the window at the given top.
Total AddTotal(QWidget* window, int top, int barWidth, int captionWidth, int boxWidth);

}  // namespace ListFilters
