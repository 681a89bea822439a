#pragma once
#include "ui/cFpPreview.h"

/// The grid-printing object of the program: prints a window's grid with the window's stored print
/// settings, at once or through the print preview with its print dialog, page setup and header and
/// footer editor. Releasing it closes those windows.
class SpreadFpPreview : public cFpPreview {
public:
    ~SpreadFpPreview() override;

    /// obj must be a SpreadGrid; anything else prints nothing and answers false. The settings are read
    /// under the settings application name g_sPrintAppName + "_PritSetUp", section sRegKey; without an
    /// application name a message says so first. Answers true when the grid was printed.
    bool SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft,
                       const QString& sHeadCenter, qint32 printOT, double fLeft, double fRight, double fTop, double fBottom,
                       bool bPrintFoot, qint16 iPrintScalingMethod, const QString& sPrintFootText, bool bSkipPreview,
                       qint16 sTitleFont) override;

    /// Sets g_sPrintAppName.
    void SetAppName(const QString& sName) override;

    /// Installs this class as the program's grid-printing object (the start-up makes it).
    static void install();
};
