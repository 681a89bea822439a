#include "shell/SharingMarkCommand.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <optional>
#include <signal.h>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/WaitNotice.h"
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

/// Set by Ctrl+C while the command waits for other PCs.
volatile std::sig_atomic_t s_interrupted = 0;

extern "C" void interrupted(int)
{
    s_interrupted = 1;
}

/// The command's wait for other PCs, as a save waits for them in the program's window, said on the
/// terminal: once it has lasted a second, what it waits for (again whenever that changes) and how to stop
/// waiting. Ctrl+C stops it while it is installed (the command then lowers nothing); the handler that
/// stood before comes back when it goes.
class TerminalWaitNotice final : public WaitNotice {
public:
    explicit TerminalWaitNotice(std::function<void(const QString&)> say) : m_say(std::move(say))
    {
        s_interrupted = 0;
        struct sigaction stop {};
        stop.sa_handler = interrupted;
        stop.sa_flags = SA_RESTART;
        sigemptyset(&stop.sa_mask);
        ::sigaction(SIGINT, &stop, &m_before);
        m_previous = setWaitNotice(this);
    }
    ~TerminalWaitNotice() override
    {
        setWaitNotice(m_previous);
        ::sigaction(SIGINT, &m_before, nullptr);
    }
    TerminalWaitNotice(const TerminalWaitNotice&) = delete;
    TerminalWaitNotice& operator=(const TerminalWaitNotice&) = delete;

    bool waiting(qint64 waitedMs) override
    {
        if (waitedMs >= kSayAfterMs && m_told != m_cause) {
            m_told = m_cause;
            m_say(textFor(m_cause));
        }
        return s_interrupted == 0;
    }
    void waitingFor(const WaitCause& cause) override { m_cause = cause; }
    void over() override {}

private:
    /// A wait shorter than this says nothing.
    static constexpr qint64 kSayAfterMs = 1000;

    static QString textFor(const WaitCause& cause)
    {
        QString what;
        switch (cause.other) {
        case WaitCause::Other::Save:
            what = QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어, 그 저장이 끝나기를 기다리고 있습니다. 끝나는 "
                                  "대로 공유 표시를 낮춥니다.");
            break;
        case WaitCause::Other::Report:
            what = QStringLiteral("다른 PC의 보고서(이 프로그램의 이전 버전)가 자료를 읽고 있어, 그 보고서가 끝나기를 "
                                  "기다리고 있습니다. 끝나는 대로 공유 표시를 낮춥니다.");
            break;
        case WaitCause::Other::Read:
            what = QStringLiteral("다른 PC나 다른 프로그램이 자료를 읽고 있어(보고서·백업·목록), 그 읽기가 끝나기를 기다리고 "
                                  "있습니다. 그 PC나 프로그램이 멈추었으면 오래 기다릴 수 있습니다.");
            break;
        }
        return what + QStringLiteral("\n기다리지 않으려면 Ctrl+C를 누르십시오. 공유 표시는 낮추지 않습니다.");
    }

    std::function<void(const QString&)> m_say;
    WaitCause m_cause;
    std::optional<WaitCause> m_told;
    WaitNotice* m_previous = nullptr;
    struct sigaction m_before {};
};

}  // namespace

bool asked(const QStringList& arguments)
{
    return optionValue(arguments, QString::fromLatin1(SharingMark::kLowerOption)).has_value();
}

Result run(const QStringList& arguments, const std::function<void(const QString& line)>& say)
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
    const SharingMark::Lowering lowering = [&] {
        const TerminalWaitNotice notice(say ? say
                                            : [](const QString& line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); });
        return SharingMark::lower(from, true);
    }();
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
