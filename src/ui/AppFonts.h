#pragma once

/// Maps the Windows font names that the windows ask for ("굴림", "굴림체", "MS Sans Serif", ...) onto
/// the Korean fonts installed here, so that Hangul renders everywhere.
namespace AppFonts {
void install();
}
