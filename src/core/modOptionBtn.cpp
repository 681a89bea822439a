/*
 * Keeps the message-box dependency here, so the header's template needs only reportFailure's
 * declaration.
 */
#include "core/modOptionBtn.h"

#include "core/modMsgBox.h"

namespace modOptionBtn {

void reportFailure(long errorNumber, const QString& description)
{
    ShowProcedureError(errorNumber, description, QStringLiteral(") in procedure GetSelOptionIdx of Module modOptionBtn"));
}

}  // namespace modOptionBtn
