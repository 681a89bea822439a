#pragma once
#include <QString>

class QWidget;

/// Looks up an address by a keyword through the zip-code window: one match is taken at once, several
/// are shown for the user's choice. On success zipCode gets "000-000" and address the address and the
/// answer is true. Nothing found shows "해당 주소를 찾을 수 없습니다." (information, application title);
/// a choice closed without a row answers false. The window is unloaded in every case.
/// With no zip-code window installed the answer is false.
bool FindZipCode(const QString& keyword, QString& zipCode, QString& address);

/// The zip-code lookup of an address field: FindZipCode with the zip box's text. On success the zip box
/// gets the zip code, then the address box the address, and the next control (the detailed-address box)
/// the focus; otherwise both boxes stay as they were and the zip box gets the focus.
void SearchZipCode(QWidget* zipBox, QWidget* addressBox, QWidget* nextControl);
