#pragma once
// Stand-ins for the outside world of start-up and login: the process launcher, the network drives, the
// secret store, and a fresh database file made with the schema code.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "shell/NetDrive.h"
#include "ui/ProcessLauncher.h"
#include "ui/SecretStore.h"

/// Records every program start; runs an optional action in place of the program.
class FakeProcessLauncher final : public ProcessLauncher {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingFolder;
        WindowMode mode;
    };
    FakeProcessLauncher() { m_previous = setProcessLauncher(this); }
    ~FakeProcessLauncher() override { setProcessLauncher(m_previous); }

    bool startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      WindowMode mode) override
    {
        calls.push_back({program, arguments, workingFolder, mode});
        if (!startable)
            return false;
        if (action)
            action();
        return true;
    }

    std::vector<Call> calls;
    bool startable = true;
    std::function<void()> action;

private:
    ProcessLauncher* m_previous = nullptr;
};

/// Network drives: records the calls; a connection succeeds when `connectAnswer` is not empty, after
/// running `onConnect` (which can make the shared folder appear).
class FakeNetDrive final : public NetDrive {
public:
    FakeNetDrive() { m_previous = setNetDrive(this); }
    ~FakeNetDrive() override { setNetDrive(m_previous); }

    QString connectNetDrive(const QString& networkPath, const QString& password, const QString& drive, bool retry) override;
    bool cancelNetConnection(const QString& drive) override
    {
        cancelled.append(drive);
        return true;
    }

    QStringList cancelled;
    struct Connect {
        QString networkPath;
        QString password;
        QString drive;
        bool retry;
    };
    std::vector<Connect> connects;
    QString connectAnswer;
    std::function<void()> onConnect;

private:
    NetDrive* m_previous = nullptr;
};

/// A secret store in memory; `reachable` false plays a machine without a keyring.
class FakeSecretStore final : public SecretStore {
public:
    FakeSecretStore() { m_previous = setSecretStore(this); }
    ~FakeSecretStore() override { setSecretStore(m_previous); }

    std::optional<QString> readSecret(const QString& key) override
    {
        if (!reachable || !secrets.count(key))
            return std::nullopt;
        return secrets[key];
    }
    bool writeSecret(const QString& key, const QString& secret) override
    {
        if (!reachable)
            return false;
        secrets[key] = secret;
        return true;
    }
    bool deleteSecret(const QString& key) override
    {
        if (!reachable)
            return false;
        secrets.erase(key);
        return true;
    }

    bool reachable = true;
    std::map<QString, QString> secrets;

private:
    SecretStore* m_previous = nullptr;
};

/// Makes a new installation's database at the path (its folder is created) with the first user
/// "ADMIN" whose password is `adminPassword` (empty: none).
void MakeDatabase(const QString& path, const QString& adminPassword = {});
/// Runs statements on a database file that the program does not hold open.
void RunOnDatabase(const QString& path, const QStringList& statements);
