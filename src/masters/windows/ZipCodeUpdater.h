#pragma once
#include <QString>
#include <QUrl>

class WaitControl;

/// The update of the zip-code database: the newest archive "dbPost.zip" is fetched from the maker's web
/// server, the one database it must hold is taken out, checked, and only then put in place of the old
/// file by a rename in its folder (a link at that name is replaced, never followed); the old file stays
/// untouched on any failure. Nothing of the archive but that one file is ever written: an archive with
/// more entries, a folder, a link, a path ("../x", "/x", "a/x") or another name is refused.
///
/// The "DBS" folder is shared by every PC and user of the program: the update opens nothing in it for
/// writing. The archive and the database taken out of it go into files it makes new (never an existing
/// file, link or pipe) in a folder of its own beside the zip-code file, made under a name no one can
/// foresee, open to its owner only and removed when the update ends; two updates at once never meet.
///
/// The archive comes only over HTTPS (the server's certificate checked) or from a "file:" address (a local
/// copy); it is written to the disk as it comes, never held whole in memory, and refused as soon as it
/// announces or reaches more than the size limit. The download runs in the calling thread; without a
/// WaitControl it blocks the user's input until it ends, with one the window's events are served
/// (so it can show the progress and offer to cancel). It ends as timed out when less than kStallBytes
/// came in a whole stall time (a minute), or when it takes longer than its time limit in all (ten
/// minutes): a server that drips its bytes holds it no longer. Shows nothing: the window reports the
/// result.
class ZipCodeUpdater {
public:
    enum class Result {
        /// The new database is in place.
        Replaced,
        /// The server could not be reached, answered with a failure, or the file could not be written.
        DownloadFailed,
        /// No new file can be made in the folder (it cannot be written, or the disk is full): nothing was
        /// fetched.
        FolderNotWritable,
        /// The archive is damaged or does not hold exactly the one database file.
        ArchiveRefused,
        /// The file taken out is no zip-code database, or holds no zip codes.
        CheckFailed,
        /// The checked file could not be put in place.
        ReplaceFailed,
        /// The server sent too slowly (see the time limits).
        TimedOut,
        /// The user stopped the download.
        Cancelled,
    };

    /// The archive's path on the maker's web server.
    static constexpr const char* kArchivePath = "/download/zipcode/adozip/dbPost.zip";
    /// The name of the archive in the update's own folder while the update runs.
    static constexpr const char* kArchiveFileName = "dbPost.zip";

    /// The address of the archive: the maker's web server as the setting application title / "Config" /
    /// "WebServerURL" gives it (scheme and host, such as "https://www.example.com"; "file:" addresses
    /// serve a local copy), else "https://" and the home-page host ("Config" / "HomePageHost"), followed by
    /// the archive's path. Empty when neither is set.
    static QUrl archiveAddress();

    /// The most bytes the update writes for the archive and for the database taken out of it, so that a
    /// damaged or hostile archive (a small file that unpacks to an endless one) cannot fill the disk.
    static constexpr qint64 kDefaultSizeLimit = qint64(1) << 30;
    /// Sets that limit (tests use a small one); a limit of 0 or less restores the default.
    static void setSizeLimit(qint64 bytes);
    static qint64 sizeLimit();

    /// The time limits of a download, in milliseconds: in all, and the stall time within which at least
    /// kStallBytes must come (tests shorten them); 0 or less restores a default.
    static constexpr qint64 kDefaultTimeLimitMs = 10 * 60 * 1000;
    static constexpr qint64 kDefaultStallMs = 60 * 1000;
    static constexpr qint64 kStallBytes = 64 * 1024;
    static void setTimeLimits(qint64 wholeMs, qint64 stallMs);

    /// What keeps an address from being fetched, in a sentence for the user; "" when nothing does: only
    /// "https://" addresses with a host and "file:" addresses are fetched.
    static QString addressProblem(const QUrl& url);

    /// Fetches an https or file address into a file; true when the whole answer was written. The answer
    /// goes into a new file of a folder of its own beside localFileName, which the whole answer then
    /// replaces by a rename; on any failure (an address addressProblem() refuses, an error answer, the
    /// size or a time limit, a cancel) nothing at localFileName changes.
    static bool DownloadFile(const QUrl& url, const QString& localFileName, WaitControl* control = nullptr);

    /// The whole update of a "DBS" folder's "dbPost.mdb": download the archive, take the database out
    /// (a database larger than the size limit refuses the archive), check it, put it in place. A
    /// refused address is a failed download; a folder in which the update cannot make its own is
    /// FolderNotWritable, before anything is fetched.
    static Result run(const QUrl& url, const QString& dbsFolder, WaitControl* control = nullptr);
};
