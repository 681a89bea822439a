/*
 * Gives SQLite text, case, clock and number-test functions in another dialect's meaning.
 * registerOn walks a table that ties a name and argument count to a handler; SQLite calls the
 * handler while a statement runs, and the handler answers through its context. LEFT, RIGHT and MID
 * turn their arguments into a starting character and a length for resultSlice, which cuts the
 * UTF-8 bytes. ISNUMERIC hands texts that are not plain digits to isNumericText, which C++ code
 * can also call directly. A connection knows these functions only after registerOn has run on it.
 */
#include "db/JetFunctions.h"

#include <sqlite3.h>

#include "core/Clock.h"
#include "core/DecimalDigits.h"

namespace JetFunctions {

namespace {

/// Byte offset of the character at the given index in UTF-8 text (or the end).
int byteOffsetOfChar(const unsigned char* text, int bytes, qint64 charIndex)
{
    int offset = 0;
    qint64 seen = 0;
    while (offset < bytes) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count. In "가b" (EA
        // B0 80 62) index 1 gives offset 3, and index 2 or more gives the end, 4.
        if ((text[offset] & 0xC0) != 0x80) {
            if (seen == charIndex)
                return offset;
            ++seen;
        }
        ++offset;
    }
    return bytes;
}

qint64 charCount(const unsigned char* text, int bytes)
{
    qint64 count = 0;
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Handlers ask this before reading values: SQLite reads a null as the number 0 and as a null text
// pointer. It also makes LEFT(NULL, -1) null rather than an error.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

void invalidCall(sqlite3_context* context)
{
    sqlite3_result_error(context, "Invalid procedure call or argument", -1);
}

// Takes a zero-based first character; a negative length means up to the end. Positions past the
// end are cut to it, so the result is then shorter or empty.
void resultSlice(sqlite3_context* context, sqlite3_value* value, qint64 firstChar, qint64 length)
{
    // The text is fetched before its size, because fetching may convert the value (a number, say)
    // and the size must be that of the converted UTF-8.
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    const int begin = byteOffsetOfChar(text, bytes, firstChar);
    const int end = length < 0 ? bytes : byteOffsetOfChar(text, bytes, firstChar + length);
    sqlite3_result_text(context, reinterpret_cast<const char*>(text) + begin, end - begin, SQLITE_TRANSIENT);
}

void jetLeft(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return invalidCall(context);
    resultSlice(context, argv[0], 0, n);
}

void jetRight(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return invalidCall(context);
    const auto* text = sqlite3_value_text(argv[0]);
    const qint64 total = charCount(text, sqlite3_value_bytes(argv[0]));
    // A count above the length gives the whole text: RIGHT("abc", 5) starts at max(0, 3 - 5) = 0.
    resultSlice(context, argv[0], qMax<qint64>(0, total - n), -1);
}

void jetMid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
    // The length is checked only when given, since -1 stands for a missing one. MID("abcd", 2, 2)
    // passes on first character 1 and length 2, giving "bc".
    if (start < 1 || (argc > 2 && length < 0))
        return invalidCall(context);
    resultSlice(context, argv[0], start - 1, length);
}

void jetLen(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const auto* text = sqlite3_value_text(argv[0]);
    sqlite3_result_int64(context, charCount(text, sqlite3_value_bytes(argv[0])));
}

bool isPlainDigits(const char* text, int bytes)
{
    if (bytes <= 0)
        return false;
    for (int i = 0; i < bytes; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

void jetIsNumeric(sqlite3_context* context, int /*argc*/, sqlite3_value** argv)
{
    bool numeric = false;
    // There is no null test before this: a null, like a blob, falls to the default and answers 0,
    // not null.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: numeric = true; break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        // Codes are mostly plain digits: those need no conversion.
        numeric = isPlainDigits(text, bytes) || isNumericText(QString::fromUtf8(text, bytes));
        break;
    }
    default: break;
    }
    sqlite3_result_int(context, numeric ? -1 : 0);
}

void resultCase(sqlite3_context* context, sqlite3_value* value, bool upper)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const QString source = QString::fromUtf8(text, sqlite3_value_bytes(value));
    // Case is changed on the decoded text, so letters beyond ASCII change too. The byte length may
    // differ from the source, so the size is taken from the result.
    const QByteArray result = (upper ? source.toUpper() : source.toLower()).toUtf8();
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void jetUCase(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultCase(context, argv[0], true);
}

void jetLCase(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultCase(context, argv[0], false);
}

void jetNow(sqlite3_context* context, int /*argc*/, sqlite3_value** /*argv*/)
{
    // The engine runs inside this program, so its clock is the program's clock.
    const QByteArray text = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

struct FunctionDef {
    const char* name;
    int argc;
    bool deterministic;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// SQLite picks a function by name and argument count, so MID has an entry for each form, and
// handlers may index argv without checking argc. NOW is not marked deterministic because its
// answer changes between calls.
const FunctionDef kFunctions[] = {
    {"LEFT", 2, true, jetLeft},   {"RIGHT", 2, true, jetRight}, {"MID", 2, true, jetMid},
    {"MID", 3, true, jetMid},     {"LEN", 1, true, jetLen},     {"ISNUMERIC", 1, true, jetIsNumeric},
    {"UCASE", 1, true, jetUCase}, {"LCASE", 1, true, jetLCase}, {"NOW", 0, false, jetNow},
};

bool isDigits(const QString& text, int from, int to, bool allowCommas)
{
    // An empty range is not a number; isNumericText relies on this to refuse "+" and "1e".
    if (from >= to)
        return false;
    for (int i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (!DecimalDigits::isDigit(c) && !(allowCommas && c == QLatin1Char(',')))
            return false;
    }
    return true;
}

}  // namespace

bool isNumericText(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        bool ok = false;
        s.mid(2).toLongLong(&ok, s.at(1).toUpper() == QLatin1Char('H') ? 16 : 8);
        return ok && s.size() > 2;
    }
    int i = 0;
    if (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-'))
        ++i;
    int exponent = -1;
    for (int k = i; k < s.size() && exponent < 0; ++k) {
        const char16_t c = s.at(k).unicode();
        if (c == u'e' || c == u'E' || c == u'd' || c == u'D')
            exponent = k;
    }
    const int mantissaEnd = exponent >= 0 ? exponent : int(s.size());
    // The point may lie after the exponent letter, as in "1e2.5"; it is then no part of the
    // mantissa, and the digit test on the exponent refuses it.
    const int point = int(s.indexOf(QLatin1Char('.'), i));
    bool mantissaOk = false;
    if (point >= 0 && point < mantissaEnd) {
        const bool whole = point == i || isDigits(s, i, point, true);
        const bool fraction = point + 1 == mantissaEnd || isDigits(s, point + 1, mantissaEnd, false);
        // Either side of the point may be empty, so "5." and ".5" pass, but the length test
        // refuses a lone ".".
        mantissaOk = whole && fraction && mantissaEnd - i > 1;
    } else {
        // The digit test comes first: it fails on an empty mantissa, so s.at(i) is never read past
        // the end.
        mantissaOk = isDigits(s, i, mantissaEnd, true) && s.at(i) != QLatin1Char(',');
    }
    if (!mantissaOk)
        return false;
    if (exponent < 0)
        return true;
    int e = exponent + 1;
    if (e < s.size() && (s.at(e) == QLatin1Char('+') || s.at(e) == QLatin1Char('-')))
        ++e;
    return isDigits(s, e, int(s.size()), false);
}

bool registerOn(sqlite3* db)
{
    bool ok = true;
    for (const FunctionDef& def : kFunctions) {
        int flags = SQLITE_UTF8;
        if (def.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        // The call stands before "&& ok" so that the remaining functions are still registered
        // after one fails, while the failure stays in the result.
        ok = sqlite3_create_function_v2(db, def.name, def.argc, flags, nullptr, def.function, nullptr, nullptr, nullptr)
                 == SQLITE_OK
             && ok;
    }
    return ok;
}

}  // namespace JetFunctions
