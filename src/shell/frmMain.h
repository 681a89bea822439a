#pragma once
#include <QMainWindow>

#include "shell/modCompileEnv.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class SSPanel;

/// The MDI main window: menus, toolbar, status bar and background; every list, ledger and report window
/// opens inside it as the single shared instance of that window. Closing it offers the exit backup,
/// closes every other window and ends the run.
class frmMain : public QMainWindow, public MainBGTarget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    /// The caption: company and product name, version and the home-page host (left out when none is set).
    static QString captionText(const QString& homePageHost);
    /// The home-page host of the installation (title / "Config" / "HomePageHost").
    static QString homePageHost();
    /// The text of the support message ("A/S발생시").
    static QString supportMessageText();

    /// Shows the single instance of the registered window as an MDI child and gives it the focus,
    /// creating it on first use. False when no such window is registered.
    bool openChild(const QString& name);
    /// The open MDI child of that name, or nullptr.
    QMdiSubWindow* findChildWindow(const QString& name) const;

    /// The toolbar's dispatch on the exact texts of its buttons and drop-down items; a text that matches
    /// none does nothing.
    void ToolbarButtonClick(const QString& caption);
    void ToolbarDropDownClick(const QString& itemText);

    /// The hidden gestures of the user panel for a left-button press with the given modifier sum
    /// (Shift 1, Ctrl 2, Alt 4).
    void UserPanelGesture(int shiftState);

    QMdiArea* mdiArea() const { return m_mdi; }
    bool skipBackup() const { return m_skipBackup; }

    // The client area's background.
    void setBackColor(quint32 bgr) override;
    quint32 backColor() const override { return m_backColor; }
    bool isMinimized() const override;
    bool isVisible() const override;
    QSize clientSize() const override;
    void setBackgroundPicture(const QImage& picture) override;
    void clearBackgroundPicture() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption);
    QAction* addChildItem(QMenu* menu, const char* name, const QString& caption, const QString& window);
    QAction* addCommandItem(QMenu* menu, const char* name, const QString& caption, const QString& command);
    void fillWindowMenu();
    void runBackup();
    void runReinstall();
    void deleteEquipmentMovements();
    void placeUserPanel();
    void refreshClock();

    QMdiArea* m_mdi;
    QToolBar* m_toolbar = nullptr;
    SSPanel* m_pnlUserName = nullptr;
    QMenu* m_windowMenu = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    quint32 m_backColor = kDefaultMainBGColor;
    bool m_skipBackup = false;
};
