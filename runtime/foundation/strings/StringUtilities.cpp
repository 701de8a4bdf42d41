/*
 * Compares, builds, trims, splits, parses and formats text. No function keeps state between calls:
 * new text comes back by value, while split pieces and formatted characters can also go into a
 * list or buffer the caller owns. Case folding goes through ToLowerASCII alone, so StrICompare,
 * StrIEndsWith and ToLowerCopy agree on which letters are equal. Parameters of type string_view
 * are bounded by their length, whereas C strings rely on their terminator.
 */
#include "runtime/foundation/strings/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A text shorter than the prefix fails at its own terminator, so nothing past its end is read. An
// empty prefix matches.
bool StrBeginsWith(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++text)
        if (*text != *prefix)
            return false;
    return true;
}

// Both lengths must be the real string lengths, because the comparison runs on to the terminators.
// For "scene.txt" and ".txt" it starts at offset 9 - 4 = 5.
bool StrEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // The lengths are unsigned, so without this test the subtraction below would wrap to a huge
    // offset.
    if (textLength < suffixLength)
        return false;
    return std::strcmp(text + (textLength - suffixLength), suffix) == 0;
}

bool StrIEndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    return textLength >= suffixLength && StrICompare(text + (textLength - suffixLength), suffix) == 0;
}

int StrCompare(const char* a, const char* b)
{
    // Unsigned bytes make values from 0x80 up sort after ASCII, whether or not plain char is
    // signed.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

char ToLowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int StrICompare(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        int cx = (unsigned char)ToLowerASCII(char(*x));
        int cy = (unsigned char)ToLowerASCII(char(*y));
        // Equal characters end the loop only at the shared terminator. Since letters fold to lower
        // case, '_' (95) sorts before 'Z' (folded to 122).
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

EngineString ToLowerCopy(std::string_view text)
{
    EngineString result(text);
    for (char& c : result)
        c = ToLowerASCII(c);
    return result;
}

EngineString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    EngineString result(a);
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

EngineString ConcatStrings(const char* a, const char* b)
{
    EngineString result(a);
    result.append(b);
    return result;
}

EngineString AppendCString(std::string_view text, const char* tail)
{
    EngineString result(text);
    result.append(tail);
    return result;
}

EngineString TrimChars(std::string_view text, std::string_view characters)
{
    if (characters.empty())
        return EngineString(text);
    size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return EngineString();
    // At least one character is kept from here on, so this search cannot fail. Trimming spaces
    // from "  ab " gives first 2, last 3 and a length of 2.
    size_t last = text.find_last_not_of(characters);
    return EngineString(text.substr(first, last - first + 1));
}

// Pieces are appended to out, which is not cleared. The limit counts down per stored piece: with
// 3, "a,b,c,d" gives "a", "b" and then "c,d".
void SplitStringWithLimit(std::string_view text, char delimiter, EngineStringList& out, int maxParts)
{
    size_t start = 0;
    if (maxParts != 1)
    {
        for (;;)
        {
            size_t found = text.find(delimiter, start);
            if (found == std::string_view::npos)
                break;
            // An empty piece is skipped without using up the limit.
            if (found > start)
            {
                out.emplace_back(text.substr(start, found - start));
                if (maxParts == 2)
                {
                    start = found + 1;
                    break;
                }
                --maxParts;
            }
            start = found + 1;
        }
    }
    // A text that ends in the delimiter leaves start at its size, so no empty last piece is added.
    if (start < text.size())
        out.emplace_back(text.substr(start));
}

int64_t StringToInt(const char* text)
{
    return std::atol(text);
}

EngineString IntToString(int32_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer);
}

float StringToFloatSimple(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // Digits accumulate in double and are rounded to float once at the end. "-1.5x" returns -1.5
    // with 4 characters consumed.
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += double(*p - '0') * factor;
            factor *= 0.1;
            ++p;
        }
    }
    if (negative)
        value = -value;
    if (consumed != nullptr)
        *consumed = int(p - text);
    return float(value);
}

EngineString PrintfToStringVA(const char* format, va_list arguments)
{
    char buffer[kPrintfToStringBufferSize];
    // vsnprintf leaves the list it is given indeterminate, so it works on a copy and the caller's
    // list stays usable.
    va_list copy;
    va_copy(copy, arguments);
    int written = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    // After a formatting error the buffer contents cannot be relied on, so the result becomes
    // empty.
    if (written < 0)
        buffer[0] = '\0';
    return EngineString(buffer);
}

EngineString PrintfToString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = PrintfToStringVA(format, arguments);
    va_end(arguments);
    return result;
}

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    // Returns the length the full output needs, so a result of size or more means the text was
    // cut.
    return std::vsnprintf(buffer, size, format, arguments);
}

void BytesToHexString(const void* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 15];
    }
}

EngineString BytesToHex(const void* bytes, size_t count)
{
    // The string gets its full length first, because BytesToHexString writes in place and cannot
    // grow it.
    EngineString result(count * 2, '\0');
    BytesToHexString(bytes, count, result.data());
    return result;
}

const char* GetSharedFolderName()
{
    return "Shared";
}
