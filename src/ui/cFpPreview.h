#pragma once
#include <QString>

#include <functional>
#include <memory>

/// The grid-printing object: one per run, created by start-up and released at its end. The grid
/// subsystem derives its printing object (preview, page setup, print dialog, header and footer) from
/// this class; releasing that object closes its print windows.
class cFpPreview {
public:
    virtual ~cFpPreview() = default;

    /// Keeps the application name of the grid print settings; those settings are stored under the
    /// settings application name formed by the name followed by "_PritSetUp".
    virtual void SetAppName(const QString& sName) { m_appName = sName; }
    /// The name given with SetAppName; empty while none has been set.
    QString appName() const { return m_appName; }
    /// The settings application name of the grid print settings; empty while no name has been set.
    QString printSettingsAppName() const
    {
        return m_appName.isEmpty() ? QString() : m_appName + QStringLiteral("_PritSetUp");
    }

private:
    QString m_appName;
};

/// The one grid-printing object of the run: from InitApp to DestroyApp, empty otherwise.
extern std::unique_ptr<cFpPreview> g_objFpPreview;

using FpPreviewFactory = std::function<std::unique_ptr<cFpPreview>()>;
/// Installs the maker of the grid-printing object (the grid subsystem, or a test). An empty factory
/// returns to this base class.
void setFpPreviewFactory(FpPreviewFactory factory);
/// Makes a new grid-printing object with the installed factory.
std::unique_ptr<cFpPreview> createFpPreview();
