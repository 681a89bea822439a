#pragma once
#include "controls/DateBoxBase.h"

/// The older date box of the family: the masked date field `meDate` and the calendar button
/// `cmdCaln`, no up-down and no border. Its entry check runs only when the focus leaves the field
/// (a click on the calendar button with a wrong entry shows the message, puts today in and then
/// opens the calendar). No window uses it. See DateBoxBase for the rest.
class duDate final : public DateBoxBase {
    Q_OBJECT
public:
    explicit duDate(QWidget* parent = nullptr);
};
