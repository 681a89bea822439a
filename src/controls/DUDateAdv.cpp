/*
 * Hands default entry options to the base and starts at the hinted size.
 */
#include "controls/DUDateAdv.h"

DUDateAdv::DUDateAdv(QWidget* parent) : DateBoxBase(DateEntryGroup::Options{}, parent)
{
    resize(sizeHint());
}
