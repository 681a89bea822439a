#pragma once
#include <QString>

#include "core/AppError.h"
#include "core/MessageService.h"

/// The message-box wrappers every window uses. An empty title means the application title.

/// Information icon, OK.
void MsgInfo(const QString& prompt, const QString& title = {});
/// Warning icon, OK.
void MsgWarn(const QString& prompt, const QString& title = {});
/// Question icon, Yes and No; Enter answers Yes when defaultYes, else No. Returns vbYes (6) or vbNo (7).
int MsgYesNo(const QString& prompt, const QString& title, bool defaultYes);
/// A plain box: no icon, OK.
void MsgPlain(const QString& prompt, const QString& title = {});
/// Reports a failure being handled: the prompt, "오류번호 : " number, "오류내용 : " description, on three
/// lines, warning icon, title "오류".
void MsgError(const QString& prompt, long errorNumber, const QString& errorDescription);
/// MsgError for a failure; one told in the program's own words (AppError::inOwnWords) shows the prompt and
/// its text alone, on two lines.
void MsgError(const QString& prompt, const AppError& error);
/// The standard procedure error box: "Error <n> (<description>" followed by the closing text, such as
/// ") in procedure InitApp of Module modMain"; OK only, no icon, the application title.
void ShowProcedureError(long errorNumber, const QString& errorDescription, const QString& closingText);
/// The standard procedure error box for a failure; one told in the program's own words
/// (AppError::inOwnWords) shows its text alone, in the same box.
void ShowProcedureError(const AppError& error, const QString& closingText);

/// Shows the self-closing floating message. lDelay in milliseconds (> 0). The call returns at once, also
/// with modal 1: the message never makes the program wait, so that what the user types on reaches the
/// next box (see FrmFloatMsg); modal and the colour are accepted and have no effect.
void ShowFloatMsg(const QString& strMsg, int lDelay = 500, int modal = 1, quint32 bkColor = 0xFFFF00);
