#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "db/SideDatabase.h"
#include "masters/rows/PostRow.h"

class AppError;
class PolledWait;

/// The zip-code window's connection to the zip-code database "dbPost.mdb", kept across lookups: it is
/// opened when the window is first made and stays open until the program ends; the update closes it
/// and opens it again. The file is always the one in the program folder's "DBS" folder, whatever
/// folder holds the main database.
///
/// Other programs and PCs may change the file while it is open: every opening and every search is
/// bounded in time (the time limit) and in memory (db/SideDatabase.h, PostRepo::search), its wait served
/// and offered to be cancelled (ui/PolledWait.h), and a search reads the file only while it is the one
/// that was checked: a file that changed since (written over, or another file put at its name) is
/// opened and checked again first. Likewise a file that was missing, could not be opened or was
/// refused is tried again at the next lookup once it changed (a good file put back, by hand or by
/// another PC's update), and one whose opening took too long at the next lookup whatever it is.
class ZipCodeConnection {
public:
    enum class OpenResult { Opened, Missing, Failed };

    ZipCodeConnection();
    ~ZipCodeConnection();

    /// The zip-code file: the program folder's "DBS" folder and "dbPost.mdb".
    static QString filePath();

    /// The time an opening or a search may take: 10 seconds (a real file takes a fraction of one).
    static constexpr qint64 kDefaultTimeLimitMs = 10000;
    /// Sets that time (tests shorten it; 0 stops the work at the engine's first question).
    static void setTimeLimitMilliseconds(qint64 milliseconds);

    /// Opens the connection at a lookup: at the first, and at a later one when there is no connection
    /// and the file is not as it was when it was last tried (device and number, size and times), or that
    /// opening was stopped (by the user, or past the time limit). Otherwise it does nothing.
    void openForLookup();
    /// Opens the file (any connection held is closed first). A missing file shows the warning
    /// "우편번호 DB를 찾을 수 없습니다.", a line break and the path; a file that cannot be opened the
    /// warning titled "오류" with "DB 연결 실패", a line break, the error number, " : " and the
    /// description in the user's words (another program that holds the file instead: heldByAnother(),
    /// tried again at the next lookup). A file that is empty, no database at all or damaged, or that fails the checks
    /// of a zip-code file (PostRepo::checkFile), is refused (refuse()) and reads as one that cannot be
    /// opened. An opening that takes longer than the time limit says so (tooLong()) and is tried again
    /// at the next lookup; one the user stopped shows nothing and is tried again likewise. No connection
    /// is held then.
    OpenResult open();
    /// Closes the connection, so that the file is free.
    void close();
    /// Tells a lookup that finds no connection why, in plain words: the warning of open() when it has
    /// not just been shown (a lookup after the one that opened the window); nothing when it has.
    void reportUnavailable();

    /// The rows of a search of the file (PostRepo::search); nullopt when none was made, after saying why:
    /// no connection (reportUnavailable), a file refused when it was checked again, a search that failed
    /// (the file is refused: refuse()), one that took longer than the time limit (tooLong(); the
    /// connection stays for the next search), or one the user stopped (nothing is said; the connection
    /// stays).
    std::optional<std::vector<PostRow>> search(const QString& text);

private:
    OpenResult openWithin(PolledWait& wait);
    /// Closes the connection and shows the warning titled "오류" that the file cannot be used, with the
    /// path, the reason (one short line) and how to get a new file; lookups then go on as without a
    /// file.
    void refuse(const QString& reason);
    /// Shows the warning that the work (`what`: the check of the file, a search) took longer than the
    /// time limit and was stopped, without calling the file bad: it may be held by another program or
    /// reached over a slow network.
    void tooLong(const QString& what);
    /// Where something other than a file stands under the name of the file's journal (a pipe, a folder, a
    /// link): closes the connection, shows the warning titled "오류" that says what stands there and what
    /// to do (EngineFiles::journalInTheWay), and answers true; a lookup then tries again.
    bool journalInTheWay();
    /// Shows the warning titled "오류" that another program holds the file (`error`: the engine's
    /// refusal, to the log), which says nothing against the file: a lookup without a connection tries
    /// again.
    void heldByAnother(const AppError& error);
    void warnMissing(const QString& path);

    std::unique_ptr<SideDatabase> m_db;
    /// The file as it was when it was checked.
    SideDatabase::Stamp m_checked;
    /// The file as it was when the last opening that gave no connection began (SideDatabase::fileStamp).
    SideDatabase::Stamp m_tried;
    /// False until the first opening, and again after one that was stopped.
    bool m_used = false;
    /// The reason a connection is missing: Missing or Failed after such an opening.
    OpenResult m_state = OpenResult::Missing;
    /// True from the warning of open() until the next lookup has passed it.
    bool m_warned = false;
};
