#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

/// The grid-printing object: one per run, created by start-up and released at its end. The grid
/// subsystem derives its printing object (preview, page setup, print dialog, header and footer) from
/// this class; releasing that object closes its print windows.
class cFpPreview {
public:
    virtual ~cFpPreview() = default;

    /// Prints the grid obj of the window whose name is sRegKey with that window's stored print settings:
    /// at once when bSkipPreview, else through the modal print preview. sTitle heads the page, sHeadLeft
    /// and sHeadCenter stand on its third header line; printOT (1 portrait, 2 landscape) and the margins
    /// in inches apply when the window has none stored. bPrintFoot adds the page and print-date line to
    /// the footer, which starts with sPrintFootText (lines separated by CR LF). iPrintScalingMethod 0 does
    /// not offer fit-to-page. sTitleFont is the title's size in points. Answers true when the grid was
    /// printed. This base class has no grid printing: it prints nothing and answers false; the grid
    /// subsystem installs the printing object that prints.
    virtual bool SpreadPreview(QWidget* /*obj*/, const QString& /*sRegKey*/, const QString& /*sTitle*/,
                               const QString& /*sHeadLeft*/, const QString& /*sHeadCenter*/, qint32 /*printOT*/, double /*fLeft*/,
                               double /*fRight*/, double /*fTop*/, double /*fBottom*/, bool /*bPrintFoot*/,
                               qint16 /*iPrintScalingMethod*/, const QString& /*sPrintFootText*/, bool /*bSkipPreview*/,
                               qint16 /*sTitleFont*/)
    {
        return false;
    }

    /// Keeps the application name of the grid print settings; those settings are stored under the
    /// settings application name formed by the name followed by "_PritSetUp".
    virtual void SetAppName(const QString& sName) { m_appName = sName; }
    /// The name given with SetAppName; empty while none has been set.
    QString appName() const { return m_appName; }
    /// The settings application name of the grid print settings; empty while no name has been set.
    QString printSettingsAppName() const { return m_appName.isEmpty() ? QString() : m_appName + QStringLiteral("_PritSetUp"); }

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
