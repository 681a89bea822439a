#pragma once
#include <QString>

/// Base64 of texts whose characters are single bytes of code page 949 (the ASCII range): the older form
/// of the kept login password. Standard RFC 4648 alphabet, "=" fill, no line breaks.

/// The Base64 of the text's code-page bytes. A character that is not a single byte (Hangul, any other
/// double-byte character, a character the code page lacks) is a failure: the box
/// "Error 5 (Invalid procedure call or argument) in procedure EncodeStr" is shown and the result is "".
QString EncodeStr(const QString& text);

/// Decodes Base64 four characters at a time; each group gives three bytes, "=" in the third or fourth
/// place drops the second or third of them, and a last group of fewer than four characters is ignored.
/// The bytes are read as code-page text. A character outside the alphabet and "=" (a blank, a line break)
/// or bytes that are no valid code-page text are a failure: the box "Error 5 (Invalid procedure call or
/// argument) in procedure DecodeStr" is shown and the result is "".
QString DecodeStr(const QString& text);
