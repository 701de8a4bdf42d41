#pragma once
// The class library's character tests, by Unicode general category (ICU's
// tables), for single UTF-16 code units as managed code sees them.
namespace System
{

struct Char
{
    // Space separators, line and paragraph separators, and U+0009-U+000D and
    // U+0085.
    static bool IsWhiteSpace(char16_t c);
    // Upper-case, lower-case, title-case, modifier and other letters.
    static bool IsLetter(char16_t c);
    // Decimal digit numbers.
    static bool IsDigit(char16_t c);
    static bool IsLetterOrDigit(char16_t c);
};

} // namespace System
