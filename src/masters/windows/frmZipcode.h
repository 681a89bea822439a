#pragma once
#include <QDialog>
#include <memory>
#include <vector>

#include "masters/rows/PostRow.h"
#include "ui/ZipCodeWindow.h"

class WaitControl;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SpreadGrid;
class ZipCodeConnection;

/// The zip-code search window ("우편번호 검색"): finds zip codes and addresses in the zip-code database
/// by town name or by code and hands the chosen one to the zip-code lookup (ui/ZipCodeLookup.h), which
/// loads the window for one lookup and unloads it afterwards. It can also replace the zip-code database
/// with the newest one from the maker's web server.
///
/// Keys: F3 puts the focus into the search box, F5 searches; Enter in the search box searches, Enter
/// on a row of the list or a double-click chooses it; Esc closes without a choice.
///
/// While the update downloads, the window shows its progress and a cancel button (btnCancel) and takes
/// no other work; the cancel button, Esc and the close box stop the download, and the zip-code file
/// stays as it was.
class frmZipcode : public QDialog, public ZipCodeWindow {
    Q_OBJECT
public:
    /// Loads the window over the lookup's connection (kept across lookups).
    explicit frmZipcode(std::shared_ptr<ZipCodeConnection> connection, QWidget* owner = nullptr);
    ~frmZipcode() override;

    quint8 InitForm(const QString& sData) override;
    void ShowModal() override;
    QString Post() const override { return m_post; }
    QString Addr() const override { return m_addr; }

    /// Downloads an address into a file; true on success.
    bool DownloadFile(const QString& URL, const QString& LocalFileName);
    /// Searches for the text of the search box and fills the list (ZipCodeConnection::search); a search
    /// that could not be made (no zip-code file, a file refused, a search stopped) has said why and
    /// leaves the list empty.
    void RefreshSheet();

    /// The search of the window (Enter in the search box, F5): an empty box asks for a search word; no
    /// row found says so and returns the focus to the search box.
    void Search();
    /// Chooses the list's active row and closes the window, or asks for a row.
    void btnSel_Click();
    /// Asks, then replaces the zip-code database with the newest one and reports the result.
    void btnDBUpdate_Click();
    /// During the update's download: stops it. Otherwise closes the window without a choice.
    void reject() override;

    /// A code of exactly six characters written "000-000"; any other code unchanged.
    static QString FormatZipCode(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// When the window comes up the focus goes to the list if it has rows, else to the search box.
    void showEvent(QShowEvent* event) override;

private:
    void InitSheet();
    /// Takes a row (-2 the active one) into Post and Addr; false for the header row or an empty code.
    bool SelectRow(int row);
    /// Handles the window's own keys before the control that has the focus; true when handled.
    bool formKey(int keyCode);
    void focusFirst();
    /// Shows the download's progress and cancel button in place of the other work, or the other work.
    void setDownloading(WaitControl* control);
    void showProgress(qint64 received, qint64 total);

    std::shared_ptr<ZipCodeConnection> m_connection;
    std::vector<PostRow> m_rows;  // the rows of the last search
    QString m_post;
    QString m_addr;
    QLabel* m_lblInput;
    QLineEdit* m_txtInput;
    QLabel* m_lblHint;
    QPushButton* m_btnSel;
    QPushButton* m_btnClose;
    SpreadGrid* m_spList;
    QPushButton* m_btnDBUpdate;
    QProgressBar* m_prgDownload;
    QPushButton* m_btnCancel;
    /// The download under way, or null.
    WaitControl* m_download = nullptr;
};

/// Installs the zip-code window for the zip-code lookup: the window object's connection is opened when
/// the first lookup loads it and is kept for every later one; a lookup that finds none opens the file
/// again when it changed since it was tried (ZipCodeConnection::openForLookup). The program's main()
/// calls it.
void RegisterZipCodeWindow();
