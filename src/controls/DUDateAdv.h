#pragma once
#include "controls/DateBoxBase.h"

/// The date box: masked date field `meDate`, up-down `udMvDay` (one day later or earlier), calendar
/// button `cmdCaln` and the grey border `RectRound`. The entry check runs when the focus leaves the
/// field and before the up-down or calendar button acts; `Enabled` covers all three parts.
/// See DateBoxBase for the properties, events and stored keys.
class DUDateAdv final : public DateBoxBase {
    Q_OBJECT
public:
    explicit DUDateAdv(QWidget* parent = nullptr);
};
