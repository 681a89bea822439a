/*
 * Builds a period picker with two date boxes, a table of shortcut buttons and pairs of shift
 * buttons, and reports the period through m_text1, m_text2 and m_ok. A shortcut fills both boxes
 * and confirms at once, while a shift only rewrites the boxes and leaves the picker open. Both
 * take their arithmetic from EasyDateRules and first pass boxesMayBeLeft, as the OK button does.
 * The boxes are the working copy: confirm reads the result from them just before the dialog is
 * accepted.
 */
#include "controls/FrmEasyDate.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/EasyDateRules.h"
#include "core/Clock.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"

namespace {

// One line of the button table, measured in twips. Its indexes serve both as positions in the
// button arrays and as the numbers EasyDateRules expects, so the two numberings must change
// together.
struct Row {
    const char* label;
    int top;
    int firstShortcut;
    int shortcutCount;
    int firstShift;  // -1: no shift buttons
};

// The rows must cover shortcuts 0..26 and shifts 0..11 without gaps or overlaps, because buildRows
// creates buttons only for the indexes named here.
constexpr Row kRows[] = {
    {"일", 630, 0, 4, 0},     {"주", 1035, 4, 4, 2},     {"월", 1440, 8, 4, 4},     {"년", 1845, 12, 4, 6},
    {"분기", 2250, 16, 4, 8}, {"반기", 2655, 20, 2, 10}, {"최근", 3060, 22, 5, -1},
};

const char* const kShortcutCaptions[EasyDateRules::kShortcutCount] = {
    "그제",   "어제",      "오늘   日", "내일",     "지지난주",  "지난주",    "이번주   ", "다음주",    "지지난달",
    "지난달", "이번달 月", "다음달",    "지지난해", "지난해",    "올해   年", "다음해",    "1분기",     "2분기",
    "3분기",  "4분기",     "전반기",    "후반기",   "최근1개월", "최근2개월", "최근3개월", "최근6개월", "최근1년",
};

// The fifth position is also where the ◀ button stands, so only a row without shift buttons can
// hold five shortcuts.
constexpr int kShortcutLefts[] = {495, 1575, 2655, 3735, 4815};

void makeBold(QPushButton* button)
{
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
}

void paintButton(QPushButton* button, quint32 bgr)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colorFromBgr(bgr));
    button->setPalette(palette);
    button->setAutoFillBackground(true);
}

}  // namespace

FrmEasyDate::FrmEasyDate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmEasyDate"));
    setWindowTitle(QStringLiteral("기간 간편설정"));
    // The keys typed before it showed were meant for the window below.
    TakeOnlyKeysPressedAfterShown(*this);
    setFixedSize(Twips::toPixelsX(5970), Twips::toPixelsY(3510));
    buildTopStrip();
    buildRows();
    m_closeButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
    m_closeButton->setObjectName(QStringLiteral("cmdClose"));
    m_closeButton->setGeometry(Twips::toPixelRect(4815, 75, 1050, 420));
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter typed in a date box
    // could then press one of them.
    m_closeButton->setAutoDefault(false);
    // Rejecting bypasses confirm, so m_ok stays false and the texts stay as the caller set them.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Load: not confirmed, both boxes today, today's quarter and half-year marked.
    m_ok = false;
    // Only the boxes are filled here; m_text1 and m_text2 change through the setters or confirm.
    for (DateEntryGroup* group : m_groups)
        group->field()->showDate(Clock::today());
    markTodayButtons();
}

void FrmEasyDate::buildTopStrip()
{
    // Every focus move out of a box holding no date is refused, leaving the entry as typed.
    m_settings.AllowEmpty = false;
    m_settings.AutoTab = true;
    DateEntryGroup::Options options;
    options.spinFillsEmpty = false;
    const int lefts[2] = {90, 1935};
    for (int i = 0; i < 2; ++i) {
        const QString suffix = QStringLiteral("_%1").arg(i);
        // Both groups hold a pointer to the same m_settings, so a change there affects both boxes
        // at once.
        m_groups[i] = new DateEntryGroup(&m_settings, options, suffix, this);
        m_groups[i]->setObjectName(QStringLiteral("RectRound") + suffix);
        m_groups[i]->setGeometry(Twips::toPixelRect(lefts[i], 90, 1800, 390));
        m_groups[i]->setCancelsMove([](QWidget*) { return true; });
        QFont boxFont(QStringLiteral("굴림체"));
        boxFont.setPointSizeF(9.75);
        m_groups[i]->setFont(boxFont);
    }

    m_okButton = new QPushButton(QStringLiteral("확인(&O)"), this);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setGeometry(Twips::toPixelRect(3780, 75, 1005, 420));
    // Tab can reach the button, but a click leaves the focus in the date box. boxesMayBeLeft
    // depends on this to find the box being edited.
    m_okButton->setFocusPolicy(Qt::TabFocus);
    m_okButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        if (boxesMayBeLeft())
            confirm();
    });

    // The etched separator: a grey line with a white one under it.
    const quint32 colours[2] = {0xFFFFFF, 0x808080};
    const int tops[2] = {555, 540};
    for (int i = 1; i >= 0; --i) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line1_%1").arg(i));
        line->setGeometry(Twips::toPixelsX(90), Twips::toPixelsY(tops[i]), Twips::toPixelsX(5810), 1);
        // A plain QFrame draws nothing of its own, so the line is visible only through its filled
        // background.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, colorFromBgr(colours[i]));
        line->setPalette(palette);
    }
}

void FrmEasyDate::buildRows()
{
    QFont labelFont(QStringLiteral("굴림"), 9);
    labelFont.setBold(true);
    const QFont buttonFont(QStringLiteral("굴림체"), 9);
    int labelIndex = 0;
    for (const Row& row : kRows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(labelIndex++));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(Twips::toPixelRect(45, row.top, 420, 375));
        for (int k = 0; k < row.shortcutCount; ++k) {
            const int index = row.firstShortcut + k;
            auto* button = new QPushButton(QString::fromUtf8(kShortcutCaptions[index]), this);
            button->setObjectName(QStringLiteral("cmdTermCng_%1").arg(index));
            button->setFont(buttonFont);
            button->setFocusPolicy(Qt::TabFocus);
            button->setAutoDefault(false);
            // The half-years fill the row in two wide buttons.
            if (row.shortcutCount == 2)
                button->setGeometry(Twips::toPixelRect(k == 0 ? 495 : 2655, row.top, 2130, 375));
            else
                button->setGeometry(Twips::toPixelRect(kShortcutLefts[k], row.top, 1050, 375));
            // The index is captured by value because the handler runs long after this loop has
            // ended.
            connect(button, &QPushButton::clicked, this, [this, index] { applyShortcut(index); });
            m_shortcuts[index] = button;
        }
        if (row.firstShift < 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            // firstShift must be even, since Shift reads the direction from parity: the month row
            // starts at 4, so ◀ is 4 (back) and ▶ is 5 (forward).
            const int index = row.firstShift + k;
            auto* button = new QPushButton(k == 0 ? QStringLiteral("◀") : QStringLiteral("▶"), this);
            button->setObjectName(QStringLiteral("cmdMvDate_%1").arg(index));
            button->setFont(buttonFont);
            button->setFocusPolicy(Qt::TabFocus);
            button->setAutoDefault(false);
            button->setGeometry(Twips::toPixelRect(k == 0 ? 4815 : 5355, row.top, 510, 375));
            connect(button, &QPushButton::clicked, this, [this, index] { applyShift(index); });
            m_shifts[index] = button;
        }
    }
    // Today, this week, this month and this year have fixed indexes and can be marked here, once
    // the loop has created the buttons. The quarter and half-year depend on the date and are left
    // to markTodayButtons.
    makeBold(m_shortcuts[2]);
    paintButton(m_shortcuts[2], 0x00FF00);
    makeBold(m_shortcuts[6]);
    makeBold(m_shortcuts[10]);
    paintButton(m_shortcuts[10], 0x00FFFF);
    makeBold(m_shortcuts[14]);
    paintButton(m_shortcuts[14], 0xFFFF00);
}

void FrmEasyDate::markTodayButtons()
{
    const QDate today = Clock::today();
    // On 10 August this marks 16 + 7 / 3 = 18, and the next call marks 21.
    makeBold(m_shortcuts[EasyDateRules::CurrentQuarterShortcut(today)]);
    makeBold(m_shortcuts[EasyDateRules::CurrentHalfYearShortcut(today)]);
}

DateMaskEdit* FrmEasyDate::meDate(int index) const
{
    return m_groups[index]->field();
}

void FrmEasyDate::setText1(const QString& text)
{
    // Text that does not read as a date changes neither the box nor the stored text. For
    // "2024/5/3" the stored text keeps that spelling while the box shows 2024-05-03.
    if (const std::optional<QDate> date = DateText::ParseDate(text)) {
        m_text1 = text;
        meDate(0)->showDate(*date);
    }
}

void FrmEasyDate::setText2(const QString& text)
{
    if (const std::optional<QDate> date = DateText::ParseDate(text)) {
        m_text2 = text;
        meDate(1)->showDate(*date);
    }
}

bool FrmEasyDate::boxesMayBeLeft()
{
    // A button click does not take the focus from a box, so the box's leaving check runs here.
    for (DateEntryGroup* group : m_groups) {
        // Only the box with the focus is checked. passesCheck also accepts the text the box held
        // before it was entered, so passing does not prove that a complete date is there.
        if (group->field()->hasFocus() && !group->passesCheck()) {
            DateText::ShowInvalidDateMessage();
            return false;
        }
    }
    return true;
}

void FrmEasyDate::applyShortcut(int index)
{
    if (!boxesMayBeLeft())
        return;
    const std::optional<EasyDateRules::Period> period = EasyDateRules::Shortcut(index, Clock::today());
    // When the period falls outside the range, the boxes keep their dates and the picker stays
    // open.
    if (!period)
        return;
    // The boxes must be filled before confirm, which takes the result from them.
    meDate(0)->showDate(period->from);
    meDate(1)->showDate(period->to);
    confirm();
}

void FrmEasyDate::applyShift(int index)
{
    if (!boxesMayBeLeft())
        return;
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = meDate(i)->heldDate();
        // A shift needs two real dates, so each box is tested whatever its focus. The first one
        // without a date gets the message and then the focus, without the entering rule that would
        // replace its entry with today.
        if (!dates[i]) {
            DateText::ShowInvalidDateMessage();
            m_groups[i]->focusFieldQuietly();
            return;
        }
    }
    // A result beyond the dates a box can hold leaves the period as it is.
    const std::optional<EasyDateRules::Period> period = EasyDateRules::Shift(index, {*dates[0], *dates[1]});
    if (!period)
        return;
    // Nothing is confirmed here, so shifts can be repeated, each starting from the dates the last
    // one left in the boxes.
    meDate(0)->showDate(period->from);
    meDate(1)->showDate(period->to);
}

void FrmEasyDate::confirm()
{
    // The boxes are read as they stand, with no check at this point, and an empty one gives "".
    // The flag and texts are set before accept so that they are ready when the dialog ends.
    m_ok = true;
    m_text1 = meDate(0)->dateText();
    m_text2 = meDate(1)->dateText();
    accept();
}
