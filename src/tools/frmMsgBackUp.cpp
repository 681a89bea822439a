/*
 * Builds the fixed-size backup dialog: heading, band, notes naming the backup folder and four
 * buttons, laid out in twips that Twips turns into pixels. A button press goes through choose(),
 * which keeps its index in m_result and ends the dialog; Esc and the close box go through
 * reject(). The caller reads Result() once the dialog has ended.
 */
#include "tools/frmMsgBackUp.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "ui/Twips.h"

namespace {

constexpr int kDialogWidth = 6510;
constexpr int kDialogHeight = 4260;
constexpr int kButtonWidth = 1620;
constexpr int kButtonHeight = 795;

// Position and size come in twips, the font size in points; the parent owns the label returned.
QLabel* label(QWidget* parent, const QString& text, const QRect& twips, int pointSize, bool bold, const char* style)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QString::fromLatin1(style));
    l->setGeometry(Twips::toPixelRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return l;
}

}  // namespace

frmMsgBackUp::frmMsgBackUp(const QString& backupFolder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgBackUp"));
    setWindowTitle(QStringLiteral("데이터 백업"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(kDialogWidth), Twips::toPixelsY(kDialogHeight));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("frmMsgBackUp { background-color: #404040; }"));

    label(this, QStringLiteral("DATA백업"), {240, 180, 6000, 600}, 20, true, "color: white;")->setObjectName(QStringLiteral("lblHeading"));
    label(this, QStringLiteral("Data Backup"), {0, 840, kDialogWidth, 360}, 10, true,
          "color: white; background-color: #1f4e99; padding-left: 16px;")
        ->setObjectName(QStringLiteral("lblBand"));
    const QString notes = QStringLiteral("· 안전한 사용을 위하여 데이터를 백업하세요.\n"
                                         "· 문제 발생시 백업 데이터로 복구 가능합니다.\n"
                                         "· 하드백업 기본 폴더: [%1]\n"
                                         "· 서버백업(유료)은 고객지원센터로 신청하세요.")
                              .arg(backupFolder);
    QLabel* lblNotes = label(this, notes, {240, 1380, 6030, 1560}, 10, false, "color: #f0f0f0;");
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lblNotes->setWordWrap(true);
    lblNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The position is the result: ExecBackUpAuto switches on these indexes and choose() takes 3 as
    // cancel, so a new order here means changing both.
    const char* const captions[] = {"서버백업", "하드백업", "종 료", "취 소"};
    // Equal gaps beside and between the buttons: (6510 - 4 * 1620) / 5 = 6 twips, so they start at
    // 6, 1632, 3258 and 4884, and the last ends at 6504.
    const int gap = (kDialogWidth - 4 * kButtonWidth) / 5;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdResult_%1").arg(i));
        b->setGeometry(Twips::toPixelRect(gap + i * (kButtonWidth + gap), kDialogHeight - kButtonHeight - 180, kButtonWidth,
                                          kButtonHeight));
        QFont f = b->font();
        f.setPointSize(11);
        f.setBold(true);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: #2159b8; border: 1px solid #9fbfff; }"
                                        "QPushButton:default { border: 2px solid white; }"
                                        "QPushButton:focus { border: 2px solid #ffe680; }"));
        // Push buttons in a dialog are auto-default, and the focused one would take over Enter;
        // with that off, Enter stays with button 1 wherever the focus is.
        b->setAutoDefault(false);
        if (i == 1) {
            b->setDefault(true);
            b->setFocus();
        }
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
    }
}

void frmMsgBackUp::choose(int index)
{
    m_result = index;
    // done() does not pass through reject(), so the index just stored stands.
    done(index == 3 ? QDialog::Rejected : QDialog::Accepted);
}

void frmMsgBackUp::reject()
{
    // Esc, the close box and every other way out read as "취 소".
    m_result = 3;
    QDialog::reject();
}
