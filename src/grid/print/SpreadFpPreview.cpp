/*
 * Puts the grid, registry key and scaling into shared globals, applies the settings to the grid's
 * print properties, then prints at once or runs the preview dialog. SetAppName should come before
 * SpreadPreview, which otherwise shows a message and carries on.
 */
#include "grid/print/SpreadFpPreview.h"

#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"

SpreadFpPreview::~SpreadFpPreview()
{
    SpreadPrint::closeWindows();
}

bool SpreadFpPreview::SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft,
                                    const QString& sHeadCenter, qint32 printOT, double fLeft, double fRight, double fTop,
                                    double fBottom, bool bPrintFoot, qint16 iPrintScalingMethod, const QString& sPrintFootText,
                                    bool bSkipPreview, qint16 sTitleFont)
{
    auto* grid = qobject_cast<SpreadGrid*>(obj);
    if (!grid)
        return false;
    g_objPrintSheet = grid;
    g_nPrintScaling = iPrintScalingMethod;
    SpreadPrintProps& props = SpreadPrintProps::of(*grid);
    props.PrintScalingMethod = iPrintScalingMethod;
    if (g_sPrintAppName.isEmpty())
        MsgPlain(QStringLiteral("사용 프로그램이 설정되지 않았습니다."));
    // Set before the settings and the zoom type are fetched, since neither call is passed the key.
    g_sPrintRegKey = sRegKey;
    ApplyPrintSettings(*grid, sTitle, sHeadLeft, sHeadCenter, printOT, fLeft, fRight, fTop, fBottom, bPrintFoot, sPrintFootText,
                       sTitleFont);
    g_nPrintZoomType = SpreadPrint::storedZoomType();
    if (bSkipPreview) {
        // Without a preview the whole grid prints, whatever range the properties held.
        props.PrintRange = SpreadPrintProps::RangeAll;
        return SpreadPrint::printGrid(*grid);
    }
    FrmSPPrint_Preview preview(grid->window());
    // The preview lives on the stack; its result is read after the dialog ends and before it is
    // destroyed.
    SpreadPrint::trackWindow(&preview);
    ExecDialog(preview);
    return preview.m_bPrintedOK;
}

void SpreadFpPreview::SetAppName(const QString& sName)
{
    cFpPreview::SetAppName(sName);
    g_sPrintAppName = sName;
}

void SpreadFpPreview::install()
{
    // Each factory call makes a fresh object owned by the caller.
    setFpPreviewFactory([] { return std::make_unique<SpreadFpPreview>(); });
}
