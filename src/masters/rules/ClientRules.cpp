/*
 * Refuses a client row with an empty firm name; blanks alone count as filled.
 */
#include "masters/rules/ClientRules.h"

#include "masters/rules/RequiredField.h"

namespace ClientRules {

bool checkFields(const ClientRow& row)
{
    if (!row.client_name.isEmpty())
        return true;
    ShowRequiredField(QStringLiteral("상호명"));
    return false;
}

}  // namespace ClientRules
