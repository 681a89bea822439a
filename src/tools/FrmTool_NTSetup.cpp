/*
 * Lays out the network setup window in twips, loads the stored mode, path and drive into it, and
 * writes them back on save. In client mode a save needs both a server path and a mapped drive;
 * when the path is missing or the search box is ticked, it first walks the network, then maps the
 * share found. The walk keeps a flat list of nodes whose parents are list positions, with a hash
 * from key to position, and both must change together. The path field and the search box drive
 * each other through their signals, so setting one in code can change the other.
 */
#include "tools/FrmTool_NTSetup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "core/modOptionBtn.h"
#include "shell/NetDrive.h"
#include "shell/modMain.h"
#include "ui/KeyCodes.h"
#include "ui/Twips.h"
#include "ui/modFrmCtrl.h"

using namespace StartupSettings;

namespace {

constexpr int kWidth = 6180;
constexpr int kFrameTop = 2040;
constexpr int kFrameHeight = 2250;
// 2040 + 2250 + 100 = 4390 twips with the frame open; closed, ShowAdvancedSetup takes off 2250 +
// 100 and leaves 2040, exactly the frame's top edge.
constexpr int kFullHeight = kFrameTop + kFrameHeight + 100;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

template <typename W>
W* place(W* widget, const QString& name, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    // The coordinates are twips relative to the widget's parent, so controls inside the frame
    // count from the frame's corner, not the window's.
    widget->setGeometry(Twips::toPixelRect(x, y, w, h));
    return widget;
}

/// The default folder dialog: rooted at the desktop, folders only.
QString chooseFolder(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner, title, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog is used on each platform, and it starts in the user's home folder.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// The browser is kept by address and must outlive the dialog. An empty chooser is replaced by
// chooseFolder, so browse() can call m_chooser without a check.
FrmTool_NTSetup::FrmTool_NTSetup(NetworkBrowser& browser, FolderChooser chooser, QWidget* parent)
    : QDialog(parent), m_browser(&browser), m_chooser(chooser ? std::move(chooser) : FolderChooser(chooseFolder))
{
    setObjectName(QStringLiteral("FrmTool_NTSetup"));
    setWindowTitle(QStringLiteral("네트워크 설정"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    place(new QLabel(QStringLiteral("내 컴퓨터 종류:"), this), QStringLiteral("Label3"), 240, 150, 3000, 300);
    auto* group = new QButtonGroup(this);
    const QString options[] = {QStringLiteral("&1. 서 버 - 자료가 저장되는 메인 컴퓨터"),
                               QStringLiteral("&2.클라이언트 - 서버에 접속하는 컴퓨터")};
    for (int i = 0; i < 2; ++i) {
        m_optCSType[i] = place(new QRadioButton(options[i], this), QStringLiteral("optCSType_%1").arg(i), 480,
                               480 + i * 360, 5400, 330);
        // The id equals the array index: 0 is the server, 1 the client. modeChosen and the stored
        // mode use the same numbers.
        group->addButton(m_optCSType[i], i);
    }
    m_optCSType[0]->setChecked(true);
    auto* note = place(new QLabel(QStringLiteral("여러대의 PC를 연결하여 자료를 공유합니다."), this),
                       QStringLiteral("Label4_0"), 480, 1230, 5400, 300);
    note->setStyleSheet(QStringLiteral("color: #1f4e99;"));

    m_chkAdven = place(new QPushButton(QStringLiteral("고급설정(▼)"), this), QStringLiteral("chkAdven"), 240, 1590,
                       1500, 390);
    m_chkAdven->setCheckable(true);
    m_btnSave = place(new QPushButton(QStringLiteral("저장(&S)"), this), QStringLiteral("btnSave"), 3180, 1590, 1380, 390);
    m_btnClose = place(new QPushButton(QStringLiteral("닫기(&C)"), this), QStringLiteral("btnClose"), 4620, 1590, 1380, 390);
    // Dialog buttons are auto-default in Qt; switched off, Enter in a field does not press one of
    // them.
    for (QPushButton* b : {m_chkAdven, m_btnSave, m_btnClose})
        b->setAutoDefault(false);

    m_fraSvrSetup = place(new QFrame(this), QStringLiteral("FraSvrSetup"), 120, kFrameTop, kWidth - 240, kFrameHeight);
    m_fraSvrSetup->setFrameShape(QFrame::StyledPanel);
    QWidget* f = m_fraSvrSetup;
    m_chkAutoFindSvr = place(new QCheckBox(QStringLiteral("네트워크에서 서버 자동검색"), f), QStringLiteral("chkAutoFindSvr"),
                             120, 120, 4000, 300);
    m_chkAutoFindSvr->setChecked(true);
    // The window starts in server mode, where there is nothing to search for; modeChosen(1) makes
    // the box usable.
    m_chkAutoFindSvr->setEnabled(false);
    place(new QLabel(QStringLiteral("서버 경로:"), f), QStringLiteral("Label1_0"), 120, 560, 1150, 300);
    m_txtInput[0] = place(new QLineEdit(f), QStringLiteral("txtInput_0"), 1290, 520, 3270, 360);
    m_btnPath = place(new QPushButton(QStringLiteral("경로설정"), f), QStringLiteral("btnPath"), 4620, 500, 1140, 390);
    place(new QLabel(QStringLiteral("입력예)  \\\\서버컴퓨터\\소담셈II"), f), QStringLiteral("Label1_2"), 1290, 930, 4400, 270);
    place(new QLabel(QStringLiteral("네트웍 Drive:"), f), QStringLiteral("Label1_1"), 120, 1360, 1150, 300);
    m_txtInput[1] = place(new QLineEdit(f), QStringLiteral("txtInput_1"), 1290, 1320, 1000, 360);
    m_btnAutoNTDrv = place(new QPushButton(QStringLiteral("자동연결"), f), QStringLiteral("btnAutoNTDrv"), 2350, 1300, 1140,
                           390);
    place(new QLabel(QStringLiteral("입력예)  H:"), f), QStringLiteral("Label1_3"), 3600, 1360, 1800, 270);
    m_lblStatus = place(new QLabel(QStringLiteral("네트워크에서 서버 자동 검색중..."), f), QStringLiteral("lblStatus"), 120, 1800,
                        5500, 300);
    m_lblStatus->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_lblStatus->hide();
    for (QPushButton* b : {m_btnPath, m_btnAutoNTDrv})
        b->setAutoDefault(false);
    // Installed on both fields so that eventFilter sees their focus and key events before they do.
    for (QLineEdit* t : m_txtInput)
        t->installEventFilter(this);
    // Each call places its second widget directly after its first, so the pairs must stay in this
    // order to form one chain.
    setTabOrder(m_optCSType[0], m_optCSType[1]);
    setTabOrder(m_optCSType[1], m_btnSave);
    setTabOrder(m_btnSave, m_btnClose);
    setTabOrder(m_btnClose, m_chkAdven);
    setTabOrder(m_chkAdven, m_chkAutoFindSvr);
    setTabOrder(m_chkAutoFindSvr, m_txtInput[0]);
    setTabOrder(m_txtInput[0], m_btnPath);
    setTabOrder(m_btnPath, m_txtInput[1]);
    setTabOrder(m_txtInput[1], m_btnAutoNTDrv);

    for (int i = 0; i < 2; ++i) {
        connect(m_optCSType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of mode toggles both buttons, one off and one on; reacting only to the one
            // going on runs modeChosen once.
            if (on)
                modeChosen(i);
        });
    }
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSave, &QPushButton::clicked, this, &FrmTool_NTSetup::save);
    connect(m_chkAdven, &QPushButton::toggled, this, [this](bool on) { ShowAdvancedSetup(on ? 1 : 0); });
    connect(m_btnPath, &QPushButton::clicked, this, &FrmTool_NTSetup::browse);
    connect(m_btnAutoNTDrv, &QPushButton::clicked, this, &FrmTool_NTSetup::connectDrive);
    connect(m_txtInput[0], &QLineEdit::textChanged, this, [this](const QString& text) {
        // A typed path unticks the search and an emptied one ticks it again. The visibility test
        // keeps the stored path, set below before the window shows, from unticking the box.
        if (isVisible())
            m_chkAutoFindSvr->setChecked(text.isEmpty());
    });
    connect(m_chkAutoFindSvr, &QCheckBox::toggled, this, [this](bool on) {
        // Clearing the path calls the handler above, which ticks a box that is already ticked;
        // that emits no further toggled signal, so the two handlers do not loop.
        if (on)
            m_txtInput[0]->clear();
    });

    // Load.
    m_fullHeight = Twips::toPixelsY(kFullHeight);
    setFixedWidth(Twips::toPixelsX(kWidth));
    ShowAdvancedSetup(0);
    m_txtInput[0]->setText(GetSetting(g_sAppTitle, S(kEnvSection), S(kNetPathKey), {}));
    m_txtInput[1]->setText(GetSetting(g_sAppTitle, S(kEnvSection), S(kNetDriveKey), {}));
    // Checking the client button emits toggled and so runs modeChosen(1), which enables the inputs
    // because the search box is still ticked. The server button is already checked and emits
    // nothing, so its inputs are switched off by hand.
    if (g_nCSType != 0) {
        m_optCSType[1]->setChecked(true);
    } else {
        m_optCSType[0]->setChecked(true);
        SetInputsEnabled(false);
    }
    // Comes after the mode choice, because SetInputsEnabled(true) enables this button along with
    // the rest of the frame. A stored drive means the mapping was already made.
    if (!m_txtInput[1]->text().isEmpty())
        m_btnAutoNTDrv->setEnabled(false);
}

FrmTool_NTSetup::~FrmTool_NTSetup() = default;

void FrmTool_NTSetup::ShowAdvancedSetup(int nState)
{
    if (nState == 1) {
        m_fraSvrSetup->show();
        setFixedHeight(m_fullHeight);
        m_chkAdven->setText(QStringLiteral("고급설정(▲)"));
    } else {
        m_fraSvrSetup->hide();
        setFixedHeight(m_fullHeight - Twips::toPixelsY(kFrameHeight + 100));
        m_chkAdven->setText(QStringLiteral("고급설정(▼)"));
    }
}

void FrmTool_NTSetup::SetInputsEnabled(bool bEnabled)
{
    for (QLineEdit* t : m_txtInput) {
        QPalette p = t->palette();
        // An input that is off takes the application's button colour as its background, so it
        // looks locked; turning it on restores the normal base colour.
        p.setColor(QPalette::Base, QApplication::palette().color(bEnabled ? QPalette::Base : QPalette::Button));
        t->setPalette(p);
    }
    // The frame's controls follow, except the search box, whose state the mode choice sets: a client
    // whose inputs are off can still tick the search.
    for (QWidget* w : m_fraSvrSetup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != m_chkAutoFindSvr)
            w->setEnabled(bEnabled);
}

void FrmTool_NTSetup::modeChosen(int index)
{
    // The inputs come on only for a client whose search box is ticked. SetInputsEnabled leaves the
    // box itself alone, so the next line alone decides its state.
    SetInputsEnabled(index == 1 && m_chkAutoFindSvr->isChecked());
    m_chkAutoFindSvr->setEnabled(index == 1);
}

bool FrmTool_NTSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtInput[0] || watched == m_txtInput[1]) {
        if (event->type() == QEvent::FocusIn) {
            // Queued, so the selection is made after the field has finished its own handling of
            // the focus change, which could otherwise alter it.
            QMetaObject::invokeMethod(this, [] { SelectAllText(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            const int keyCode = KeyCodeFromQtKey(static_cast<QKeyEvent*>(event)->key());
            // Return, Down and Up are passed to EnterToTab instead of the field; returning true
            // stops the key there, so neither the field nor the dialog acts on it.
            if (keyCode == vbKeyReturn || keyCode == vbKeyDown || keyCode == vbKeyUp) {
                EnterToTab(keyCode);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString FrmTool_NTSetup::serverPathOfFolder(const QString& folder)
{
    const QString scheme = QStringLiteral("smb://");
    if (!folder.startsWith(scheme, Qt::CaseInsensitive))
        return folder;
    QString rest = folder.mid(scheme.size());
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return QStringLiteral("\\\\") + rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void FrmTool_NTSetup::browse()
{
    const QString title = QStringLiteral("서버 경로 설정(서버내『") + g_sAppTitle + QStringLiteral("』폴더를 선택하세요.)");
    QString chosen = m_chooser(this, title);
    // The text is cut at the first NUL character, so nothing after it reaches the path field.
    const qsizetype nul = chosen.indexOf(QChar(0));
    if (nul >= 0)
        chosen.truncate(nul);
    // A cancelled choice arrives as empty text and therefore empties the path as well. The drive
    // belonged to the previous path, so it is cleared and connecting is offered again.
    m_txtInput[0]->setText(serverPathOfFolder(chosen));
    m_txtInput[1]->clear();
    m_btnAutoNTDrv->setEnabled(true);
}

void FrmTool_NTSetup::connectDrive()
{
    if (m_txtInput[0]->text().isEmpty()) {
        MsgInfo(QStringLiteral("서버경로를 먼저 입력하세요."));
        return;
    }
    // An empty result means that no drive was mapped; the fields then keep their contents. save()
    // relies on this and tests the drive field afterwards.
    const QString drive = ConnectNetDrive(m_txtInput[0]->text().trimmed(), QString(), QString(), true);
    if (drive.isEmpty())
        return;
    ShowFloatMsg(drive + QStringLiteral("\\ 드라이브로 네트워크 드라이브 연결이 되었습니다."), 500, 1, 0xFFFF00);
    m_txtInput[1]->setText(drive);
    m_btnAutoNTDrv->setEnabled(false);
}

void FrmTool_NTSetup::save()
{
    // The share searched for is named after the last part of this computer's program folder: a
    // folder ending in "/Shop" looks for a share called "Shop".
    const QString shareName = QFileInfo(ProgramFolder::path()).fileName();
    QString dbFolder;
    if (m_optCSType[1]->isChecked()) {
        // An empty path or a ticked box starts the search; a typed path unticks the box and is
        // used as it stands.
        if (m_txtInput[0]->text().isEmpty() || m_chkAutoFindSvr->isChecked()) {
            m_txtInput[0]->clear();
            m_txtInput[1]->clear();
            m_lblStatus->show();
            // The search blocks the event loop, so the status text has to be painted before it
            // starts.
            QApplication::processEvents();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const QString found = FindServerShare(shareName);
            QApplication::restoreOverrideCursor();
            m_lblStatus->hide();
            // Setting a found path also unticks the search box. If mapping then fails, the next
            // save keeps this path and goes on to the drive check instead of searching again.
            m_txtInput[0]->setText(found);
            if (!m_txtInput[0]->text().isEmpty())
                connectDrive();
            // Either no single share was found, which FindServerShare has already reported, or it
            // could not be mapped. The dialog stays open and nothing has been stored.
            if (m_txtInput[1]->text().isEmpty())
                return;
        }
        // A true result ends the save, so the settings below are written only after both fields
        // have passed.
        if (CheckRequired(m_txtInput[0], QStringLiteral("서버경로"), false))
            return;
        if (CheckRequired(m_txtInput[1], QStringLiteral("네트웍 Drive"), false))
            return;
        SaveSetting(g_sAppTitle, S(kEnvSection), S(kNetPathKey), m_txtInput[0]->text());
        SaveSetting(g_sAppTitle, S(kEnvSection), S(kNetDriveKey), m_txtInput[1]->text());
        dbFolder = DbFolderOnDrive(m_txtInput[1]->text());
    } else {
        // Server mode uses the local database folder and leaves the stored path and drive
        // untouched; they appear again when the dialog is next opened.
        dbFolder = ProgramFolder::dbsFolder();
    }
    SaveDBPath(dbFolder);
    // The constructor reads this value back, any value but 0 meaning client. It changes in the
    // running program too, before the restart that the message asks for.
    g_nCSType = qint16(GetSelOptionIdx(QList<QRadioButton*>{m_optCSType[0], m_optCSType[1]}));
    SaveSetting(g_sAppTitle, S(kEnvSection), S(kCSTypeKey), QString::number(g_nCSType));
    ShowFloatMsg(QStringLiteral("설정이 저장되었습니다."), 500, 1, 0xFFFF00);
    MsgInfo(QStringLiteral("설정이 저장되었습니다.\r\n프로그램을 다시 시작해야 정상적으로 적용됩니다.\r\n\r\n"
                           "프로그램을 종료후 다시 시작하세요."));
    accept();
}

// Returns the new node's position in m_nodes, or -1 for a duplicate. The hash stores the same
// position, so an erase from the list must renumber both.
int FrmTool_NTSetup::addNode(int parent, const QString& key, const QString& text, const QString& kind)
{
    // Keys are remote names, which name one resource without regard to case: a second node of a key
    // already in the tree is not added.
    const QString folded = key.toCaseFolded();
    if (m_nodeByKey.contains(folded))
        return -1;
    m_nodes.push_back({key, text, kind, parent, false});
    const int index = int(m_nodes.size()) - 1;
    m_nodeByKey.insert(folded, index);
    return index;
}

void FrmTool_NTSetup::addResourceNode(int parent, NetResource& resource)
{
    // The kind is the lower-case type name, which FindServerShare compares with "share", "printer"
    // and "network".
    const int node = addNode(parent, resource.RemoteName(), resource.ShortName(), resource.ResourceTypeName().toLower());
    // The placeholder goes directly behind its node, at position node + 1. A duplicate, with node
    // -1, gets none.
    if (node >= 0 && resource.ResourceType() != kPrinterResourceType)
        addNode(node, resource.RemoteName() + QStringLiteral("_FAKE"), QStringLiteral("FAKE"), QStringLiteral("server"));
}

void FrmTool_NTSetup::LoadNodeChildren(int node)
{
    // With the node at 3 and its placeholder at 4, erasing 4 turns parent 6 into 5 and hash value
    // 7 into 6. The node's own position stays valid because it lies before the gap.
    const QString fake = (m_nodes[size_t(node)].key + QStringLiteral("_FAKE")).toCaseFolded();
    if (m_nodeByKey.contains(fake)) {
        const int at = m_nodeByKey.take(fake);
        m_nodes.erase(m_nodes.begin() + at);
        // The placeholder stands after its node; the nodes after it move up by one.
        for (Node& n : m_nodes)
            if (n.parent > at)
                --n.parent;
        for (auto it = m_nodeByKey.begin(); it != m_nodeByKey.end(); ++it)
            if (it.value() > at)
                --it.value();
    }
    QStringList keys;
    // Climbs to the root at position 0, which is left out, and prepends each key so that the list
    // runs from the top down. The same path is then followed through the resources from m_root; a
    // key not found there yields no children.
    for (int n = node; n > 0; n = m_nodes[size_t(n)].parent)
        keys.prepend(m_nodes[size_t(n)].key);
    NetResource* resource = m_root.get();
    for (const QString& key : keys) {
        resource = resource ? resource->Children().Item(key) : nullptr;
    }
    if (resource) {
        for (const std::unique_ptr<NetResource>& child : resource->Children())
            addResourceNode(node, *child);
    }
    // Set even when nothing was found. The node is looked up anew because adding children may have
    // moved the vector's storage.
    m_nodes[size_t(node)].loaded = true;
}

QString FrmTool_NTSetup::FindServerShare(const QString& sShareName)
{
    m_nodes.clear();
    m_nodeByKey.clear();
    m_root = std::make_unique<NetResource>(*m_browser);
    addNode(-1, QStringLiteral("_ROOT"), QStringLiteral("Entire Network"), QStringLiteral("root"));
    // The root's children are added right here, so the loop below must not load it again.
    m_nodes.front().loaded = true;
    for (const std::unique_ptr<NetResource>& provider : m_root->Children())
        addResourceNode(0, *provider);

    const QString windowsNetwork = QStringLiteral("Microsoft Windows 네트워크");
    // The size is read on each pass, so children appended by LoadNodeChildren are visited later in
    // the same loop, level by level. The placeholder it erases lies after i, so no node is passed
    // over. The reference n must not be used after that call.
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        const Node& n = m_nodes[size_t(i)];
        if (n.kind == QLatin1String("share") || n.kind == QLatin1String("printer"))
            continue;
        if (n.kind == QLatin1String("network") && n.text != windowsNetwork)
            continue;
        // A remaining placeholder has the kind "server" and would otherwise be opened. Text and
        // key are both tested, so a real computer named FAKE with the key "\\FAKE" is still
        // searched.
        if (n.loaded || (n.text == QLatin1String("FAKE") && n.key.endsWith(QLatin1String("_FAKE"))))
            continue;
        LoadNodeChildren(i);
    }

    QStringList servers;
    for (const Node& n : m_nodes) {
        // The name must match in case as well. The path joins the parent's text and the share's:
        // parent "SRV" and share "Shop" give "\\SRV\Shop".
        if (n.kind == QLatin1String("share") && n.text == sShareName)
            servers << QStringLiteral("\\\\") + m_nodes[size_t(n.parent)].text + QLatin1Char('\\') + n.text;
    }
    // Only a single match is used; with several, the user sees the list and has to remove the
    // surplus shares.
    if (servers.size() == 1)
        return servers.constFirst();
    if (servers.isEmpty()) {
        MsgInfo(QStringLiteral("네트워크상에서 서버를 찾을 수 없습니다.\r\n"
                               "먼저, 서버 컴퓨터의 해당 프로그램 폴더를 읽기/쓰기권한으로 공유하세요.\r\n\r\n찾을 공유명:")
                + sShareName);
    } else {
        MsgInfo(QStringLiteral("네트워크상에 서버가 2개이상 존재합니다.\r\n사용하지 않는 서버는 공유를 제거해 주세요.\r\n\r\n"
                               "서버목록\r\n=====================================\r\n")
                + servers.join(QStringLiteral("\r\n")));
    }
    return {};
}
