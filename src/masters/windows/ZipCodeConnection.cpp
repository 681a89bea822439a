#include "masters/windows/ZipCodeConnection.h"

#include <QDir>
#include <QFileInfo>

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "db/SideDatabase.h"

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
        m_db = SideDatabase::open(path);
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
