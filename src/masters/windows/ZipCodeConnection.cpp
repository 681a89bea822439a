#include "masters/windows/ZipCodeConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtDebug>

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/EngineFiles.h"
#include "masters/repo/PostRepo.h"
#include "ui/PolledWait.h"

namespace {

qint64 g_timeLimitMs = ZipCodeConnection::kDefaultTimeLimitMs;

const QString kCancelHint = QStringLiteral("\r\n기다리지 않으려면 [취소]를 누르세요.");

/// Has the engine ask the wait, while it lives, whether the work on db may go on.
class AskingWait {
public:
    AskingWait(SideDatabase& db, PolledWait& wait) : m_db(db)
    {
        m_db.setProceed([&wait] { return wait.proceed(); });
    }
    ~AskingWait() { m_db.setProceed({}); }
    AskingWait(const AskingWait&) = delete;
    AskingWait& operator=(const AskingWait&) = delete;

private:
    SideDatabase& m_db;
};

/// What keeps the file from being used, in one short line, for a failure of a check or a search that
/// was not stopped: a refusal says its own reason; what the engine said goes to the log only.
QString reasonOf(const AppError& failed)
{
    if (dynamic_cast<const PostRepo::Refusal*>(&failed))
        return failed.description();
    qWarning().noquote() << QStringLiteral("zip-code file %1: %2").arg(ZipCodeConnection::filePath(), failed.description());
    return QStringLiteral("파일이 손상되어 읽을 수 없습니다.");
}

/// Why a file is no database at all, from its first bytes (a zip-code file has no password, so it begins
/// with the engine's header): empty when it begins as a database does, or cannot be read (the opening
/// then says why).
QString noDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(16);
    if (head.isEmpty() && file.size() == 0)
        return QStringLiteral("파일이 비어 있습니다. (0바이트)");
    if (head != QByteArray("SQLite format 3", 16))
        return QStringLiteral("데이터베이스 파일이 아닙니다.");
    return {};
}

}  // namespace

ZipCodeConnection::ZipCodeConnection() = default;
ZipCodeConnection::~ZipCodeConnection() = default;

QString ZipCodeConnection::filePath()
{
    return ProgramFolder::dbsFolder() + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kPostDbFileName);
}

void ZipCodeConnection::setTimeLimitMilliseconds(qint64 milliseconds)
{
    g_timeLimitMs = milliseconds;
}

void ZipCodeConnection::openForLookup()
{
    if (m_used && (m_db || SideDatabase::fileStamp(filePath()) == m_tried))
        return;
    open();
}

ZipCodeConnection::OpenResult ZipCodeConnection::open()
{
    PolledWait wait(g_timeLimitMs, QStringLiteral("우편번호 DB 파일을 확인하고 있습니다.") + kCancelHint);
    return openWithin(wait);
}

ZipCodeConnection::OpenResult ZipCodeConnection::openWithin(PolledWait& wait)
{
    m_used = true;
    close();
    const QString path = filePath();
    // Taken before anything of the file is read: a file that changes from here on is tried again.
    m_tried = SideDatabase::fileStamp(path);
    m_warned = true;
    m_state = OpenResult::Failed;
    if (!QFileInfo(path).isFile()) {
        m_state = OpenResult::Missing;
        warnMissing(path);
        return m_state;
    }
    if (const QString reason = noDatabase(path); !reason.isEmpty()) {
        refuse(reason);
        return m_state;
    }
    if (journalInTheWay())
        return m_state;
    std::unique_ptr<SideDatabase> db;
    try {
        db = SideDatabase::open(path, true, [&wait] { return wait.proceed(); });
    } catch (const AppError& error) {
        if (wait.end() == ServedWait::End::Finished) {
            qWarning().noquote() << QStringLiteral("zip-code file %1 not opened: %2").arg(path, error.description());
            if (error.number() == DBError::kLocked)
                heldByAnother(error);
            else if (!QFileInfo(path).isReadable())
                // The program's own word for the engine's: no number of the engine's failure before it.
                MsgWarn(QStringLiteral("DB 연결 실패\r\n파일을 읽을 권한이 없습니다."), QStringLiteral("오류"));
            else
                refuse(QStringLiteral("파일이 손상되었거나 우편번호 DB 파일의 형식이 아닙니다."));
        }
    }
    if (db) {
        try {
            {
                const AskingWait asking(*db, wait);
                // A file put there by hand is checked as one from the update is: a file that fails would
                // make every search of every PC that shares the folder take any time and memory. The
                // read holds the file still from the stamp to the end of the check.
                const SideDatabase::Read read(*db);
                m_checked = db->stamp();
                PostRepo::checkFile(*db);
            }
            m_db = std::move(db);
        } catch (const AppError& refused) {
            if (wait.end() == ServedWait::End::Finished && refused.number() == DBError::kLocked
                && !dynamic_cast<const PostRepo::Refusal*>(&refused))
                heldByAnother(refused);
            else if (wait.end() == ServedWait::End::Finished)
                refuse(reasonOf(refused));
        }
    }
    if (m_db) {
        m_warned = false;
        m_state = OpenResult::Opened;
    } else if (wait.end() != ServedWait::End::Finished) {
        // Stopped: nothing is wrong with the file as far as is known. The next lookup tries again.
        m_used = false;
        if (wait.end() == ServedWait::End::TimedOut)
            tooLong(QStringLiteral("우편번호 DB 파일을 확인하는 데"));
    }
    return m_state;
}

std::optional<std::vector<PostRow>> ZipCodeConnection::search(const QString& text)
{
    if (!m_db) {
        reportUnavailable();
        return std::nullopt;
    }
    PolledWait wait(g_timeLimitMs, QStringLiteral("우편번호를 찾고 있습니다.") + kCancelHint);
    // What this search says (a refusal) is said for this lookup.
    const auto said = qScopeGuard([this] { m_warned = false; });
    try {
        // A file that changed since it was checked is checked again; one that changes again in the
        // meantime, again, for as long as the time lasts.
        for (;;) {
            if (journalInTheWay())
                return std::nullopt;
            {
                const AskingWait asking(*m_db, wait);
                // The read holds the file still from the stamp to the search's last row.
                const SideDatabase::Read read(*m_db);
                if (m_db->stamp() == m_checked)
                    return PostRepo::search(m_db.get(), text);
            }
            if (!wait.proceed())
                break;
            if (openWithin(wait) != OpenResult::Opened)
                return std::nullopt;
        }
    } catch (const AppError& failed) {
        // Another program that holds the file says nothing against it: the connection stays.
        if (wait.end() == ServedWait::End::Finished && failed.number() == DBError::kLocked
            && !dynamic_cast<const PostRepo::Refusal*>(&failed))
            heldByAnother(failed);
        else if (wait.end() == ServedWait::End::Finished)
            refuse(reasonOf(failed));
    }
    if (wait.end() == ServedWait::End::TimedOut)
        tooLong(QStringLiteral("우편번호를 찾는 데"));
    return std::nullopt;
}

void ZipCodeConnection::refuse(const QString& reason)
{
    close();
    m_state = OpenResult::Failed;
    m_warned = true;
    MsgWarn(QStringLiteral("우편번호 DB 파일을 사용할 수 없습니다.\r\n") + QDir::toNativeSeparators(filePath())
                + QStringLiteral("\r\n\r\n") + reason + QStringLiteral("\r\n\r\n")
                + QStringLiteral("우편번호 검색 창의 '최신 우편번호 업그레이드' 버튼으로 새 파일을 받으세요."),
            QStringLiteral("오류"));
}

bool ZipCodeConnection::journalInTheWay()
{
    const QString inTheWay = EngineFiles::journalInTheWay(filePath());
    if (inTheWay.isEmpty())
        return false;
    // Nothing is wrong with the file itself: once what stands beside it is gone, the next lookup tries again.
    close();
    m_state = OpenResult::Failed;
    m_used = false;
    m_warned = true;
    MsgWarn(inTheWay, QStringLiteral("오류"));
    return true;
}

void ZipCodeConnection::heldByAnother(const AppError& error)
{
    qWarning().noquote() << QStringLiteral("zip-code file %1 held: %2").arg(filePath(), error.description());
    // Nothing is wrong with the file as far as is known: a lookup without a connection tries again.
    m_used = false;
    m_warned = true;
    MsgWarn(QStringLiteral("다른 프로그램이 우편번호 DB 파일을 쓰고 있어 지금은 읽을 수 없습니다.\r\n")
                + QDir::toNativeSeparators(filePath()) + QStringLiteral("\r\n\r\n잠시 뒤 다시 찾아 보세요."),
            QStringLiteral("오류"));
}

void ZipCodeConnection::tooLong(const QString& what)
{
    m_warned = true;
    MsgWarn(what + QStringLiteral(" 너무 오래 걸려 멈추었습니다. (%1초 넘게)\r\n").arg(g_timeLimitMs / 1000)
            + QDir::toNativeSeparators(filePath()) + QStringLiteral("\r\n\r\n")
            + QStringLiteral("다른 프로그램이나 PC가 파일을 쓰고 있거나, 디스크나 네트워크가 느린 것일 수 있습니다. 잠시 뒤 "
                             "다시 찾아 보세요."));
}

void ZipCodeConnection::warnMissing(const QString& path)
{
    MsgWarn(QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + QDir::toNativeSeparators(path));
}

void ZipCodeConnection::reportUnavailable()
{
    if (m_db)
        return;
    if (m_warned) {
        m_warned = false;
        return;
    }
    if (m_state == OpenResult::Failed)
        MsgWarn(QStringLiteral("우편번호 DB를 열 수 없습니다.\r\n") + QDir::toNativeSeparators(filePath()));
    else
        warnMissing(filePath());
}

void ZipCodeConnection::close()
{
    m_db.reset();
}
