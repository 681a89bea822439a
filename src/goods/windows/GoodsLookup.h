#pragma once
// LOCAL THROWAWAY until the goods picker lands (not committed)
#include <QString>
#include "shell/RecordLookup.h"
class QWidget;
namespace GoodsLookup {
inline LookupOutcome Run(QWidget&, const QString&) { return LookupOutcome::NotFound; }
}
