/*
 * Classifies UTF-16 code units: ASCII by plain comparisons, the rest by ICU's general category.
 */
#include "platform/pravik/Char.h"

#include <unicode/uchar.h>

namespace System
{

namespace
{
// A surrogate half is looked up alone and has the surrogate category, so all four tests answer
// false for it.
int8_t Category(char16_t c)
{
    return u_charType(static_cast<UChar32>(c));
}
bool IsLetterCategory(int8_t k)
{
    return k == U_UPPERCASE_LETTER || k == U_LOWERCASE_LETTER || k == U_TITLECASE_LETTER ||
           k == U_MODIFIER_LETTER || k == U_OTHER_LETTER;
}
} // namespace

bool Char::IsWhiteSpace(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    // U+0085 is a control character by category, so the separator test below would miss it.
    if (c == 0x85 || c == 0xA0)
        return true;
    int8_t k = Category(c);
    return k == U_SPACE_SEPARATOR || k == U_LINE_SEPARATOR || k == U_PARAGRAPH_SEPARATOR;
}

bool Char::IsLetter(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return IsLetterCategory(Category(c));
}

bool Char::IsDigit(char16_t c)
{
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return Category(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool Char::IsLetterOrDigit(char16_t c)
{
    if (c < 0x80)
        return IsLetter(c) || IsDigit(c);
    // One lookup serves both the letter and the digit test.
    int8_t k = Category(c);
    return IsLetterCategory(k) || k == U_DECIMAL_DIGIT_NUMBER;
}

} // namespace System
