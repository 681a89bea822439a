/*
 * Builds the older date box by passing DateBoxBase options with three features switched off, then
 * takes its size hint.
 */
#include "controls/duDate.h"

namespace {
DateEntryGroup::Options olderBoxOptions()
{
    DateEntryGroup::Options options;
    options.spinArrows = false;
    options.border = false;
    options.checkBeforeInnerButtons = false;
    return options;
}
}  // namespace

duDate::duDate(QWidget* parent) : DateBoxBase(olderBoxOptions(), parent)
{
    resize(sizeHint());
}
