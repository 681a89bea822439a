/*
 * Runs a top-level window that shows one graph under a bar of controls; m_graph does the drawing,
 * page counting and printing, and the window feeds it values and options. A caller adds values
 * with AddData, then calls ReDrawGraph to show them, and ClearGraph before the next set. An option
 * goes from its control to the settings store and the graph, but the number boxes reach the graph
 * on a Refresh and the title only when printing. loadSettings brings the stored options back in
 * the constructor. m_page, counted from 1, is shared by the page buttons and the drawing.
 */
#include "grid/graph/FrmTLGraph.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cmath>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/SettingsStore.h"
#include "core/WholeNumber.h"
#include "core/modMsgBox.h"
#include "grid/graph/ucTLGraph.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modBasic.h"
#include "ui/modFrmCtrl.h"
#include "ui/modWinApi.h"

namespace {

// Settings are stored under this name, except the print title, which is kept under g_sAppTitle.
// Changing the text cuts the window off from what users have stored.
const QString kGraphApp = QStringLiteral("탈보GraphOCX");
const QString kConfig = QStringLiteral("Config");
const QString kTitleSection = QStringLiteral("Config_Form");
const QString kTitleKey = QStringLiteral("GraphA_인쇄제목");
// This key and the three below are used for saving; loadSettings reads the same entries by literal
// names, so a renamed key has to change in both places.
const QString kMaxColsKey = QStringLiteral("MaxCols");
const QString kMarginKey = QStringLiteral("MGBottom");
const QString kTypeKey = QStringLiteral("GraphType");
const QString kUnitKey = QStringLiteral("DataUnit");

// The display switches: caption of the box, settings key (the last has no blank, unlike its box), default.
struct Switch {
    const char* caption;
    const char* key;
    const char* defaultValue;
};
// The position of a row is the index of its check box, and loadSettings and SwitchClicked tie each
// index to a fixed graph setter. Reordering the rows means changing both.
const Switch kSwitches[4] = {
    {"값보기", "값보기", "0"},
    {"가로선", "가로선", "1"},
    {"막대채움", "막대채움", "1"},
    {"세로글자 회전", "세로글자회전", "0"},
};

// The colour buttons: caption of the label, settings key, default colour, dialog title.
struct ColorChoice {
    const char* label;
    const char* key;
    quint32 defaultColor;
};
// Row 0 is the bar colour and row 1 the line colour; ColorClicked picks the graph setter by that
// index.
const ColorChoice kColors[2] = {
    {"막대색상:", "막대색", 255},
    {"꺾은선색:", "꺾은선색", 16711680},
};

// Design geometry, twips.
constexpr int kMinSize = 5000;
constexpr int kTopBarHeight = 885;
constexpr int kListTop = 900;
constexpr int kInset = 45;
constexpr int kGap = 30;
constexpr int kButtonWidth = 1125;
// With kRowHeight the two rows end at 390 and 780 twips, inside the 885 of the bar.
constexpr int kRow1 = 90;
constexpr int kRow2 = 480;
constexpr int kRowHeight = 300;

const QString kNumberMessage = QStringLiteral("1이상의 수치만 입력가능합니다.");

// The keys hold Korean text, so they have to be decoded as UTF-8 and not as Latin-1.
QString setting(const char* key, const char* defaultValue)
{
    return GetSetting(kGraphApp, kConfig, QString::fromUtf8(key), QString::fromUtf8(defaultValue));
}

// A number box's text as a whole number (ties to even); a text that is no number, or a number too large
// for a whole number, counts 0.
int wholeNumber(const QString& text)
{
    if (!DUTextFormat::IsNumber(text))
        return 0;
    return WholeNumber::of<int>(std::nearbyint(QString(text).remove(QLatin1Char(',')).trimmed().toDouble())).value_or(0);
}

// A stored colour: its numeric value when that is an RGB colour (0 to 0xFFFFFF), else the default;
// a number beyond the range converted as it is would be undefined.
quint32 colorSetting(const ColorChoice& choice)
{
    const double value = DUTextFormat::LeadingValue(
        GetSetting(kGraphApp, kConfig, QString::fromUtf8(choice.key), QString::number(choice.defaultColor)));
    // Written as a negated range test so that a NaN, which fails every comparison, also ends in
    // the default.
    if (!(value >= 0 && value <= 0xFFFFFF))
        return choice.defaultColor;
    return quint32(value);
}

// Fifteen significant digits keep binary rounding noise out of the box and add no trailing zeros:
// 50 gives "50", 12.5 gives "12.5".
QString decimalText(double value)
{
    return QString::number(value, 'g', 15);
}

// The label belongs to its parent widget, so callers can drop the returned pointer.
QLabel* caption(const QString& text, QWidget* parent, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(Twips::toPixelRect(left, top, width, kRowHeight));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

FrmTLGraph::FrmTLGraph(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmTLGraph"));
    setWindowTitle(QStringLiteral("그래프"));
    // The size is set before the bar is built because buildTopBar takes the bar's width from the
    // window.
    resize(Twips::toPixelsX(13500), Twips::toPixelsY(9000));
    buildTopBar();

    m_pnlList = new SSPanel(QString(), this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    m_pnlList->move(0, Twips::toPixelsY(kListTop));
    m_picBoard = new QWidget(m_pnlList);
    m_picBoard->setObjectName(QStringLiteral("picBoard"));
    m_picBoard->setAutoFillBackground(true);
    QPalette white = m_picBoard->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_picBoard->setPalette(white);
    m_picBoard->move(Twips::toPixelsX(kInset), Twips::toPixelsY(kInset));
    m_graph = new ucTLGraph(m_picBoard);
    m_graph->setGeometry(0, 0, m_picBoard->width(), m_picBoard->height());

    SetFormStyle(this, true);
    // Needs every control and m_graph in place, since it writes to all of them.
    loadSettings();

    // The window sees the keys before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void FrmTLGraph::buildTopBar()
{
    m_pnlTop = new SSPanel(QString(), this);
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setGeometry(0, 0, width(), Twips::toPixelsY(kTopBarHeight));
    QWidget* bar = m_pnlTop;

    caption(QStringLiteral("Page:"), bar, 60, kRow1, 480);
    for (int i = 0; i < 2; ++i) {
        m_cmdMovePage[i] = new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), bar);
        SetControlIndex(m_cmdMovePage[i], QStringLiteral("cmdMovePage"), i);
        m_cmdMovePage[i]->setGeometry(Twips::toPixelRect(i == 0 ? 570 : 1530, kRow1, 300, kRowHeight));
        // Both buttons stay off until the first Refresh has counted the pages.
        m_cmdMovePage[i]->setEnabled(false);
        connect(m_cmdMovePage[i], &QPushButton::clicked, this, [this, i] { MovePage(i); });
    }
    m_lblPage = new QLabel(QStringLiteral("01/01"), bar);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setAlignment(Qt::AlignCenter);
    m_lblPage->setGeometry(Twips::toPixelRect(900, kRow1, 600, kRowHeight));
    m_lblDataCnt = new QLabel(QStringLiteral("총n건"), bar);
    m_lblDataCnt->setObjectName(QStringLiteral("lblDataCnt"));
    m_lblDataCnt->setGeometry(Twips::toPixelRect(1950, kRow1, 1100, kRowHeight));

    const struct {
        int index;
        const char* label;
        int left;
    } numbers[] = {{0, "칼럼수:", 3050}, {2, "하단여백:", 4550}};
    // Each box starts 800 twips after its label, which is 750 wide: the first label runs from 3050
    // to 3800 and its box from 3850 to 4450, clear of the next label at 4550.
    for (const auto& n : numbers) {
        caption(QString::fromUtf8(n.label), bar, n.left, kRow1, 750);
        QLineEdit* box = new QLineEdit(QStringLiteral("0"), bar);
        SetControlIndex(box, QStringLiteral("htMax"), n.index);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setGeometry(Twips::toPixelRect(n.left + 800, kRow1, 600, kRowHeight));
        m_htMax[n.index] = box;
        // The lambda outlives this function, so it captures a copy of the index and not n, which
        // refers to a local array.
        const int index = n.index;
        connect(box, &QLineEdit::textChanged, this, [this, index] { NumberChanged(index); });
        // Typing only stores the number; Enter, like the refresh button, makes the graph take it
        // over.
        connect(box, &QLineEdit::returnPressed, this, &FrmTLGraph::Refresh);
    }
    m_cmdRefresh = new QPushButton(bar);
    m_cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_cmdRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_cmdRefresh->setGeometry(Twips::toPixelRect(6030, kRow1 - 30, 420, kRowHeight + 60));
    connect(m_cmdRefresh, &QPushButton::clicked, this, &FrmTLGraph::Refresh);

    caption(QStringLiteral("그래프형:"), bar, 6500, kRow1, 850);
    m_cboGraphType = new QComboBox(bar);
    m_cboGraphType->setObjectName(QStringLiteral("cboGraphType"));
    m_cboGraphType->setGeometry(Twips::toPixelRect(7400, kRow1, 2000, kRowHeight));
    caption(QStringLiteral("자료단위:"), bar, 9450, kRow1, 850);
    m_cboUnit = new QComboBox(bar);
    m_cboUnit->setObjectName(QStringLiteral("cboUnit"));
    m_cboUnit->setGeometry(Twips::toPixelRect(10350, kRow1, 1200, kRowHeight));

    buildSecondRow();
}

void FrmTLGraph::buildSecondRow()
{
    QWidget* bar = m_pnlTop;
    for (int i = 0; i < 2; ++i) {
        caption(QString::fromUtf8(kColors[i].label), bar, i == 0 ? 60 : 1500, kRow2, 850);
        m_btnColor[i] = new chameleonButton(QString(), bar);
        SetControlIndex(m_btnColor[i], QStringLiteral("btnColor"), i);
        m_btnColor[i]->setGeometry(Twips::toPixelRect(i == 0 ? 950 : 2390, kRow2, 450, kRowHeight));
        // A flat swatch shows its colour as it is, without the style's shading.
        m_btnColor[i]->setFlat(true);
        m_btnColor[i]->setAutoFillBackground(true);
        connect(m_btnColor[i], &QPushButton::clicked, this, [this, i] { ColorClicked(i); });
    }
    // Each box ends 50 twips before the next one, and the last ends at 7750, before the title
    // label at 7800. A wider box means moving everything to its right.
    const int switchLeft[4] = {3050, 4050, 5050, 6250};
    const int switchWidth[4] = {950, 950, 1150, 1500};
    for (int i = 0; i < 4; ++i) {
        m_chkGrpStat[i] = new QCheckBox(QString::fromUtf8(kSwitches[i].caption), bar);
        SetControlIndex(m_chkGrpStat[i], QStringLiteral("chkGrpStat"), i);
        m_chkGrpStat[i]->setGeometry(Twips::toPixelRect(switchLeft[i], kRow2, switchWidth[i], kRowHeight));
        connect(m_chkGrpStat[i], &QCheckBox::toggled, this, [this, i] { SwitchClicked(i); });
    }
    caption(QStringLiteral("제목:"), bar, 7800, kRow2, 550);
    m_txtTitle = new QLineEdit(bar);
    m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
    m_txtTitle->setGeometry(Twips::toPixelRect(8400, kRow2, 3150, kRowHeight));
    connect(m_txtTitle, &QLineEdit::textChanged, this, &FrmTLGraph::TitleChanged);

    m_btnClose = new chameleonButton(QStringLiteral("닫기 &C"), bar);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    // The left edge of 0 is provisional for both buttons; Form_Resize moves them to the right end
    // of the bar.
    m_btnClose->setGeometry(Twips::toPixelRect(0, 60, kButtonWidth, 360));
    m_btnPrint = new chameleonButton(QStringLiteral("인쇄 F7"), bar);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPrint->setGeometry(Twips::toPixelRect(0, 450, kButtonWidth, 360));
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_btnPrint, &QPushButton::clicked, this, &FrmTLGraph::btnPrint_Click);
}

// Sets the controls and then the graph explicitly: the change handlers return at once while the
// window is hidden, so they neither pass these values on nor write them back to the store.
void FrmTLGraph::loadSettings()
{
    m_txtTitle->setText(GetSetting(g_sAppTitle, kTitleSection, kTitleKey, QString()));

    const double cols = DUTextFormat::LeadingValue(setting("MaxCols", "50"));
    // A stored column count below 1 is shown as 1. A fraction stays visible but is rounded for the
    // graph: 12.5 is shown as "12.5" and used as 12.
    m_htMax[0]->setText(cols < 1 ? QStringLiteral("1") : decimalText(cols));
    m_graph->setColsPerPage(wholeNumber(m_htMax[0]->text()));
    m_htMax[2]->setText(decimalText(DUTextFormat::LeadingValue(setting("MGBottom", "500"))));
    m_graph->setMarginBottom(wholeNumber(m_htMax[2]->text()));

    // Only the value 1 ticks a box; any other number leaves it clear.
    for (int i = 0; i < 4; ++i)
        m_chkGrpStat[i]->setChecked(DUTextFormat::LeadingValue(setting(kSwitches[i].key, kSwitches[i].defaultValue)) == 1);
    m_graph->setShowValues(m_chkGrpStat[0]->isChecked());
    m_graph->setHorzLines(m_chkGrpStat[1]->isChecked());
    m_graph->setBarFill(m_chkGrpStat[2]->isChecked());
    m_graph->setRotateLabels(m_chkGrpStat[3]->isChecked());

    // A stored index outside the list is passed over: list and graph stay as the fill left them.
    m_graph->FillGraphTypes(m_cboGraphType);
    const double type = DUTextFormat::LeadingValue(setting("GraphType", "0"));
    // The range is tested on the double, so the casts below cannot overflow. They cut off a
    // fraction: with two entries, 1.9 passes and selects index 1.
    if (type >= 0 && type < m_cboGraphType->count()) {
        m_cboGraphType->setCurrentIndex(int(type));
        m_graph->setGraphType(qint32(type));
    }
    m_graph->FillDataUnits(m_cboUnit);
    const double unit = DUTextFormat::LeadingValue(setting("DataUnit", "0"));
    if (unit >= 0 && unit < m_cboUnit->count()) {
        m_cboUnit->setCurrentIndex(int(unit));
        m_graph->setDataUnit(qint32(unit));
    }
    // Connected only now because filling a list and restoring its choice also change the current
    // index.
    connect(m_cboGraphType, &QComboBox::currentIndexChanged, this, &FrmTLGraph::GraphTypeChosen);
    connect(m_cboUnit, &QComboBox::currentIndexChanged, this, &FrmTLGraph::DataUnitChosen);

    for (int i = 0; i < 2; ++i) {
        const quint32 color = colorSetting(kColors[i]);
        m_btnColor[i]->setBackColor(color);
        m_btnColor[i]->setProperty("Tag", QString::number(color));
    }
    m_graph->setBarColor(m_btnColor[0]->BackColor());
    m_graph->setLineColor(m_btnColor[1]->BackColor());
    m_page = 1;
}

void FrmTLGraph::Show()
{
    // Subtracting the window's own centre from the screen's gives the top-left corner: a screen
    // centre of (960, 520) and a 900 x 600 window, whose centre is (449, 299), give (511, 221).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    showMaximized();
}

// The count label is brought up to date here and not in AddData, so this has to follow the last
// value added.
void FrmTLGraph::ReDrawGraph()
{
    m_lblDataCnt->setText(QStringLiteral("총 ") + QString::number(m_graph->DataCount()) + QStringLiteral("건"));
    Refresh();
}

// Leaves m_page as it is; the next Refresh fits it to the new number of pages.
void FrmTLGraph::ClearGraph()
{
    m_lblDataCnt->setText(QString());
    m_graph->ClearValues();
}

void FrmTLGraph::AddData(double fData, const QString& sName)
{
    m_graph->AddValue(fData, sName);
}

// UpdatePageButtons has to run before DrawGraph because it may correct m_page. The number boxes
// are passed on before that, so that pages are counted with the current settings. Override cursors
// stack, so the one set here needs its own restore.
void FrmTLGraph::Refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_graph->setColsPerPage(wholeNumber(m_htMax[0]->text()));
    m_graph->setMarginBottom(wholeNumber(m_htMax[2]->text()));
    UpdatePageButtons();
    m_graph->DrawGraph(m_page);
    QApplication::restoreOverrideCursor();
}

// Forces m_page into the range of existing pages as well as switching the buttons. With 3 pages, a
// page of 4 becomes 3 with only "back" enabled, and a page of 0 becomes 1 with only "forward"
// enabled.
void FrmTLGraph::UpdatePageButtons()
{
    const int n = m_graph->PageCount();
    if (m_page == 1 && n == 1) {
        m_cmdMovePage[0]->setEnabled(false);
        m_cmdMovePage[1]->setEnabled(false);
    } else if (m_page >= n) {
        m_page = n;
        m_cmdMovePage[1]->setEnabled(false);
        m_cmdMovePage[0]->setEnabled(true);
    } else if (m_page <= 1) {
        m_page = 1;
        m_cmdMovePage[0]->setEnabled(false);
        m_cmdMovePage[1]->setEnabled(true);
    } else {
        m_cmdMovePage[0]->setEnabled(true);
        m_cmdMovePage[1]->setEnabled(true);
    }
    m_lblPage->setText(QString::number(m_page) + QStringLiteral("/") + QString::number(n));
}

// Steps without a range check and relies on UpdatePageButtons, called through Refresh, to correct
// an overshoot.
void FrmTLGraph::MovePage(int index)
{
    m_page += index == 0 ? -1 : 1;
    Refresh();
}

void FrmTLGraph::GraphTypeChosen()
{
    if (!isVisible())
        return;
    const int index = m_cboGraphType->currentIndex();
    // The position in the list is stored, not its text, so reordering the entries changes what an
    // already stored number selects. The same holds for the data unit.
    SaveSetting(kGraphApp, kConfig, kTypeKey, QString::number(index));
    m_graph->setGraphType(index);
    // Redraws the current page directly, without Refresh: number box entries not yet taken over
    // stay pending and the page buttons are not recalculated.
    m_graph->DrawGraph(m_page);
}

void FrmTLGraph::DataUnitChosen()
{
    if (!isVisible())
        return;
    const int index = m_cboUnit->currentIndex();
    SaveSetting(kGraphApp, kConfig, kUnitKey, QString::number(index));
    m_graph->setDataUnit(index);
    m_graph->DrawGraph(m_page);
}

void FrmTLGraph::SwitchClicked(int index)
{
    if (!isVisible())
        return;
    const bool on = m_chkGrpStat[index]->isChecked();
    // The case numbers are the row positions in kSwitches; the default branch serves index 3.
    switch (index) {
    case 0: m_graph->setShowValues(on); break;
    case 1: m_graph->setHorzLines(on); break;
    case 2: m_graph->setBarFill(on); break;
    default: m_graph->setRotateLabels(on); break;
    }
    SaveSetting(kGraphApp, kConfig, QString::fromUtf8(kSwitches[index].key), on ? QStringLiteral("1") : QStringLiteral("0"));
    m_graph->DrawGraph(m_page);
}

// Runs on every keystroke, so typing "12" stores 1 and then 12. An emptied box counts as 0, which
// brings the message and puts "1" in the box.
void FrmTLGraph::NumberChanged(int index)
{
    if (!isVisible() || m_skipNumberChange)
        return;
    int value = wholeNumber(m_htMax[index]->text());
    if (value < 1) {
        MsgInfo(kNumberMessage);
        // setText emits textChanged before it returns; the flag keeps that nested call from
        // storing the value a second time.
        m_skipNumberChange = true;
        m_htMax[index]->setText(QStringLiteral("1"));
        m_skipNumberChange = false;
        value = 1;
    }
    // The index is 0 or 2 here, as only those two boxes are created.
    SaveSetting(kGraphApp, kConfig, index == 0 ? kMaxColsKey : kMarginKey, QString::number(value));
}

void FrmTLGraph::TitleChanged()
{
    if (!isVisible())
        return;
    SaveSetting(g_sAppTitle, kTitleSection, kTitleKey, m_txtTitle->text());
}

void FrmTLGraph::ColorClicked(int index)
{
    const QString title = QString::fromUtf8(kColors[index].key) + QStringLiteral(" 선택");
    const qint64 chosen = ShowColorDialog(title, m_btnColor[index]->BackColor());
    // -1 means that no colour was chosen. The 64-bit result keeps it apart from every 32-bit
    // colour value.
    if (chosen == -1)
        return;
    // Keeps the low 24 bits, so that colorSetting accepts the stored number at the next start:
    // 0x010000FF becomes 0x0000FF.
    const quint32 color = quint32(chosen) & 0xFFFFFF;
    m_btnColor[index]->setBackColor(color);
    m_btnColor[index]->setProperty("Tag", QString::number(color));
    SaveSetting(kGraphApp, kConfig, QString::fromUtf8(kColors[index].key), QString::number(color));
    if (index == 0)
        m_graph->setBarColor(color);
    else
        m_graph->setLineColor(color);
    m_graph->DrawGraph();
}

// Prints with the title as it stands in the box. An AppError is reported here because Qt does not
// support exceptions leaving a slot; the F7 key also ends up here.
void FrmTLGraph::btnPrint_Click()
{
    try {
        m_graph->PrintGraph(m_txtTitle->text());
    } catch (const AppError& e) {
        ShowProcedureError(e, QStringLiteral(") in procedure btnPrint_Click of Form FrmTLGraph"));
    }
}

void FrmTLGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmTLGraph::Form_Resize()
{
    // When the limit check answers false, the layout is left untouched.
    if (!FrmResizeLimit(this, kMinSize, kMinSize))
        return;
    const int w = width();
    m_pnlTop->setGeometry(0, 0, w, Twips::toPixelsY(kTopBarHeight));
    // Leaves kGap free at the right edge: the buttons start 1155 twips (30 + 1125) before it.
    const int buttonLeft = w - Twips::toPixelsX(kGap + kButtonWidth);
    m_btnClose->move(buttonLeft, m_btnClose->y());
    m_btnPrint->move(buttonLeft, m_btnPrint->y());
    const int listTop = Twips::toPixelsY(kListTop);
    m_pnlList->setGeometry(0, listTop, w, std::max(0, height() - listTop));
    const int insetX = Twips::toPixelsX(kInset);
    const int insetY = Twips::toPixelsY(kInset);
    // The sizes run from outside in: the panel is set first, the board is measured from the panel
    // and the graph from the board. The lower bound of 0 keeps a small window from producing
    // negative sizes.
    m_picBoard->setGeometry(insetX, insetY, std::max(0, m_pnlList->width() - 2 * insetX),
                            std::max(0, m_pnlList->height() - 2 * insetY));
    m_graph->setGeometry(0, 0, m_picBoard->width(), m_picBoard->height());
}

// Returns true when the key was used, which tells both callers to pass it no further.
bool FrmTLGraph::handleKey(int key)
{
    if (key == Qt::Key_F7) {
        btnPrint_Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_btnClose->click();
        return true;
    }
    return false;
}

// Serves keys that reach the window itself; the event filter is installed on its child widgets
// only.
void FrmTLGraph::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key()))
        QWidget::keyPressEvent(event);
}

bool FrmTLGraph::eventFilter(QObject* watched, QEvent* event)
{
    // The type test has to come first, as it is what makes the cast valid. Returning true
    // withholds the key from the focused control, so F7 and Escape act on the window wherever the
    // focus is.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}
