#include "shell/SharingMarkCommand.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/SharingMark.h"
#include "db/modMDB_Func.h"
#include "shell/modMain.h"

namespace SharingMarkCommand {

namespace {

/// The text after the option ("--name N" or "--name=N"); nullopt when the option is absent.
std::optional<QString> optionValue(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(name + QLatin1Char('=')))
            return arguments.at(i).mid(name.size() + 1);
        if (arguments.at(i) == name)
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    }
    return std::nullopt;
}

/// The database file the start-up of this installation opens.
QString databaseFile()
{
    const QString folder = GetSetting(AppState::applicationTitle(), QString::fromUtf8(StartupSettings::kConfigSection),
                                      QString::fromUtf8(StartupSettings::kDbPathKey), ProgramFolder::dbsFolder());
    return folder + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kMainDbFileName);
}

}  // namespace

bool asked(const QStringList& arguments)
{
    return optionValue(arguments, QString::fromLatin1(SharingMark::kLowerOption)).has_value();
}

Result run(const QStringList& arguments)
{
    bool isNumber = false;
    const int from = optionValue(arguments, QString::fromLatin1(SharingMark::kLowerOption)).value_or(QString()).toInt(&isNumber);
    if (!isNumber)
        return {2, QStringLiteral("%1 뒤에 이 파일의 공유 표시(시작할 때의 안내에 적힌 수)를 적으십시오.")
                       .arg(QString::fromLatin1(SharingMark::kLowerOption))};
    const bool confirmed = arguments.contains(QString::fromLatin1(SharingMark::kNoNewerBuildOption));
    if (!confirmed)
        return {2, SharingMark::lower(from, false).text};

    const QString file = databaseFile();
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile())
        return {1, QStringLiteral("자료 파일이 없습니다: ") + shown};
    if (!DBConnect(file, ConfiguredDBPassword(), false, false))
        return {1, QStringLiteral("자료 파일을 열 수 없습니다: ") + shown};
    const SharingMark::Lowering lowering = SharingMark::lower(from, true);
    DBTerminate();
    int exitCode = 1;
    switch (lowering.outcome) {
    case SharingMark::Lowered::Done:
    case SharingMark::Lowered::NothingToLower: exitCode = 0; break;
    case SharingMark::Lowered::NotConfirmed: exitCode = 2; break;
    case SharingMark::Lowered::OtherMark:
    case SharingMark::Lowered::OthersAtWork: exitCode = 3; break;
    case SharingMark::Lowered::Failed: exitCode = 1; break;
    }
    return {exitCode, QStringLiteral("자료 파일: ") + shown + QLatin1Char('\n') + lowering.text};
}

}  // namespace SharingMarkCommand
