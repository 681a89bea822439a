#include "masters/windows/ZipCodeConnection.h"

#include <QDir>
#include <QFileInfo>

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"

ZipCodeConnection::ZipCodeConnection() = default;
ZipCodeConnection::~ZipCodeConnection() = default;

QString ZipCodeConnection::filePath()
{
    return ProgramFolder::dbsFolder() + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kPostDbFileName);
}

void ZipCodeConnection::openOnFirstUse()
{
    if (m_used)
        return;
    m_used = true;
    open();
}

ZipCodeConnection::OpenResult ZipCodeConnection::open()
{
    m_used = true;
    close();
    const QString path = filePath();
    m_warned = true;
    if (!QFileInfo(path).isFile()) {
        m_state = OpenResult::Missing;
        warnMissing(path);
        return m_state;
    }
    try {
        std::unique_ptr<SideDatabase> db = SideDatabase::open(path);
        try {
            // A file put there by hand is checked as one from the update is: a file that fails would
            // make every search of every PC that shares the folder take any time and memory.
            PostRepo::checkFile(*db);
        } catch (const AppError& refused) {
            MsgWarn(QStringLiteral("우편번호 DB 파일을 사용할 수 없습니다.\r\n") + QDir::toNativeSeparators(path)
                        + QStringLiteral("\r\n\r\n") + refused.description() + QStringLiteral("\r\n\r\n")
                        + QStringLiteral("우편번호 검색 창의 '최신 우편번호 업그레이드' 버튼으로 새 파일을 받으세요."),
                    QStringLiteral("오류"));
            m_state = OpenResult::Failed;
            return m_state;
        }
        m_db = std::move(db);
        m_warned = false;
        m_state = OpenResult::Opened;
    } catch (const AppError& error) {
        MsgWarn(QStringLiteral("DB 연결 실패\r\n") + QString::number(error.number()) + QStringLiteral(" : ")
                    + error.description(),
                QStringLiteral("오류"));
        m_state = OpenResult::Failed;
    }
    return m_state;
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
