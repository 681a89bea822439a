/*
 * Lays the dialog out once, in twips, and then serves two buttons: one accepts, the other runs
 * StartSysInfo. That method finds a program path through GetKeyValue, which reads the settings
 * store in place of a registry, and ends in a message when no program is found or started.
 */
#include "shell/frmAbout.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "AppVersion.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "ui/FormStyle.h"
#include "ui/ProcessLauncher.h"
#include "ui/Twips.h"

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_lblTitle(new QLabel(this)), m_lblVersion(new QLabel(this)), m_lblDescription(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(Twips::toPixelsX(5730), Twips::toPixelsY(3555));
    SetFormStyle(this, true);
    setWindowTitle(g_sAppTitle + QStringLiteral(" 정보"));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(Twips::toPixelRect(240, 240, 420, 420));
    // The parent's icon comes first, the application's stands in when there is no parent, and the
    // style's computer picture replaces a null icon, so the label does not stay blank.
    const QIcon icon = parent ? parent->windowIcon() : QApplication::windowIcon();
    picIcon->setPixmap((icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : icon).pixmap(picIcon->size()));

    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setGeometry(Twips::toPixelRect(1050, 240, 3885, 480));
    m_lblTitle->setText(g_sAppTitle);
    QFont titleFont(QStringLiteral("굴림"));
    titleFont.setPointSize(12);
    m_lblTitle->setFont(titleFont);
    QPalette titlePalette = m_lblTitle->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_lblTitle->setPalette(titlePalette);

    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setGeometry(Twips::toPixelRect(1050, 780, 3885, 225));
    m_lblVersion->setText(QStringLiteral("버전 ") + versionText());

    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setGeometry(Twips::toPixelRect(240, 1125, 5235, 1170));
    m_lblDescription->setFrameShape(QFrame::Box);
    m_lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblDescription->setWordWrap(true);
    // The leading line break keeps a blank line between the box's upper edge and the text.
    m_lblDescription->setText(QStringLiteral("\n장비자재센터의 물품, 현장, 거래처, 입출고, 전표와 현금출납을 관리하고 "
                                             "사용료, 감가상각, 원가와 손익을 계산하여 보고서로 출력합니다."));

    // Two lines across the window, grey above white.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setGeometry(Twips::toPixelRect(120, 2400, 5460, 30));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* cmdOK = new QPushButton(QStringLiteral("확인"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::toPixelRect(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* cmdSysInfo = new QPushButton(QStringLiteral("시스템 정보(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(Twips::toPixelRect(4245, 3075, 1260, 345));
    // Qt makes push buttons in a dialog auto-default, and a focused one then takes the Enter key.
    // Switched off here, so that Enter stays with the OK button.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Both buttons as wide as the wider caption needs in the window's font, at the right edge.
    const int right = Twips::toPixelsX(4245 + 1260);
    // The designed 1260 twips are the least width, since cmdOK still has them at this point. A
    // longer caption widens both buttons to the left, because the right edge stays fixed.
    const int width = std::max({cmdOK->width(), cmdOK->sizeHint().width(), cmdSysInfo->sizeHint().width()});
    for (QPushButton* button : {cmdOK, cmdSysInfo})
        button->setGeometry(right - width, button->y(), width, std::max(button->height(), button->sizeHint().height()));
}

QString frmAbout::versionText()
{
    return QStringLiteral("%1.%2.%3").arg(EQUIP_VERSION_MAJOR).arg(EQUIP_VERSION_MINOR).arg(EQUIP_VERSION_REVISION);
}

bool frmAbout::GetKeyValue(const QString& rootKey, const QString& keyPath, const QString& valueName, QString& value)
{
    // The registry of this platform is the settings store: the root key names the application, the key
    // path the section.
    value.clear();
    // A default that no ordinary value equals tells a missing entry from one stored empty; the
    // empty one counts as read.
    const QString marker = QStringLiteral("\x01missing");
    const QString read = GetSetting(rootKey, keyPath, valueName, marker);
    // The limit is in bytes of the local encoding, not in characters. In UTF-8 a Hangul syllable
    // takes three bytes, so 341 of them (1023 bytes) pass and 342 (1026) are refused. The value
    // stays empty on either refusal.
    if (read == marker || read.toLocal8Bit().size() > 1023)
        return false;
    value = read;
    return true;
}

void frmAbout::StartSysInfo()
{
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString program;
    QString value;
    // The first entry is taken as the program's full path. The second is used only when the first
    // cannot be read; it names a folder, so the file name is added and the file must exist.
    if (GetKeyValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"), value)) {
        program = value;
    } else if (GetKeyValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"), value)) {
        const QString candidate = value + QStringLiteral("/MSINFO32.EXE");
        if (QFileInfo(candidate).isFile())
            program = candidate;
    }
    // An empty path skips the launch, and a launch that fails ends in the same message.
    if (program.isEmpty() || !processLauncher().startDetached(program, {}, QString()))
        MsgPlain(QStringLiteral("지금은 시스템 정보를 사용할 수 없습니다."));
}
