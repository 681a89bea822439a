#pragma once
#include <QString>

#include <exception>

#include "core/AppError.h"
#include "core/modMsgBox.h"

/// The number shown for a failure that carries none of its own (not raised as an AppError).
inline constexpr long kUnexpectedFailureNumber = 5;

/// Runs one guarded step of a procedure: a failure shows the standard error box "Error <n>
/// (<description>" followed by the closing text (") in procedure X of Module Y") and the caller goes on
/// with its next step. Returns false when the step failed.
template <typename Step>
bool GuardedStep(const QString& closingText, Step&& step)
{
    try {
        step();
        return true;
    } catch (const AppError& e) {
        ShowProcedureError(e, closingText);
    } catch (const std::exception& e) {
        ShowProcedureError(kUnexpectedFailureNumber, QString::fromUtf8(e.what()), closingText);
    }
    return false;
}
