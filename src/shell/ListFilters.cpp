/*
 * Builds the widgets of a list window's filter and total bars and judges whether a chosen period
 * can be queried. Each builder creates its widgets as children of the bar or window it is given,
 * so Qt's parent deletes them and the returned structs hold plain pointers only. AddPeriod leaves
 * the check unticked; a window calls LoadIgnorePeriod afterwards to bring back the stored state,
 * and later clicks write it again. RefuseReversedPeriod reads the same box and check and belongs
 * before the query.
 */
#include "shell/ListFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>

#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "controls/DateMaskEdit.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace ListFilters {

namespace {

constexpr int kCaptionTop = 75;
constexpr int kCaptionHeight = 330;
// Caption and line caption share a middle line: 75 + 330 / 2 and 90 + 300 / 2 are both 240, half
// of a 480 bar. Change top and height together to keep texts and checks level.
constexpr int kLineCaptionTop = 90;
constexpr int kLineCaptionHeight = 300;
constexpr int kPlacesLeft = 60;
// One step holds the 960 offset to the box, the 2100 box and a gap of 150. The fourth box starts
// at 60 + 3 * 3210 + 960 = 10650 and ends at 12750, inside the 12900 bar; a wider box or step
// needs a wider bar.
constexpr int kPlacesStep = 3210;
constexpr int kPlacesCaptionWidth = 900;
constexpr int kPlacesBoxOffset = 960;
constexpr int kPlacesBoxTop = 75;
constexpr int kPlacesBoxWidth = 2100;
constexpr int kPlacesBoxHeight = 330;
constexpr int kPlacesBarWidth = 12900;
constexpr int kCheckTop = 90;
constexpr int kCheckWidth = 1200;
constexpr int kCheckHeight = 300;
constexpr int kTotalBarHeight = 480;
constexpr int kTotalLeft = 60;
constexpr int kTotalGap = 60;
constexpr int kTotalBoxTop = 45;
constexpr int kTotalBoxHeight = 390;
/// Back colour of the total box (&H00BBGGRR): pale cyan.
constexpr quint32 kTotalBack = 0xFFFFC0;

void place(QWidget* widget, const QRect& twips)
{
    WindowParts::Place(widget, twips.x(), twips.y(), twips.width(), twips.height());
}

}  // namespace

QLabel* Caption(QWidget* bar, const QString& name, const QString& text, int left, int width)
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(label, left, kCaptionTop, width, kCaptionHeight);
    return label;
}

QLabel* LineCaption(QWidget* bar, const QString& text, int left, int width)
{
    auto* label = new QLabel(text, bar);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(label, left, kLineCaptionTop, width, kLineCaptionHeight);
    return label;
}

Period AddPeriod(QWidget* bar, const QString& windowName, const QRect& boxTwips, int checkLeft, const QString& boxName)
{
    Period period;
    period.mbDate = new DUTerm(bar);
    period.mbDate->setObjectName(boxName);
    place(period.mbDate, boxTwips);
    period.chkTerm = new QCheckBox(kIgnorePeriod, bar);
    period.chkTerm->setObjectName(QStringLiteral("chkTerm"));
    WindowParts::Place(period.chkTerm, checkLeft, kCheckTop, kCheckWidth, kCheckHeight);
    // Listens to clicked, which setChecked does not emit, so restoring the state in
    // LoadIgnorePeriod writes nothing back. The name is captured by value because the handler
    // outlives this call.
    QObject::connect(period.chkTerm, &QCheckBox::clicked, period.chkTerm, [windowName](bool ticked) {
        SaveSetting(g_sAppTitle, windowName, kIgnorePeriod, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return period;
}

void LoadIgnorePeriod(QCheckBox& check, const QString& windowName)
{
    // toInt gives 0 for text that is no number, so a damaged setting counts as unticked.
    check.setChecked(GetSetting(g_sAppTitle, windowName, kIgnorePeriod, QStringLiteral("0")).toInt() != 0);
}

bool PeriodReversed(const QString& from, const QString& to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate start = QDate::fromString(from, format);
    const QDate end = QDate::fromString(to, format);
    // Both validity tests are needed: an invalid QDate sorts before every valid one, so
    // "2024-05-01" with an empty end would otherwise count as reversed. Equal dates are a period
    // of one day and pass.
    return start.isValid() && end.isValid() && start > end;
}

bool RefuseReversedPeriod(const Period& period)
{
    // A window without a period passes an empty Period and is let through here. A period without a
    // check counts as one that applies. The order of the tests keeps the null pointers from being
    // used.
    if (!period.mbDate || (period.chkTerm && period.chkTerm->isChecked())
        || !PeriodReversed(period.mbDate->Text1(), period.mbDate->Text2()))
        return false;
    MsgPlain(kReversedPeriodText);
    period.mbDate->meDate(0)->setFocus(Qt::OtherFocusReason);
    return true;
}

QComboBox* ListBox(QWidget* bar, const QString& name, const QRect& twips)
{
    auto* box = new QComboBox(bar);
    box->setObjectName(name);
    place(box, twips);
    return box;
}

DUText* TextBox(QWidget* bar, const QString& name, const QRect& twips)
{
    auto* box = new DUText(bar);
    box->setObjectName(name);
    box->setIMEMode(10);
    place(box, twips);
    return box;
}

Places AddPlaces(QWidget* window, int top, int height)
{
    Places places;
    places.pnlTop1 = WindowParts::Bar(window, QStringLiteral("pnlTop1"));
    WindowParts::Place(places.pnlTop1, 0, top, kPlacesBarWidth, height);
    const QString names[4] = {QStringLiteral("반출현장 :"), QStringLiteral("반출업체 :"), QStringLiteral("반입현장 :"),
                              QStringLiteral("반입업체 :")};
    // The place in names, the object name, the index and the slot in txtSelect all come from the
    // same i, so reordering the captions changes which filter a box stands for.
    for (int i = 0; i < 4; ++i) {
        const int left = kPlacesLeft + i * kPlacesStep;
        LineCaption(places.pnlTop1, names[i], left, kPlacesCaptionWidth);
        DUText* box = new DUText(places.pnlTop1);
        box->setObjectName(QStringLiteral("txtSelect_%1").arg(i));
        box->setIndex(i);
        WindowParts::Place(box, left + kPlacesBoxOffset, kPlacesBoxTop, kPlacesBoxWidth, kPlacesBoxHeight);
        places.txtSelect[i] = box;
    }
    return places;
}

Total AddTotal(QWidget* window, int top, int barWidth, int captionWidth, int boxWidth)
{
    Total total;
    total.pnlTop1 = WindowParts::Bar(window, QStringLiteral("pnlTop1"));
    WindowParts::Place(total.pnlTop1, 0, top, barWidth, kTotalBarHeight);
    QLabel* caption =
        Caption(total.pnlTop1, QStringLiteral("lblPriceSum"), QStringLiteral("총합계금액 :"), kTotalLeft, captionWidth);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    DUText* box = new DUText(total.pnlTop1);
    box->setObjectName(QStringLiteral("txtPriceSum"));
    box->setAcceptType(1);
    box->setShowSeparate(true);
    // Disabled, so the user can neither type into the total nor tab to it; the program still sets
    // its text.
    box->setEnabled(false);
    box->setBackColor(kTotalBack);
    QFont large(QStringLiteral("굴림"));
    large.setPointSizeF(14.25);
    large.setBold(true);
    box->setFont(large);
    box->setText(QStringLiteral("0"));
    // The box follows the caption's width: with a caption of 1500 it starts at 60 + 1500 + 60 =
    // 1620.
    WindowParts::Place(box, kTotalLeft + captionWidth + kTotalGap, kTotalBoxTop, boxWidth, kTotalBoxHeight);
    total.txtPriceSum = box;
    return total;
}

}  // namespace ListFilters
