#pragma once
#include <QStringList>
#include <QWidget>

#include "ui/cFpPreview.h"

/// Stands in for the print preview: records every call as one line of its arguments joined by '|'
/// (the four margins joined by ',') and reports success.
class RecordingPreview : public cFpPreview {
public:
    bool SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft,
                       const QString& sHeadCenter, qint32 printOT, double fLeft, double fRight, double fTop, double fBottom,
                       bool bPrintFoot, qint16 iPrintScalingMethod, const QString& sPrintFootText, bool bSkipPreview,
                       qint16 sTitleFont) override
    {
        calls << QStringLiteral("%1|%2|%3|%4|%5|%6|%7,%8,%9,%10|%11|%12|%13|%14|%15")
                     .arg(obj ? obj->objectName() : QString(), sRegKey, sTitle, sHeadLeft, sHeadCenter)
                     .arg(printOT)
                     .arg(fLeft)
                     .arg(fRight)
                     .arg(fTop)
                     .arg(fBottom)
                     .arg(bPrintFoot)
                     .arg(iPrintScalingMethod)
                     .arg(sPrintFootText)
                     .arg(bSkipPreview)
                     .arg(sTitleFont);
        return true;
    }
    QStringList calls;
};
