/*
 * Lets the user set the orientation, the four margins in inches and the preview zoom for the grid
 * held in g_objPrintSheet. The constructor builds the controls and then fills them from that
 * grid's print properties, turning twips into inches. The choices stay in the controls until
 * okClicked reads them all, turns the inches back into twips for the grid and stores the same
 * choices as settings. A margin box can be left half filled, so its text goes through filledMargin
 * both when the focus leaves the box and when OK reads it.
 */
#include "grid/print/FrmSPPrint_PageSetup.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "grid/print/FrmSPPrint_HeaderFooter.h"
#include "grid/print/SpreadPrintIcons.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"

namespace {

// The grid's margins are in twips, 1440 to the inch, while the boxes show inches: 720 twips
// appears as 0.50.
constexpr double kTwipsPerInch = 1440.0;

// One margin box: its label and the place of its edit field. An entry's index is also its index in
// m_margins, so a new order here must be matched in the constructor's loading part and in
// okClicked.
struct MarginBox {
    const char* label;
    int left, top;
};
// pagemargin(0) left, (1) right, (2) top, (3) bottom; places inside the margins frame, in twips.
const MarginBox kMarginBoxes[] = {{"Left:", 1140, 240}, {"Right:", 1140, 540}, {"Top:", 2880, 240}, {"Bottom:", 2880, 540}};

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(Twips::toPixelRect(l, t, w, h));
    return box;
}

}  // namespace

FrmSPPrint_PageSetup::FrmSPPrint_PageSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSPPrint_PageSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(4455), Twips::toPixelsY(4860));

    QGroupBox* orientation = frame(this, "Frame1", QStringLiteral("출력 방향 - 페이지 맞춤시 적용안됨"), 180, 143, 4035, 975);
    const char* captions[] = {"세로", "가로"};
    const int optionLeft[] = {960, 2700};
    const int imageLeft[] = {480, 2100};
    // Index 0 is portrait and index 1 landscape, here and in okClicked. Both buttons have the same
    // parent, so Qt keeps them exclusive.
    for (int i = 0; i < 2; ++i) {
        auto* image = new QLabel(orientation);
        image->setObjectName(QStringLiteral("Image1_%1").arg(i));
        image->setPixmap(SpreadPrintIcons::orientationPicture(i == 1));
        image->setGeometry(Twips::toPixelRect(imageLeft[i], 240, 630, 630));
        m_orientation[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), orientation);
        m_orientation[size_t(i)]->setObjectName(QStringLiteral("porientation_%1").arg(i));
        m_orientation[size_t(i)]->setGeometry(Twips::toPixelRect(optionLeft[i], 480, 900, 255));
    }

    QGroupBox* margins =
        frame(this, "Frame2_1", QStringLiteral("여백 설정 (inch) - 페이지 맞춤시 적용안됨"), 180, 1238, 4035, 975);
    for (int i = 0; i < 4; ++i) {
        const MarginBox& b = kMarginBoxes[i];
        auto* label = new QLabel(QString::fromLatin1(b.label), margins);
        // The label ends 20 twips before its box: for the left margin it runs from 420 to 1120,
        // and the box starts at 1140.
        label->setGeometry(Twips::toPixelRect(b.left - 720, b.top, 700, 255));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(margins);
        box->setObjectName(QStringLiteral("pagemargin_%1").arg(i));
        box->setGeometry(Twips::toPixelRect(b.left, b.top, 495, 255));
        // One digit before the point and two after it: a box covers 0.00 to 9.99 and takes no
        // sign. A position without a digit shows as "_".
        box->setInputMask(QStringLiteral("0.00;_"));
        box->installEventFilter(this);
        label->setBuddy(box);
        m_margins[size_t(i)] = box;
    }

    QGroupBox* headerFooter = frame(this, "Frame3", QStringLiteral("머릿말/꼬릿말 설정"), 180, 2303, 4095, 975);
    auto* editHeader = new QPushButton(QStringLiteral("머릿말/꼬릿말 변경"), headerFooter);
    editHeader->setObjectName(QStringLiteral("Command1"));
    editHeader->setGeometry(Twips::toPixelRect(600, 360, 2955, 375));
    // Keeps Enter on the OK button, which would otherwise give way to this one while it has the
    // focus.
    editHeader->setAutoDefault(false);
    connect(editHeader, &QPushButton::clicked, this, &FrmSPPrint_PageSetup::headerFooterClicked);

    QGroupBox* zoom = frame(this, "Frame2_0", QStringLiteral("미리보기 확대 설정"), 180, 3323, 4095, 855);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), zoom);
    zoomLabel->setGeometry(Twips::toPixelRect(360, 390, 660, 255));
    m_zoom = new QComboBox(zoom);
    m_zoom->setObjectName(QStringLiteral("Combo1"));
    m_zoom->setGeometry(Twips::toPixelRect(1080, 360, 2115, 300));
    m_zoom->setEditable(false);
    zoomLabel->setBuddy(m_zoom);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command2_0"));
    ok->setGeometry(Twips::toPixelRect(1560, 4343, 1095, 375));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2_1"));
    cancel->setGeometry(Twips::toPixelRect(3000, 4343, 1095, 375));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &FrmSPPrint_PageSetup::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loading: the grid's present margins, orientation and the preview's zoom.
    const SpreadPrintProps* props = g_objPrintSheet ? &SpreadPrintProps::of(*g_objPrintSheet) : nullptr;
    // With a scaling method set, orientation and margins can be seen but not edited. okClicked
    // still reads the disabled controls, so it writes back the values shown.
    if (props && props->PrintScalingMethod != 0) {
        for (QRadioButton* o : m_orientation)
            o->setEnabled(false);
        for (QLineEdit* m : m_margins)
            m->setEnabled(false);
    }
    // Without a grid the boxes stay blank, and a blank box reads as 0.00.
    if (props) {
        const int twips[] = {props->PrintMarginLeft, props->PrintMarginRight, props->PrintMarginTop, props->PrintMarginBottom};
        for (int i = 0; i < 4; ++i)
            m_margins[size_t(i)]->setText(QString::number(twips[i] / kTwipsPerInch, 'f', 2));
    }
    // An orientation other than 2, or a missing grid, shows as portrait, and OK then writes 1.
    const bool landscape = props && props->PrintOrientation == 2;
    m_orientation[landscape ? 1 : 0]->setChecked(true);
    m_zoom->addItems(SpreadPrint::zoomTexts());
    // The stored zoom is an index into the list: a number below 0 picks the first entry, one past
    // the end the last.
    m_zoom->setCurrentIndex(std::clamp(int(g_nPrintZoomType), 0, m_zoom->count() - 1));
}

QString FrmSPPrint_PageSetup::filledMargin(const QString& shown)
{
    QString text = shown;
    text.replace(QLatin1Char('_'), QLatin1Char('0'));
    return text;
}

bool FrmSPPrint_PageSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the box handles the loss of focus itself. The event is then passed on, so the
    // box still does its own work.
    if (event->type() == QEvent::FocusOut)
        for (QLineEdit* box : m_margins)
            if (watched == box)
                box->setText(filledMargin(box->displayText()));
    return QDialog::eventFilter(watched, event);
}

double FrmSPPrint_PageSetup::marginInches(int box) const
{
    // displayText keeps the blanks that text() would drop: "1._5" must read as 1.05, but without
    // its blank it would become 1.5. The gaps are filled here as well because Enter can press OK
    // while the focus is still in the box.
    return filledMargin(m_margins[size_t(box)]->displayText()).toDouble();
}

void FrmSPPrint_PageSetup::okClicked()
{
    // The list index itself is the zoom type: the same number goes to the preview, to
    // g_nPrintZoomType, which preselects the entry at the next opening, and to the settings.
    const int zoom = m_zoom->currentIndex();
    ApplyPreviewZoom(qint16(zoom));
    g_nPrintZoomType = qint16(zoom);
    const double left = marginInches(0);
    const double right = marginInches(1);
    const double top = marginInches(2);
    const double bottom = marginInches(3);
    const int orientation = m_orientation[0]->isChecked() ? 1 : 2;
    // Without a grid the choices are still stored below and the dialog closes as usual.
    if (g_objPrintSheet) {
        SpreadPrintProps& props = SpreadPrintProps::of(*g_objPrintSheet);
        // Rounded, not cut off: 0.69 inch is 993.6 twips and becomes 994.
        props.PrintMarginTop = int(std::lround(top * kTwipsPerInch));
        props.PrintMarginBottom = int(std::lround(bottom * kTwipsPerInch));
        props.PrintMarginLeft = int(std::lround(left * kTwipsPerInch));
        props.PrintMarginRight = int(std::lround(right * kTwipsPerInch));
        props.PrintOrientation = orientation;
    }
    // The shortest decimal text: 0.50 is stored as 0.5, 1.00 as 1.
    SpreadPrint::saveSetting(QStringLiteral("PrintMarginTop"), QString::number(top));
    SpreadPrint::saveSetting(QStringLiteral("PrintMarginBottom"), QString::number(bottom));
    SpreadPrint::saveSetting(QStringLiteral("PrintMarginLeft"), QString::number(left));
    SpreadPrint::saveSetting(QStringLiteral("PrintMarginRight"), QString::number(right));
    SpreadPrint::saveSetting(QStringLiteral("PrintOrientation"), QString::number(orientation));
    SpreadPrint::saveSetting(QStringLiteral("PrintZoomType"), QString::number(zoom));
    accept();
}

void FrmSPPrint_PageSetup::headerFooterClicked()
{
    // Nothing comes back from the editor to this dialog: its result is not looked at, and
    // okClicked writes no header or footer.
    FrmSPPrint_HeaderFooter editor(this);
    SpreadPrint::trackWindow(&editor);
    ExecDialog(editor);
}
