// The program's entry: a Qt application with the Korean fonts and Qt's Korean texts, the program
// folder, the settings store and secret store of this installation and the message service in place,
// then the start-up sequence up to the login window and the run.
//
//   equipcenter --version
//   equipcenter [--program-folder DIR]
//   equipcenter [--program-folder DIR] --create-database [--admin-id ID]
//   equipcenter [--program-folder DIR] --check-stock [--rebuild]
//   equipcenter [--program-folder DIR] --lower-sharing-mark N --no-newer-build-uses-the-file
//
// --create-database makes a new installation's database "DBS/dbMain.mdb" below the program folder
// with its first user (ID "ADMIN" unless given). The first user's password is read from the environment
// variable EQUIP_ADMIN_PASSWORD (never from the command line, which other users can see); without it a
// password is generated and printed once, as the last lines of the output. The installation's database
// password (db/DBPasswordConfig.h) encrypts it. --lower-sharing-mark lowers the database file's sharing
// mark N, which no build of the office uses any more, to this build's (shell/SharingMarkCommand.h).
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <openssl/rand.h>

#include "AppVersion.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/PasswordRule.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "bills/Register.h"
#include "bills/repo/BillsTables.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeStateCheck.h"
#include "goods/repo/GoodsTables.h"
#include "grid/print/SpreadFpPreview.h"
#include "goods/Register.h"
#include "masters/Register.h"
#include "masters/repo/MastersTables.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/frmZipcode.h"
#include "movements/Register.h"
#include "tools/Register.h"
#include "movements/rules/StockBalanceCheck.h"
#include "movements/repo/MovementsTables.h"
#include "reports/Register.h"
#include "ui/AppFonts.h"
#include "ui/ImeMode.h"
#include "shell/MainWindowLauncher.h"
#include "shell/SharingMarkCommand.h"
#include "ui/FrmWaitForOthers.h"
#include "ui/QtMessageService.h"
#include "ui/QtTranslations.h"
#include "ui/SecretStore.h"
#include "shell/frmMain.h"
#include "ui/SingleInstance.h"
#include "ui/cFpPreview.h"
#include "shell/modMain.h"

namespace {

/// The value after an option ("--name VALUE" or "--name=VALUE"); nullopt when the option is absent.
std::optional<QString> optionValue(const QStringList& args, const QString& name)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i).startsWith(name + QLatin1Char('=')))
            return args.at(i).mid(name.size() + 1);
        if (args.at(i) == name && i + 1 < args.size())
            return args.at(i + 1);
    }
    return std::nullopt;
}

/// A random password of 16 characters from letters and digits that cannot be mistaken for each other.
QString generatedPassword()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int alphabetSize = int(sizeof(kAlphabet)) - 1;
    QString password;
    while (password.size() < 16) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            throw AppError(0, QStringLiteral("the random source failed"));
        // Rejection keeps every character equally likely.
        if (byte < 256 - (256 % alphabetSize))
            password.append(QLatin1Char(kAlphabet[byte % alphabetSize]));
    }
    return password;
}

int createDatabase(const QStringList& args)
{
    const QString file = ProgramFolder::dbsFolder() + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kMainDbFileName);
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "create-database: %s exists already; nothing was changed\n", qUtf8Printable(file));
        return 1;
    }
    const QString loginId = optionValue(args, QStringLiteral("--admin-id")).value_or(QStringLiteral("ADMIN")).trimmed().toUpper();
    if (loginId.isEmpty()) {
        std::fprintf(stderr, "create-database: the first user's ID must not be empty\n");
        return 2;
    }
    const QString fromEnvironment = qEnvironmentVariable("EQUIP_ADMIN_PASSWORD");
    const std::optional<QString> given = fromEnvironment.isEmpty() ? std::nullopt : std::optional<QString>(fromEnvironment);
    try {
        const QString password = given ? *given : generatedPassword();
        QDir().mkpath(ProgramFolder::dbsFolder());
        RemoveCreationLeftovers(file);
        CreateNewDatabase(file, ConfiguredDBPassword(),
                          {UserRepo::firstUserInsert(FirstUser{loginId, HashPassword(password), QString()})});
        std::printf("create-database: made %s\n", qUtf8Printable(file));
        std::printf("create-database: first user %s\n", qUtf8Printable(loginId));
        if (!given) {
            // The last lines of the output, so that they do not scroll away among the build's.
            const char* rule = "==================================================================";
            std::printf("\n%s\n", rule);
            std::printf("  First user of the new database -- note the password now:\n");
            std::printf("    login ID : %s\n", qUtf8Printable(loginId));
            std::printf("    password : %s\n", qUtf8Printable(password));
            std::printf("  It is shown only this once.\n");
            std::printf("%s\n", rule);
        }
        std::fflush(stdout);
        return 0;
    } catch (const AppError& e) {
        std::fprintf(stderr, "create-database: failed: %ld %s\n", e.number(), qUtf8Printable(e.description()));
        return 1;
    }
}

/// The maintenance check of what is kept beside the ledger, the stock balance and the fee states:
/// recounts the ledger of the installation's database and compares it with what is kept, a part of the
/// goods at a time so that other PCs' saves go through meanwhile; "--rebuild" makes anew what differs.
/// Exit code 0: equal (or rebuilt equal); 3: they differ; 1: the database or a query failed.
int checkStock(const QStringList& args)
{
    const QString file = ProgramFolder::dbsFolder() + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kMainDbFileName);
    if (!QFileInfo::exists(file) || !DBConnect(file, ConfiguredDBPassword())) {
        std::fprintf(stderr, "check-stock: cannot open %s\n", qUtf8Printable(file));
        return 1;
    }
    const bool rebuild = args.contains(QStringLiteral("--rebuild"));
    std::printf("check-stock: recounting the ledger %d goods at a time, each part in a read of its own: other PCs can save"
                " between the parts while the check runs%s\n",
                kCheckGoodsPerPart, rebuild ? "; a part that differs is rebuilt in a write of its own" : "");
    std::fflush(stdout);
    // The stock balance, then the fee states: both kept beside the ledger.
    const struct {
        const char* agrees;
        const char* rebuilt;
        StockBalanceCheckResult result;
    } checks[] = {{"the balance agrees with the ledger", "the balance was rebuilt from the ledger and now agrees with it",
                   CheckStockBalance(rebuild)},
                  {"the fee states agree with the ledger", "the fee states were rebuilt from the ledger and now agree with it",
                   CheckFeeStates(rebuild)}};
    DBTerminate();
    int rc = 0;
    for (const auto& [agrees, rebuilt, result] : checks) {
        for (const QString& line : result.differences)
            std::printf("check-stock: differs: %s\n", qUtf8Printable(line));
        if (!result.failure.isEmpty()) {
            std::fprintf(stderr, "check-stock: failed: %s\n", qUtf8Printable(result.failure));
            rc = 1;
        } else if (result.rebuilt) {
            std::printf("check-stock: %s\n", rebuilt);
        } else if (result.equal()) {
            std::printf("check-stock: %s\n", agrees);
        } else if (rc == 0) {
            rc = 3;
        }
    }
    std::fflush(stdout);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    // The version is told without a screen: before the application, which needs one, is made.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qUtf8Printable(AppState::applicationTitle()), EQUIP_VERSION_TEXT);
            return 0;
        }
    }
    PrepareInputMethod();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("EquipCenter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EQUIP_VERSION_TEXT));
    AppFonts::install();

    // The tables of every subsystem, before a database is made or opened.
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    RegisterCalcTables();
    // The windows the main window opens.
    RegisterMastersWindows();
    RegisterGoodsWindows();
    RegisterMovementsWindows();
    RegisterBillsWindows();
    RegisterToolsWindows();
    RegisterReportsWindows();

    const QStringList args = QCoreApplication::arguments();

    QtTranslations::install();

    ProgramFolder::set(
        ProgramFolder::resolve(args, qEnvironmentVariable(ProgramFolder::kEnvironment), QCoreApplication::applicationDirPath()));
    // The settings of this program are kept under its title, in a store of this installation's own;
    // its secrets (the database password, a kept login password) likewise in the keyring.
    g_sAppTitle = AppState::applicationTitle();
    SettingsStore::openForInstallation(ProgramFolder::path(), g_sAppTitle);
    KeychainSecretStore keyring(g_sAppTitle + QLatin1Char(' ') + SettingsStore::installationName(ProgramFolder::path()));
    setSecretStore(&keyring);
    if (args.contains(QStringLiteral("--check-stock"))) {
        const int rc = checkStock(args);
        setSecretStore(nullptr);
        return rc;
    }
    if (SharingMarkCommand::asked(args)) {
        const SharingMarkCommand::Result result = SharingMarkCommand::run(args);
        std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s\n", qUtf8Printable(result.text));
        setSecretStore(nullptr);
        return result.exitCode;
    }
    if (args.contains(QStringLiteral("--create-database"))) {
        const int rc = createDatabase(args);
        setSecretStore(nullptr);
        return rc;
    }

    // The user's lasting network drives come back before the start-up looks for the database on them.
    RestoreKeptNetConnections();

    QtMessageService messages;
    setMessageService(&messages);
    // A save that waits for another PC shows so and can be stopped.
    FrmWaitForOthers waitForOthers;
    setWaitNotice(&waitForOthers);
    // The start-up makes the grid-printing object through this factory.
    SpreadFpPreview::install();
    RegisterZipCodeWindow();

    // After a successful login the main window owns the run; its release closes the database.
    setMainWindowLauncher([] {
        auto* window = new frmMain;
        QObject::connect(window, &QObject::destroyed, [] { DestroyApp(); });
        window->showMaximized();
    });

    int rc = 1;
    if (Main() == StartupOutcome::LoginShown) {
        rc = app.exec();
        // The run ended without the main window's own shut-down (no main window was opened).
        if (g_objFpPreview)
            DestroyApp();
    }
    SingleInstance::release();
    setWaitNotice(nullptr);
    setMessageService(nullptr);
    setSecretStore(nullptr);
    return rc;
}
