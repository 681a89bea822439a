/*
 * Shows a picture with a check box and a close button, both of which end the dialog through
 * reject(). The constructor loads the picture once and paintEvent only draws it; a null picture
 * means that the text label stands in its place. PictureFile() gives the path to both the
 * constructor and Installed(), so they judge the same file.
 */
#include "shell/frmIntroMsg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "ui/Twips.h"

frmIntroMsg::frmIntroMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmIntroMsg"));
    setWindowTitle(QStringLiteral("안내 메시지"));
    setFixedSize(Twips::toPixelsX(9000), Twips::toPixelsY(7200));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const QString file = PictureFile();
    if (QFileInfo(file).isFile())
        m_picture.load(file);
    if (m_picture.isNull()) {
        // A picture that cannot be read is said in plain words instead of an empty white box.
        m_lblNotice = new QLabel(QStringLiteral("안내 그림 파일을 읽을 수 없습니다.\n") + QDir::toNativeSeparators(file), this);
        m_lblNotice->setObjectName(QStringLiteral("lblNotice"));
        m_lblNotice->setAlignment(Qt::AlignCenter);
        m_lblNotice->setWordWrap(true);
        m_lblNotice->setStyleSheet(QStringLiteral("QLabel { background-color: white; color: black; }"));
        m_lblNotice->setGeometry(Twips::toPixelRect(300, 300, 8400, 5900));
    }

    m_chkNoMsg = new QCheckBox(QStringLiteral("더이상 보지않기"), this);
    m_chkNoMsg->setObjectName(QStringLiteral("chkNoMsg"));
    m_chkNoMsg->setGeometry(Twips::toPixelRect(5625, 6630, 1680, 225));
    m_chkNoMsg->setStyleSheet(QStringLiteral("QCheckBox { background-color: white; color: black; }"));

    m_btnClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(Twips::toPixelRect(7470, 6525, 1230, 420));

    // The setting is stored before the window closes. Closing by the button or Escape writes
    // nothing, so the notice's setting stays as it was.
    connect(m_chkNoMsg, &QCheckBox::clicked, this, [this] {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("NoMsg"), QStringLiteral("1"));
        reject();
    });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    if (parent) {
        // An owner frame 1000 pixels wide at x 0 has its centre at 499, so a dialog 600 wide
        // starts at 199.
        const QRect owner = parent->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    m_btnClose->setFocus(Qt::OtherFocusReason);
}

QString frmIntroMsg::PictureFile()
{
    return ProgramFolder::filePath(QStringLiteral("Image/SoftwareInfoMsg.jpg"));
}

bool frmIntroMsg::Installed()
{
    // Only the file's presence counts here; a damaged picture still opens the window, which then
    // shows the text.
    return QFileInfo(PictureFile()).isFile();
}

void frmIntroMsg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Child widgets are painted after their parent, so the check box and the button stay above the
    // picture.
    painter.drawPixmap(0, 0, m_picture);
}
