#pragma once
#include <QString>

/// Qt's own Korean texts for the windows Qt draws itself (the colour, file and print dialogs, the
/// standard buttons of message boxes and dialogs), so that no English shows in a Korean program.
namespace QtTranslations {

/// Loads Qt's Korean translations into the application; the dialogs made afterwards speak Korean.
/// False when the translation files are not installed (the dialogs then stay in English).
bool install();
/// Takes them out again.
void remove();
/// The folder Qt's translation files are read from.
QString folder();

}  // namespace QtTranslations
