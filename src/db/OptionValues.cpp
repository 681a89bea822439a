/*
 * Reads and writes rows of the options table and supplies the database's time for stamps. A read
 * that finds no row inserts the default, so reading can write too. GetOptionValue turns the
 * nullopt of ReadOptionValue into the default. GetDBNow asks readDBNow directly, or, while a
 * OneDBNowPerSave lives, keeps the first answer in one static SaveClock that all scopes share.
 */
#include "db/OptionValues.h"

#include <QDateTime>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

std::optional<QString> ReadOptionValue(const QString& name, const QString& defaultValue)
{
    Recordset rs;
    // Tells a failed lookup from a later failure: a count of -1 leaves it false and ends in
    // nullopt, while a null value in a found row (count 1) ends in the default.
    bool lookedUp = false;
    try {
        QString result;
        const int count = DBOpenRecordset(rs, QStringLiteral("SELECT optvalue FROM options WHERE optname = ?"), {name});
        lookedUp = count >= 0;
        if (count != 0) {
            // After a failed lookup (-1) this read fails as well and is reported below.
            const QVariant& value = rs.field("optvalue");
            // Checked before toString, which would turn a null into an empty string, just like a
            // stored empty value.
            if (value.isNull())
                throw AppError(DBError::kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
            result = value.toString();
        } else {
            DBExecute(QStringLiteral("INSERT INTO options") + QStringLiteral(" (optname, optvalue)") + QStringLiteral(" VALUES")
                          + QStringLiteral(" (?, ?)"),
                      {name, defaultValue});
            result = defaultValue;
        }
        CloseRecordset(rs);
        return result;
    } catch (const AppError& error) {
        CloseRecordset(rs);
        MsgError(QStringLiteral("프로그램 수행도중 오류가 발생했습니다."), error);
        if (!lookedUp)
            return std::nullopt;
        return defaultValue;
    }
}

QString GetOptionValue(const QString& name, const QString& defaultValue)
{
    return ReadOptionValue(name, defaultValue).value_or(defaultValue);
}

bool SetOptionValue(const QString& name, const QString& value)
{
    Recordset rs;
    const int count = DBOpenRecordset(rs, QStringLiteral("SELECT * FROM options WHERE optname = ?"), {name});
    int affected = 0;
    if (count < 0) {
        // The lookup failed and has shown its message; writing blindly could add a second row.
        affected = 0;
    } else if (count > 0) {
        affected = DBExecute(QStringLiteral("UPDATE options") + QStringLiteral(" SET") + QStringLiteral(" optvalue = ?")
                                 + QStringLiteral(" WHERE optname = ?"),
                             {value, name});
    } else {
        affected = DBExecute(QStringLiteral("INSERT INTO options") + QStringLiteral(" (optname, optvalue)")
                                 + QStringLiteral(" VALUES") + QStringLiteral(" (?, ?)"),
                             {name, value});
    }
    CloseRecordset(rs);
    return affected > 0;
}

namespace {

// depth counts the open scopes; now stays empty until the first GetDBNow within them.
struct SaveClock {
    int depth = 0;
    QString now;
};

SaveClock& saveClock()
{
    static SaveClock clock;
    return clock;
}

QString readDBNow();

}  // namespace

OneDBNowPerSave::OneDBNowPerSave()
{
    ++saveClock().depth;
}

OneDBNowPerSave::~OneDBNowPerSave()
{
    // An inner scope's end (2 to 1) keeps the time; the outermost's (1 to 0) drops it.
    if (--saveClock().depth == 0)
        saveClock().now.clear();
}

QString GetDBNow()
{
    SaveClock& clock = saveClock();
    if (clock.depth == 0)
        return readDBNow();
    // If readDBNow throws, the text stays empty and the next call asks again.
    if (clock.now.isEmpty())
        clock.now = readDBNow();
    return clock.now;
}

namespace {

QString readDBNow()
{
    const QVariant now = DBGetValue(QStringLiteral(" SELECT") + QStringLiteral(" now()"));
    const QString text = now.toString();
    // Text with a T between date and time fails this pattern and is read as ISO; a fraction is
    // dropped on return, 14:07:09.250 becoming 14:07:09.
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        throw AppError(DBError::kTypeMismatch, QStringLiteral("Type mismatch"));
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace
