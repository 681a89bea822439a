/*
 * Runs the zip-code search dialog over a connection that is shared between windows. A search text
 * becomes rows in m_rows, PostRowSource presents them to the grid, and SelectRow reads the chosen
 * grid row back into m_post and m_addr. InitForm can settle a lookup before the dialog is shown,
 * when the text finds a single row. During a database update m_download is set, which makes the
 * key filter stand aside and turns reject into a cancel. The function at the end installs the
 * factory that makes these windows.
 */
#include "masters/windows/frmZipcode.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "ui/ServedWait.h"
#include "masters/windows/ZipCodeConnection.h"
#include "masters/windows/ZipCodeUpdater.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/KeyCodes.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"

namespace {

// The results of InitForm: with kOneTaken the choice already stands in Post and Addr, with
// kShowList the user still has to choose.
constexpr quint8 kNothingFound = 0;
constexpr quint8 kOneTaken = 1;
constexpr quint8 kShowList = 2;

constexpr int kKeyF3 = vbKeyF1 + 2;
constexpr int kKeyF5 = vbKeyF1 + 4;

/// The list's columns: heading and designed width in character widths (0: the grid's default).
struct ColumnDesign {
    const char* heading;
    double width;
};
constexpr ColumnDesign kColumns[] = {
    {"우편번호", 0}, {"시/도", 10}, {"구/군", 10.37}, {"동/면", 22.5}, {"번지", 13.62},
};
constexpr int kColumnCount = int(std::size(kColumns));

/// The rows of a search as the list shows them: the code written with its dash.
class PostRowSource final : public SpreadRowSource {
public:
    explicit PostRowSource(const std::vector<PostRow>& rows) : m_rows(rows) {}
    int columnCount() const override { return kColumnCount; }
    QString columnName(int c) const override { return QString::fromUtf8(kColumns[c].heading); }
    int rowCount() const override { return int(m_rows.size()); }
    // Both indexes count from 0, while the grid's rows and columns count from 1 below and beside
    // the headings. The cases follow the order of kColumns, so a column moved there must move here
    // too.
    QVariant value(int r, int c) const override
    {
        const PostRow& row = m_rows[size_t(r)];
        switch (c) {
        case 0: return frmZipcode::FormatZipCode(row.ZIPCODE);
        case 1: return row.SIDO;
        case 2: return row.GUGUN;
        case 3: return row.DONG;
        default: return row.BUNJI;
        }
    }

private:
    // A reference, not a copy: the vector must outlive this source.
    const std::vector<PostRow>& m_rows;
};

QPushButton* makeButton(const QString& name, const QString& caption, QRect rect, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    // Enter belongs to the search box and the list, never to a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

frmZipcode::frmZipcode(std::shared_ptr<ZipCodeConnection> connection, QWidget* owner)
    : QDialog(owner), m_connection(std::move(connection))
{
    setObjectName(QStringLiteral("frmZipcode"));
    setWindowTitle(QStringLiteral("우편번호 검색"));
    // Opened by the address lookup of an edit window: the keys typed ahead were meant for that window.
    TakeOnlyKeysPressedAfterShown(*this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::toPixelsX(8085), Twips::toPixelsY(6165));

    m_lblInput = new QLabel(QStringLiteral("읍/면/동"), this);
    m_lblInput->setObjectName(QStringLiteral("lblInput"));
    m_lblInput->setGeometry(Twips::toPixelRect(120, 150, 780, 270));
    m_txtInput = new QLineEdit(this);
    m_txtInput->setObjectName(QStringLiteral("txtInput"));
    m_txtInput->setGeometry(Twips::toPixelRect(900, 120, 1815, 330));
    m_lblInput->setBuddy(m_txtInput);
    m_lblHint = new QLabel(QStringLiteral("(읍/면/동을 입력하세요.)"), this);
    m_lblHint->setObjectName(QStringLiteral("lblHint"));
    m_lblHint->setGeometry(Twips::toPixelRect(2820, 150, 2550, 270));
    m_btnSel = makeButton(QStringLiteral("btnSel"), QStringLiteral("선택 &S"), Twips::toPixelRect(5580, 90, 1170, 390), this);
    m_btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("닫기 &C"), Twips::toPixelRect(6810, 90, 1170, 390), this);

    m_spList = new SpreadGrid(this);
    m_spList->setObjectName(QStringLiteral("spList"));
    m_spList->setGeometry(Twips::toPixelRect(120, 570, 7860, 5010));
    m_spList->setMaxCols(kColumnCount);
    // Grid column c takes its design from kColumns[c - 1], and row 0 holds the headings. A width
    // of 0 skips the call, so the first column keeps the grid's default.
    for (int c = 1; c <= kColumnCount; ++c) {
        m_spList->SetText(c, 0, QString::fromUtf8(kColumns[c - 1].heading));
        if (kColumns[c - 1].width > 0)
            m_spList->setColWidth(c, kColumns[c - 1].width);
    }
    m_spList->setRowHeight(0, 12.6);
    m_spList->setRowHeight(-1, 12);
    m_spList->setOperationMode(3);

    m_btnDBUpdate = makeButton(QStringLiteral("btnDBUpdate"), QStringLiteral("최신 우편번호 업그레이드"),
                               Twips::toPixelRect(120, 5670, 2700, 390), this);
    // Shown only while the update downloads.
    m_prgDownload = new QProgressBar(this);
    m_prgDownload->setObjectName(QStringLiteral("prgDownload"));
    m_prgDownload->setGeometry(Twips::toPixelRect(2940, 5700, 3750, 330));
    m_prgDownload->hide();
    m_btnCancel =
        makeButton(QStringLiteral("btnCancel"), QStringLiteral("취소"), Twips::toPixelRect(6810, 5670, 1170, 390), this);
    m_btnCancel->hide();

    connect(m_btnSel, &QPushButton::clicked, this, &frmZipcode::btnSel_Click);
    // Esc and the close box close the window without a choice, as btnClose does.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnDBUpdate, &QPushButton::clicked, this, &frmZipcode::btnDBUpdate_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (m_download)
            m_download->cancel();
    });
    // Row 0 is the heading, so a double-click there chooses nothing.
    connect(m_spList, &SpreadGrid::DblClick, this, [this](int, int row) {
        if (row > 0)
            btnSel_Click();
    });
    connect(m_spList, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        // Enter arrives here because eventFilter keeps it only for the search box. The key is
        // cleared through the reference before the choice can close the window.
        if (keyCode == vbKeyReturn && m_spList->ActiveRow() > 0) {
            keyCode = 0;
            btnSel_Click();
        }
    });

    // The window sees its keys before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    SetFormStyle(this);
    InitSheet();
}

frmZipcode::~frmZipcode() = default;

void frmZipcode::InitSheet()
{
    m_spList->setCursorType(0);
    m_spList->setCursorStyle(2);
    m_spList->setCol(-1);
    m_spList->setRow(-1);
    m_spList->setLock(true);
    m_spList->setMaxRows(0);
    m_spList->SetRefStyle(2);
    m_spList->SetOddEvenRowColor(0xFFFFFF, 0x000000, 0xF5F5F5, 0x000000);
}

// "135080" becomes "135-080". A code that already has its dash is seven characters long and comes
// back as it is, so formatting twice, in the list and again in SelectRow, does no harm.
QString frmZipcode::FormatZipCode(const QString& code)
{
    if (code.size() != 6)
        return code;
    return code.left(3) + QLatin1Char('-') + code.right(3);
}

// An empty text makes no search and asks for the window with the list as it stands. One row found
// is taken at once without showing the window; several rows leave the choice to the user. A search
// that could not be made also ends as kNothingFound, because RefreshSheet leaves no rows.
quint8 frmZipcode::InitForm(const QString& sData)
{
    m_txtInput->setText(sData);
    if (sData.isEmpty())
        return kShowList;
    RefreshSheet();
    const int rows = m_spList->MaxRows();
    if (rows == 0)
        return kNothingFound;
    if (rows == 1) {
        // SelectRow refuses a row whose code is empty, so a single hit without a code is reported
        // and counts as nothing found.
        if (SelectRow(1))
            return kOneTaken;
        MsgInfo(QStringLiteral("데이터에 문제가 있어 우편번호를 찾을 수 없습니다."));
        return kNothingFound;
    }
    return kShowList;
}

void frmZipcode::ShowModal()
{
    ExecDialog(*this);
}

bool frmZipcode::DownloadFile(const QString& URL, const QString& LocalFileName)
{
    return ZipCodeUpdater::DownloadFile(QUrl(URL), LocalFileName);
}

void frmZipcode::RefreshSheet()
{
    // The list is emptied before the search, so that a search without a result cannot leave the
    // rows of the previous one on show.
    m_spList->setMaxRows(0);
    m_rows.clear();
    // No search made (no zip-code file, a file refused, a search stopped) was said in plain words; the
    // lookup finds nothing.
    std::optional<std::vector<PostRow>> found = m_connection->search(m_txtInput->text());
    if (!found)
        return;
    // The rows must be in the member before the source is made, since PostRowSource refers to
    // m_rows; a source over the local result would refer to a vector that ends with this call.
    m_rows = std::move(*found);
    m_spList->setDataSource(PostRowSource(m_rows));
    m_spList->setMaxRows(m_spList->DataRowCnt());
    if (!m_rows.empty())
        m_spList->SetActiveCell(1, 1);
}

// Reads the texts from the grid, not from m_rows. Both results are set only after the code has
// proved non-empty, so a refused row leaves an earlier choice untouched.
bool frmZipcode::SelectRow(int row)
{
    if (row == 0)
        return false;
    const QString code = SpreadGetText(m_spList, 1, row);
    if (code.isEmpty())
        return false;
    m_post = FormatZipCode(code);
    // Joins columns 2 to 4 with blanks, as in "서울 강남구 역삼동". Column 5, the lot number, is not part
    // of the address handed on.
    m_addr = SpreadGetText(m_spList, 2, row) + QLatin1Char(' ') + SpreadGetText(m_spList, 3, row) + QLatin1Char(' ')
             + SpreadGetText(m_spList, 4, row);
    return true;
}

void frmZipcode::Search()
{
    const QString text = m_txtInput->text();
    if (text.isEmpty()) {
        MsgInfo(QStringLiteral("검색어를 입력하세요."));
        return;
    }
    RefreshSheet();
    if (m_spList->MaxRows() > 0) {
        m_spList->SetFocus();
    } else {
        MsgInfo(QStringLiteral("'") + text + QStringLiteral("' 를 찾을 수 없습니다."));
        m_txtInput->setFocus(Qt::OtherFocusReason);
    }
}

// The button, a double-click and Enter in the list all end here. The choice is stored before
// accept closes the dialog, so the caller can read it afterwards.
void frmZipcode::btnSel_Click()
{
    if (SelectRow(m_spList->ActiveRow()))
        accept();
    else
        MsgInfo(QStringLiteral("리스트에서 선택하세요."));
}

// Three things can stop the update before it starts: the answer to the question, a missing address
// and a refused one. Only an accepted address closes the connection and runs the updater; the
// other two fall through to their own messages below.
void frmZipcode::btnDBUpdate_Click()
{
    const QString crlf = QStringLiteral("\r\n");
    const QString question = QStringLiteral("정말 최신 우편번호로 업그레이드 하시겠습니까?") + crlf + crlf
                             + QStringLiteral("컴퓨터환경에 따라 수분의 시간이 소요될수 있으며,") + crlf
                             + QStringLiteral("업그레이드 도중 다른작업은 할 수 없습니다.");
    if (MsgYesNo(question, QString(), false) != vbYes)
        return;

    const QUrl address = ZipCodeUpdater::archiveAddress();
    const QString refused = address.isEmpty() ? QString() : ZipCodeUpdater::addressProblem(address);
    // Stays DownloadFailed when the updater is not run, which is why the messages test the address
    // and its refusal before the remaining results.
    ZipCodeUpdater::Result result = ZipCodeUpdater::Result::DownloadFailed;
    if (!address.isEmpty() && refused.isEmpty()) {
        // The file must be free before it is replaced.
        m_connection->close();
        WaitControl control;
        connect(&control, &WaitControl::progressed, this, &frmZipcode::showProgress);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        setDownloading(&control);
        result = ZipCodeUpdater::run(address, ProgramFolder::dbsFolder(), &control);
        // Must come before the block ends: control lives on the stack, and reject and the cancel
        // button would otherwise reach it through m_download after it is gone.
        setDownloading(nullptr);
        QApplication::restoreOverrideCursor();
    }

    const QString failed = QStringLiteral("우편번호 최신 업그레이드 실패하였습니다.");
    if (result == ZipCodeUpdater::Result::Replaced)
        MsgInfo(QStringLiteral("우편번호 최신 업그레이드가 정상적으로 완료 되었습니다."));
    else if (address.isEmpty())
        // Nothing was fetched: no server is set. Say which setting is missing.
        MsgWarn(failed + crlf + crlf + QStringLiteral("업그레이드 서버의 주소가 설정되지 않았습니다.") + crlf
                + QStringLiteral("설정 \"Config\"의 \"WebServerURL\" 또는 \"HomePageHost\"에 서버 주소를 입력하세요."));
    else if (!refused.isEmpty())
        // Nothing was fetched: the address is not one the update takes the file from.
        MsgWarn(failed + crlf + crlf + refused + crlf
                + QStringLiteral("설정 \"Config\"의 \"WebServerURL\"에 https:// 로 시작하는 서버 주소를 입력하세요."));
    else if (result == ZipCodeUpdater::Result::Cancelled)
        MsgInfo(QStringLiteral("우편번호 최신 업그레이드를 취소하였습니다.") + crlf
                + QStringLiteral("우편번호 DB는 바뀌지 않았습니다."));
    else if (result == ZipCodeUpdater::Result::TimedOut)
        MsgWarn(failed + crlf + crlf + QStringLiteral("서버가 너무 느려 제한 시간 안에 파일을 받지 못했습니다."));
    else if (result == ZipCodeUpdater::Result::FolderNotWritable)
        MsgWarn(failed + crlf + crlf
                + QStringLiteral("우편번호 DB 폴더에 새 파일을 만들 수 없습니다. (쓰기 권한이 없거나 디스크가 가득 찼습니다.)")
                + crlf + QDir::toNativeSeparators(ProgramFolder::dbsFolder()));
    else if (result == ZipCodeUpdater::Result::ReplaceFailed)
        MsgWarn(failed + crlf + crlf
                + QStringLiteral("받은 파일로 우편번호 DB 파일을 바꾸지 못했습니다. (쓰기 권한이 없거나 디스크가 가득 찼습니다.)")
                + crlf + QDir::toNativeSeparators(ZipCodeConnection::filePath()));
    else
        MsgWarn(failed);
    // Opens the connection again whether the update succeeded or not, since it was closed for the
    // replacement. Without a file there is nothing to search, so the window closes; m_download is
    // null by now, so reject really closes it.
    if (m_connection->open() == ZipCodeConnection::OpenResult::Missing)
        reject();
}

void frmZipcode::setDownloading(WaitControl* control)
{
    // Set before any control changes, because eventFilter and reject read it to tell whether a
    // download is running.
    m_download = control;
    const bool on = control != nullptr;
    for (QWidget* other : {static_cast<QWidget*>(m_txtInput), static_cast<QWidget*>(m_btnSel), static_cast<QWidget*>(m_btnClose),
                           static_cast<QWidget*>(m_spList), static_cast<QWidget*>(m_btnDBUpdate)})
        other->setEnabled(!on);
    // A range of 0 to 0 makes Qt show a busy bar; it stays so until showProgress learns a total
    // size.
    m_prgDownload->setRange(0, 0);
    m_prgDownload->setVisible(on);
    m_btnCancel->setVisible(on);
    if (on)
        m_btnCancel->setFocus(Qt::OtherFocusReason);
    else
        focusFirst();
}

// Scales bytes to thousandths, so large files fit the bar's int range: 5000000 of 20000000 bytes
// gives 250. The value is held within 0 to 1000, and a total of 0 or less leaves the busy bar as
// it is.
void frmZipcode::showProgress(qint64 received, qint64 total)
{
    if (total > 0) {
        m_prgDownload->setRange(0, 1000);
        m_prgDownload->setValue(int(qBound<qint64>(qint64(0), received * 1000 / total, qint64(1000))));
    }
}

// QDialog sends both Esc and the close box through here. Returning without the base call keeps the
// window open while the updater is still running; it only asks the download to stop.
void frmZipcode::reject()
{
    if (m_download) {
        m_download->cancel();
        return;
    }
    QDialog::reject();
}

bool frmZipcode::formKey(int keyCode)
{
    if (keyCode == kKeyF3) {
        m_txtInput->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (keyCode == kKeyF5) {
        Search();
        return true;
    }
    return false;
}

// Sees the events of the child widgets first, as the constructor installs it on each of them. A
// handled key returns true and goes no further; others pass on to their control.
bool frmZipcode::eventFilter(QObject* watched, QEvent* event)
{
    // While the update downloads, the window's own keys do no other work.
    if (event->type() == QEvent::KeyPress && !m_download) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int keyCode = KeyCodeOf(key);
        if (formKey(keyCode))
            return true;
        if (watched == m_txtInput && keyCode == vbKeyReturn) {
            Search();
            return true;
        }
    } else if (watched == m_txtInput && event->type() == QEvent::FocusIn) {
        // Delayed until the event loop runs again, because the mouse press that brings the focus
        // would set the cursor afterwards and undo the selection.
        QTimer::singleShot(0, m_txtInput, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frmZipcode::focusFirst()
{
    if (m_spList->MaxRows() > 0)
        m_spList->SetFocus();
    else
        m_txtInput->setFocus(Qt::OtherFocusReason);
}

// A list filled by InitForm before the window is shown gets the focus here.
void frmZipcode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    focusFirst();
}

void RegisterZipCodeWindow()
{
    // The factory's lambda holds a share of the connection, so it survives each window and is
    // reused by the next.
    auto connection = std::make_shared<ZipCodeConnection>();
    ZipCodeWindowFactory::set([connection]() -> std::unique_ptr<ZipCodeWindow> {
        connection->openForLookup();
        return std::make_unique<frmZipcode>(connection, QApplication::activeWindow());
    });
}
