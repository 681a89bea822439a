#pragma once
#include <QString>
#include <memory>

class SideDatabase;

/// The zip-code window's connection to the zip-code database "dbPost.mdb", kept across lookups: it is
/// opened when the window is first made and stays open until the program ends; the update closes it
/// and opens it again. The file is always the one in the program folder's "DBS" folder, whatever
/// folder holds the main database.
class ZipCodeConnection {
public:
    enum class OpenResult { Opened, Missing, Failed };

    ZipCodeConnection();
    ~ZipCodeConnection();

    /// The zip-code file: the program folder's "DBS" folder and "dbPost.mdb".
    static QString filePath();

    /// Opens the connection on the window's first use; later calls do nothing, whether that opening
    /// succeeded or not.
    void openOnFirstUse();
    /// Opens the file (any connection held is closed first). A missing file shows the warning
    /// "우편번호 DB를 찾을 수 없습니다.", a line break and the path; a file that cannot be opened the
    /// warning titled "오류" with "DB 연결 실패", a line break, the error number, " : " and the
    /// description. A file that fails the checks of a zip-code file (PostRepo::checkFile) is refused
    /// with the warning titled "오류" that it cannot be used, the path, what is wrong and how to get a new
    /// file, and reads as one that cannot be opened. No connection is held then.
    OpenResult open();
    /// Closes the connection, so that the file is free.
    void close();
    /// The open connection, or null.
    const SideDatabase* database() const { return m_db.get(); }
    /// Tells a lookup that finds no connection why, in plain words: the warning of open() when it has
    /// not just been shown (a lookup after the one that opened the window); nothing when it has.
    void reportUnavailable();

private:
    void warnMissing(const QString& path);

    std::unique_ptr<SideDatabase> m_db;
    bool m_used = false;
    /// The reason a connection is missing: Missing or Failed after such an opening.
    OpenResult m_state = OpenResult::Missing;
    /// True from the warning of open() until the next lookup has passed it.
    bool m_warned = false;
};
