#pragma once
#include <QString>
#include <QUrl>

/// The update of the zip-code database: the newest archive "dbPost.zip" is fetched from the maker's web
/// server into the "DBS" folder, the one database it must hold is taken out into a temporary file
/// beside the zip-code file, checked, and only then put in place of the old file, which stays
/// untouched on any failure. Nothing of the archive but that one file is ever written: an archive with
/// more entries, a folder, a link, a path ("../x", "/x", "a/x") or another name is refused.
///
/// The download runs in the calling thread and blocks the user's input until it ends. Shows nothing:
/// the window reports the result.
class ZipCodeUpdater {
public:
    enum class Result {
        /// The new database is in place.
        Replaced,
        /// The server could not be reached, answered with a failure, or the file could not be written.
        DownloadFailed,
        /// The archive is damaged or does not hold exactly the one database file.
        ArchiveRefused,
        /// The file taken out is no zip-code database, or holds no zip codes.
        CheckFailed,
        /// The checked file could not be put in place.
        ReplaceFailed,
    };

    /// The archive's path on the maker's web server.
    static constexpr const char* kArchivePath = "/download/zipcode/adozip/dbPost.zip";
    /// The name of the archive in the "DBS" folder while the update runs.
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

    /// Fetches an http, https or file address into a file; true when the whole answer was written.
    /// On failure, and when the answer grows beyond the size limit, the file is removed. Gives up after a
    /// minute without any data.
    static bool DownloadFile(const QUrl& url, const QString& localFileName);

    /// Takes the database out of an archive, checks it and puts it in place of dbFile. A database larger
    /// than the size limit refuses the archive.
    static Result install(const QString& archiveFile, const QString& dbFile);

    /// The whole update into a "DBS" folder: download into its "dbPost.zip", install into its
    /// "dbPost.mdb", remove the archive.
    static Result run(const QUrl& url, const QString& dbsFolder);
};
