/*
 * Keeps one process-wide pointer to the installed notice, which it does not own.
 */
#include "core/WaitNotice.h"

namespace {

WaitNotice* s_notice = nullptr;

}  // namespace

WaitNotice* waitNotice()
{
    return s_notice;
}

WaitNotice* setWaitNotice(WaitNotice* notice)
{
    WaitNotice* const previous = s_notice;
    s_notice = notice;
    return previous;
}
