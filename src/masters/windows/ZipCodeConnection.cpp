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
    if (!QFileInfo(path).isFile()) {
        MsgWarn(QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + QDir::toNativeSeparators(path));
        return OpenResult::Missing;
    }
    try {
        m_db = SideDatabase::open(path);
        return OpenResult::Opened;
    } catch (const AppError& error) {
        MsgWarn(QStringLiteral("DB 연결 실패\r\n") + QString::number(error.number()) + QStringLiteral(" : ")
                    + error.description(),
                QStringLiteral("오류"));
        return OpenResult::Failed;
    }
}

void ZipCodeConnection::close()
{
    m_db.reset();
}
