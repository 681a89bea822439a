#pragma once
#include <QString>

/// The backup and reinstall services of the maintenance tools, as the main window calls them.
/// The maintenance tools install the real service; until then none is installed and the callers
/// treat the services as not available.
class MaintenanceServices {
public:
    virtual ~MaintenanceServices() = default;
    /// Starts the data backup: mode 0 (hard disk) or 1 (server upload); asks first unless bNoQuestion.
    /// sDBFolder, when not empty, is the database folder handed to the backup. Returns true when the
    /// backup was started; false when it was refused, declined, already started in this run or failed.
    virtual bool ExecBackUp(int nMode, bool bNoQuestion, const QString& sDBFolder) = 0;
    /// The exit-time backup choice for the database folder. Returns false when the user chose to stay
    /// in the program (the closing is to be cancelled), true otherwise; true at once when a backup was
    /// already started in this run.
    virtual bool ExecBackUpAuto(const QString& sDBFolder) = 0;
    /// Prepares and starts the reinstall manager for the database folder name and the installer file
    /// name. True when it was started (the caller then closes without the exit backup).
    virtual bool GoReInst(const QString& sDBFoldName, const QString& sFileName) = 0;
};

/// The installed services; nullptr while none is installed.
MaintenanceServices* maintenanceServices();
/// Installs the services (not owned); nullptr removes them. Returns the previous ones.
MaintenanceServices* setMaintenanceServices(MaintenanceServices* services);
