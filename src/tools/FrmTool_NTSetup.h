#pragma once
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "tools/NetResource.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The modal dialog "네트워크 설정": this PC as the server of the installation or as a client of it.
/// A client names the server's shared program folder ("\\server\share") and the drive it is mapped to;
/// the dialog can map it to the first free drive and can find the share on the network by itself.
/// Saving stores the mode, path, drive and database folder and asks for a restart.
class FrmTool_NTSetup final : public QDialog {
    Q_OBJECT
public:
    /// Chooses a folder for the server path; returns empty text when the user cancels.
    using FolderChooser = std::function<QString(QWidget* owner, const QString& title)>;

    /// The browser serves the server search; the chooser (empty: the standard folder dialog) serves
    /// "경로설정".
    explicit FrmTool_NTSetup(NetworkBrowser& browser, FolderChooser chooser = {}, QWidget* parent = nullptr);
    ~FrmTool_NTSetup() override;

    /// The share's path of the one share called sShareName on the network, or empty text after telling
    /// the user that there is none or more than one.
    QString FindServerShare(const QString& sShareName);
    /// "\\server\share" of a chosen folder given as "smb://server/share", else the folder as chosen.
    static QString serverPathOfFolder(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Node {
        QString key;
        QString text;
        QString kind;
        int parent = -1;
        bool loaded = false;
    };

    void ShowAdvancedSetup(int nState);
    void SetInputsEnabled(bool bEnabled);
    void modeChosen(int index);
    void browse();
    void connectDrive();
    void save();
    int addNode(int parent, const QString& key, const QString& text, const QString& kind);
    void addResourceNode(int parent, NetResource& resource);
    void LoadNodeChildren(int node);

    NetworkBrowser* m_browser;
    FolderChooser m_chooser;
    int m_fullHeight = 0;
    std::unique_ptr<NetResource> m_root;
    std::vector<Node> m_nodes;
    QHash<QString, int> m_nodeByKey;

    QRadioButton* m_optCSType[2] = {};
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_chkAdven = nullptr;
    QFrame* m_fraSvrSetup = nullptr;
    QCheckBox* m_chkAutoFindSvr = nullptr;
    QLineEdit* m_txtInput[2] = {};
    QPushButton* m_btnPath = nullptr;
    QPushButton* m_btnAutoNTDrv = nullptr;
    QLabel* m_lblStatus = nullptr;
};
