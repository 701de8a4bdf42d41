/*
 * Turns primitive and enum values into text under standard or custom format strings, and reads
 * integers and doubles back from UTF-16 text. FormatPrimitive chooses by element type and hands
 * numbers to FormatInteger or FormatFloating, which parse the format and, for most specifiers,
 * reduce the value to a Decimal that Fixed, Scientific, General or Custom rounds and writes. Those
 * writers take the Decimal by value, so their rounding leaves the caller's copy alone. The parsers
 * answer false on bad input, while an unknown standard specifier ends in ThrowFormat. No state is
 * kept between calls.
 */
#include "platform/pravik/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/pravik/Metadata.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Throw.h"

namespace pravik
{

namespace
{

// A decimal number as digits: value = 0.d1d2d3... * 10^exponent.
struct Decimal
{
    // Stays set even when rounding leaves no digits, so the writers test for empty digits before
    // they print a minus.
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    // Where the decimal point falls, counted from the first digit: 1234.5 is "12345" with exponent
    // 4, 0.05 is "5" with exponent -1.
    int exponent = 0;
};

// Digits count from the front, so dropping zeros at the back leaves the exponent as it is: 1200
// goes from "1200" to "12", both with exponent 4. The writers put the missing zeros back.
void TrimTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Rounds half away from zero, keeping `count` digits (count may be <= 0).
void RoundTo(Decimal& d, int count)
{
    // A negative count means the first digit lies more than one place below the last one kept, so
    // the value cannot round up. 0.001 to one decimal has exponent -2 and count -1, and becomes
    // zero.
    if (count < 0)
    {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // Short numbers are not padded here. Past this test digits[count] is sure to exist, even for
    // count 0.
    if (static_cast<int>(d.digits.size()) <= count)
        return;
    bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up)
    {
        // The carry runs left through nines. For "996" kept to two digits, "99" becomes "00" and i
        // ends at -1.
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i < 0)
        {
            // The carry left the front: "00" becomes "100", then "10", and the exponent grows by
            // one so that the value is ten times larger in scale. With count 0 the insert and the
            // pop cancel out, so the single "1" is set by hand: 0.6 to no decimals gives "1" with
            // exponent 1.
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            d.exponent += 1;
            if (count == 0)
                d.digits = "1";
        }
        else
        {
            d.digits[i] += 1;
        }
    }
    TrimTrailingZeros(d);
}

// The digits of a floating value as the class library sees them: 15
// significant digits for doubles, 7 for singles.
Decimal DecimalOf(double v, int significant)
{
    Decimal d;
    d.negative = std::signbit(v) && v != 0.0;
    v = std::fabs(v);
    if (v == 0.0)
        return d;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific, significant - 1);
    *r.ptr = 0;
    // "d.ddddde+XX"
    char* e = std::strchr(buf, 'e');
    // Scientific notation has one digit before the point and Decimal has none, hence the one added
    // below. 1234.5 prints with e+03 and gets exponent 4.
    int exp10 = std::atoi(e + 1);
    for (char* p = buf; p < e; ++p)
    {
        if (*p != '.')
            d.digits += *p;
    }
    d.exponent = exp10 + 1;
    TrimTrailingZeros(d);
    return d;
}

Decimal DecimalOfInteger(uint64_t magnitude, bool negative)
{
    Decimal d;
    d.negative = negative && magnitude != 0;
    if (magnitude == 0)
        return d;
    d.digits = std::to_string(magnitude);
    // Must be taken before the zeros are trimmed, since it is the full digit count that gives the
    // scale.
    d.exponent = static_cast<int>(d.digits.size());
    TrimTrailingZeros(d);
    return d;
}

// Expects bare digits without a sign, as it counts characters from the right. A comma goes in
// where the digits still to come are a multiple of three: 1234567 gets one before the 2 and one
// before the 5.
std::string Group(const std::string& integer)
{
    std::string out;
    int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i)
    {
        if (i && (n - i) % 3 == 0)
            out += ',';
        out += integer[i];
    }
    return out;
}

// Fixed notation with exactly `decimals` digits after the point.
std::string Fixed(Decimal d, int decimals, bool grouping)
{
    // The digits to keep are those before the point plus the decimals: 12.345 to two decimals
    // keeps 2 + 2 and gives 12.35. A carry can raise d.exponent, so the loops below must read it
    // after this call: 9.99 to one decimal becomes "1" with exponent 2 and prints as 10.0.
    RoundTo(d, d.exponent + decimals);
    std::string integer, fraction;
    for (int i = 0; i < d.exponent; ++i)
    {
        integer += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    }
    if (integer.empty())
        integer = "0";
    for (int i = 0; i < decimals; ++i)
    {
        // Negative while still in the zeros between the point and the first digit. For 0.05 the
        // exponent is -1, so k is -1 for the first decimal and 0 for the second.
        int k = d.exponent + i;
        fraction += (k >= 0 && k < static_cast<int>(d.digits.size())) ? d.digits[k] : '0';
    }
    // A negative value that rounds to zero loses its sign: -0.001 to two decimals is 0.00.
    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    out += grouping ? Group(integer) : integer;
    if (decimals > 0)
        out += "." + fraction;
    return out;
}

// Pads the exponent with zeros to minDigits but never cuts it: 5 with three digits and plus set
// gives +005.
std::string Exponent(int e, int minDigits, bool plus)
{
    std::string digits = std::to_string(e < 0 ? -e : e);
    while (static_cast<int>(digits.size()) < minDigits)
        digits = "0" + digits;
    return std::string(e < 0 ? "-" : (plus ? "+" : "")) + digits;
}

std::string Scientific(Decimal d, int decimals, char e)
{
    // One digit stands before the point, so one more than the decimals is kept. 1234.5 with two
    // decimals keeps "123" and prints 1.23E+003.
    RoundTo(d, decimals + 1);
    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    out += d.digits.empty() ? '0' : d.digits[0];
    if (decimals > 0)
    {
        out += '.';
        for (int i = 1; i <= decimals; ++i)
            out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    }
    // Zero has no leading digit to scale by, so its exponent is written as 0.
    int exp10 = d.digits.empty() ? 0 : d.exponent - 1;
    return out + e + Exponent(exp10, 3, true);
}

std::string General(Decimal d, int precision, char e)
{
    // Rounding comes first because a carry can change the notation: 999.6 to three digits becomes
    // "1" with exponent 4, so exp10 is 3 and the result is 1E+03. Callers pass a precision above
    // zero.
    RoundTo(d, precision);
    if (d.digits.empty())
        return "0";
    int exp10 = d.exponent - 1;
    std::string out = d.negative ? "-" : "";
    // Plain notation serves down to 0.00001 and up to as many integer digits as the precision;
    // outside that the exponent form is used.
    if (exp10 >= -5 && exp10 < precision)
    {
        if (d.exponent <= 0)
        {
            // The negated exponent is the number of zeros after the point: 0.00001234 has exponent
            // -4 and gets four of them before 1234.
            out += "0.";
            out += std::string(-d.exponent, '0') + d.digits;
        }
        else
        {
            // Zeros fill the places that trimming removed, so "12" with exponent 4 is written as
            // 1200.
            for (int i = 0; i < d.exponent; ++i)
                out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
            if (static_cast<int>(d.digits.size()) > d.exponent)
                out += "." + d.digits.substr(d.exponent);
        }
        return out;
    }
    out += d.digits[0];
    if (d.digits.size() > 1)
        out += "." + d.digits.substr(1);
    return out + e + Exponent(exp10, 2, true);
}

// Custom numeric format: literal prefix, a pattern of '0', '#', ',' and one
// '.', literal suffix.
std::string Custom(Decimal d, std::string_view format)
{
    size_t begin = format.find_first_of("0#");
    if (begin == std::string_view::npos)
        return std::string(format);
    // The pattern ends at the last digit place, so a literal after it goes to the suffix and is
    // copied unchanged.
    size_t end = format.find_last_of("0#") + 1;
    std::string_view pattern = format.substr(begin, end - begin);
    size_t point = pattern.find('.');
    std::string_view intPart = pattern.substr(0, point);
    std::string_view fracPart =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    int minInt = 0;
    bool grouping = intPart.find(',') != std::string_view::npos;
    for (char c : intPart)
        minInt += c == '0';
    int minFrac = 0, maxFrac = 0;
    for (char c : fracPart)
    {
        // A '0' also makes the '#' places before it compulsory, because minFrac takes the whole
        // count so far: "0.0#" gives 1 and 2, "0.#0" gives 2 and 2.
        if (c == '0')
            minFrac = ++maxFrac;
        else if (c == '#')
            ++maxFrac;
    }
    std::string fixed = Fixed(d, maxFrac, false);
    bool negative = !fixed.empty() && fixed[0] == '-';
    // The sign comes off first so that the padding and grouping below count digits only.
    if (negative)
        fixed.erase(0, 1);
    size_t dot = fixed.find('.');
    std::string integer = fixed.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : fixed.substr(dot + 1);
    // Fixed wrote maxFrac decimals; the optional ones go again if they are zero. With "0.0#", 1.5
    // comes back as 1.50 and ends as 1.5.
    while (static_cast<int>(fraction.size()) > minFrac && fraction.back() == '0')
        fraction.pop_back();
    // Without a '0' before the point a zero integer part is not shown, so 0.5 under "#.##" is .5.
    if (integer == "0" && minInt == 0)
        integer.clear();
    // Padding precedes grouping so that the added zeros are grouped too: 5 under "0,000" becomes
    // 0005, then 0,005.
    while (static_cast<int>(integer.size()) < minInt)
        integer = "0" + integer;
    if (grouping)
        integer = Group(integer);
    std::string out(format.substr(0, begin));
    if (negative && (integer.find_first_not_of("0,") != std::string::npos ||
                     fraction.find_first_not_of('0') != std::string::npos))
    {
        out += '-';
    }
    out += integer;
    if (!fraction.empty())
        out += "." + fraction;
    out += format.substr(end);
    return out;
}

struct FormatSpecifier
{
    char kind; // upper-case standard specifier, or 0 for custom
    bool lower;
    int precision; // -1 when absent
};

// A standard format is one letter, alone or with a number up to 99; the rest is custom. "N2" gives
// 'N' with 2 and "0.00" gives kind 0. An unknown letter still comes back as its own kind, and it
// is the callers that reject it.
FormatSpecifier ParseFormatSpecifier(std::string_view format)
{
    if (format.empty())
        return {'G', false, -1};
    char c = format[0];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter)
        return {0, false, -1};
    int precision = -1;
    if (format.size() > 1)
    {
        precision = 0;
        for (char d : format.substr(1))
        {
            if (d < '0' || d > '9')
                return {0, false, -1};
            precision = precision * 10 + (d - '0');
            // Tested after each digit, so a long run of digits cannot overflow the int.
            if (precision > 99)
                return {0, false, -1};
        }
    }
    char upper = c >= 'a' ? static_cast<char>(c - 32) : c;
    return {upper, c >= 'a', precision};
}

[[noreturn]] void BadFormat()
{
    ThrowFormat("Format specifier was invalid.");
}

// Takes the sign apart from the magnitude, so the most negative value of a type needs no special
// case in decimal output. The width is the type's size in bytes and matters only for hexadecimal.
std::string FormatInteger(uint64_t magnitude, bool negative, int width, std::string_view format)
{
    FormatSpecifier s = ParseFormatSpecifier(format);
    Decimal d = DecimalOfInteger(magnitude, negative);
    switch (s.kind)
    {
    case 'G':
        // Without a precision, or with 0, the number is written in full by the 'D' case, whose
        // padding loop then has nothing to add.
        if (s.precision > 0)
            return General(d, s.precision, s.lower ? 'e' : 'E');
        [[fallthrough]];
    case 'D':
    {
        std::string digits = std::to_string(magnitude);
        // Zeros are added before the sign, which is not counted: -5 under "D3" is -005.
        while (static_cast<int>(digits.size()) < s.precision)
            digits = "0" + digits;
        return (negative && magnitude ? "-" : "") + digits;
    }
    case 'X':
    {
        uint64_t bits = negative ? static_cast<uint64_t>(-static_cast<int64_t>(magnitude)) : magnitude;
        // Cuts the sign-extended 64 bits to the type's own size, so a one-byte -1 prints as FF.
        // Eight bytes are left out because a shift by 64 is undefined.
        if (width < 8)
            bits &= (uint64_t{1} << (width * 8)) - 1;
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof(buf), bits, 16);
        std::string hex(buf, r.ptr);
        if (!s.lower)
        {
            for (char& c : hex)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        while (static_cast<int>(hex.size()) < s.precision)
            hex = "0" + hex;
        return hex;
    }
    case 'F':
        return Fixed(d, s.precision < 0 ? 2 : s.precision, false);
    case 'N':
        return Fixed(d, s.precision < 0 ? 2 : s.precision, true);
    case 'E':
        return Scientific(d, s.precision < 0 ? 6 : s.precision, s.lower ? 'e' : 'E');
    case 'P':
    {
        d.exponent += 2;
        return Fixed(d, s.precision < 0 ? 2 : s.precision, true) + " %";
    }
    case 'R':
        return std::to_string(magnitude);
    case 0:
        return Custom(d, format);
    default:
        BadFormat();
    }
}

std::string FormatFloating(double v, bool single, std::string_view format)
{
    // Not-a-number and the infinities have no digits to lay out, so they return before the format
    // is even looked at.
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    FormatSpecifier s = ParseFormatSpecifier(format);
    // Values are cut to these digits before the format's own rounding, which hides binary noise:
    // 0.1 + 0.2 prints as 0.3, and a single 0.1 widened to double prints as 0.1.
    int digits = single ? 7 : 15;
    switch (s.kind)
    {
    case 'R':
    {
        char buf[64];
        auto r = single ? std::to_chars(buf, buf + sizeof(buf), static_cast<float>(v))
                        : std::to_chars(buf, buf + sizeof(buf), v);
        // Shortest round-trip digits, written the way General writes them.
        Decimal d = DecimalOf(std::strtod(std::string(buf, r.ptr).c_str(), nullptr), single ? 9 : 17);
        return General(d, single ? 9 : 17, 'E');
    }
    case 'G':
        // A requested precision can lower the digit count but not raise it above 7 or 15.
        return General(DecimalOf(v, digits), s.precision > 0 ? std::min(s.precision, digits) : digits,
                       s.lower ? 'e' : 'E');
    case 'F':
        return Fixed(DecimalOf(v, digits), s.precision < 0 ? 2 : s.precision, false);
    case 'N':
        return Fixed(DecimalOf(v, digits), s.precision < 0 ? 2 : s.precision, true);
    case 'E':
        return Scientific(DecimalOf(v, digits), s.precision < 0 ? 6 : s.precision, s.lower ? 'e' : 'E');
    case 'P':
    {
        Decimal d = DecimalOf(v, digits);
        d.exponent += 2;
        return Fixed(d, s.precision < 0 ? 2 : s.precision, true) + " %";
    }
    case 0:
        return Custom(DecimalOf(v, digits), format);
    default:
        BadFormat();
    }
}

// Needs an exact match and returns the first entry when several share a value. A combination of
// flags without an entry of its own gives null.
const EnumValue* FindEnumName(ClassInfo* klass, int64_t value)
{
    for (const EnumValue& e : klass->decl.enumValues)
    {
        if (e.value == value)
            return &e;
    }
    return nullptr;
}

} // namespace

// The value pointer must address the raw value, of the size its class implies, not a boxed object.
// An enum is formatted through its base type by calling back into this function; booleans and
// characters ignore the format.
std::string FormatPrimitive(ClassInfo* klass, const void* value, std::string_view format)
{
    Linked(klass);
    if (klass->shape.kind == ClassKind::Enum)
    {
        ClassInfo* base = klass->decl.enumBase ? Linked(klass->decl.enumBase()) : ClassOf<int32_t>();
        FormatSpecifier s = ParseFormatSpecifier(format);
        if (s.kind == 'G' || s.kind == 'F')
        {
            // Going through the base type's decimal text spares a second switch over size and sign
            // just to read the value. The same text is the answer when no name matches.
            std::string number = FormatPrimitive(base, value, "D");
            int64_t v = std::strtoll(number.c_str(), nullptr, 10);
            if (const EnumValue* e = FindEnumName(klass, v))
                return e->name;
            return number;
        }
        if (s.kind == 'D' || s.kind == 'X')
        {
            // Plain hexadecimal of an enum is padded to the full width of its base, two digits a
            // byte: 1 in a four-byte enum uses "X8" and gives 00000001. An explicit precision is
            // passed on as it is.
            if (s.kind == 'X' && s.precision < 0)
            {
                std::string f =
                    std::string(s.lower ? "x" : "X") + std::to_string(base->shape.unboxedSize * 2);
                return FormatPrimitive(base, value, f);
            }
            return FormatPrimitive(base, value, format);
        }
        BadFormat();
    }
    switch (ElementTypeOf(klass))
    {
    case kTypeBoolean:
        return *static_cast<const bool*>(value) ? "True" : "False";
    case kTypeChar:
    {
        char16_t c = *static_cast<const char16_t*>(value);
        std::string out;
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            // Text leaves here as UTF-8, six bits to each trailing byte: U+00E9 becomes C3 A9, and
            // U+20AC takes the three-byte branch as E2 82 AC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }
    case kTypeI1:
    {
        // Widened before the negation, since 128, the magnitude of -128, does not fit the original
        // type. The two- and four-byte cases do the same.
        int64_t v = *static_cast<const int8_t*>(value);
        return FormatInteger(v < 0 ? -v : v, v < 0, 1, format);
    }
    case kTypeU1:
        return FormatInteger(*static_cast<const uint8_t*>(value), false, 1, format);
    case kTypeI2:
    {
        int64_t v = *static_cast<const int16_t*>(value);
        return FormatInteger(v < 0 ? -v : v, v < 0, 2, format);
    }
    case kTypeU2:
        return FormatInteger(*static_cast<const uint16_t*>(value), false, 2, format);
    case kTypeI4:
    {
        int64_t v = *static_cast<const int32_t*>(value);
        return FormatInteger(v < 0 ? -v : v, v < 0, 4, format);
    }
    case kTypeU4:
        return FormatInteger(*static_cast<const uint32_t*>(value), false, 4, format);
    case kTypeI8:
    case kTypeI:
    {
        int64_t v;
        std::memcpy(&v, value, 8);
        // No wider type is left here, so the subtraction is done unsigned, where it wraps by
        // definition: the smallest value gives 2^63.
        uint64_t m = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        return FormatInteger(m, v < 0, 8, format);
    }
    case kTypeU8:
        return FormatInteger(*static_cast<const uint64_t*>(value), false, 8, format);
    case kTypeR4:
        return FormatFloating(*static_cast<const float*>(value), true, format);
    case kTypeR8:
        return FormatFloating(*static_cast<const double*>(value), false, format);
    default:
        return std::string();
    }
}

namespace
{

// Narrows the view without copying, so the result lives only as long as the caller's text. Besides
// the space, tab to carriage return are stripped.
std::u16string_view TrimSpaces(std::u16string_view t)
{
    auto ws = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
    while (!t.empty() && ws(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && ws(t.back()))
        t.remove_suffix(1);
    return t;
}

} // namespace

// Accepts surrounding white space and one leading plus, then digits only. The overflow pointer may
// be null; if given, it tells a number too large from malformed text, both of which return false.
// The output is written only on success.
bool ParseUInt64(std::u16string_view text, uint64_t* out, bool* overflow)
{
    if (overflow)
        *overflow = false;
    text = TrimSpaces(text);
    if (!text.empty() && text[0] == u'+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char16_t c : text)
    {
        if (c < u'0' || c > u'9')
            return false;
        uint64_t d = c - u'0';
        // Tests before multiplying, as the product itself could wrap. With v at
        // 1844674407370955161 a last digit of 5 just fits, while 6 lowers the limit by one and is
        // refused.
        if (v > (UINT64_MAX - d) / 10)
        {
            if (overflow)
                *overflow = true;
            return false;
        }
        v = v * 10 + d;
    }
    *out = v;
    return true;
}

bool ParseInt64(std::u16string_view text, int64_t* out, bool* overflow)
{
    // Cleared here as well because the "-+" exit below returns before ParseUInt64 could do it.
    if (overflow)
        *overflow = false;
    text = TrimSpaces(text);
    bool negative = !text.empty() && text[0] == u'-';
    if (negative)
    {
        text.remove_prefix(1);
        // ParseUInt64 takes a leading plus, so without this test "-+5" would be read as -5.
        if (!text.empty() && text[0] == u'+')
            return false;
    }
    uint64_t m;
    if (!ParseUInt64(text, &m, overflow))
        return false;
    // The negative side reaches one further: 9223372036854775808 passes with a minus and overflows
    // without. Negating the magnitude as unsigned then yields that smallest value without signed
    // overflow.
    if (negative ? m > uint64_t{1} << 63 : m > static_cast<uint64_t>(INT64_MAX))
    {
        if (overflow)
            *overflow = true;
        return false;
    }
    *out = negative ? static_cast<int64_t>(uint64_t{0} - m) : static_cast<int64_t>(m);
    return true;
}

// Reads independently of the locale, as from_chars does, and requires the whole trimmed text to be
// a number. The three special names must match in exact case.
bool ParseDouble(std::u16string_view text, double* out)
{
    text = TrimSpaces(text);
    std::string s;
    for (char16_t c : text)
    {
        // Keeps the narrowing to char below free of loss.
        if (c > 0x7F)
            return false;
        s += static_cast<char>(c);
    }
    if (s == "Infinity" || s == "+Infinity")
    {
        *out = INFINITY;
        return true;
    }
    if (s == "-Infinity")
    {
        *out = -INFINITY;
        return true;
    }
    if (s == "NaN")
    {
        *out = NAN;
        return true;
    }
    const char* b = s.c_str();
    // from_chars does not accept a leading plus.
    if (*b == '+')
        ++b;
    // from_chars would also read words such as "inf" and "nan", which the test of the first
    // character turns away. The end of the string needs its own test because strchr finds the
    // terminator too.
    if (*b == 0 || std::strchr("0123456789.-", *b) == nullptr)
        return false;
    auto r = std::from_chars(b, s.c_str() + s.size(), *out);
    // Text left over, as in "1.5x", and values out of range, as in "1e999", both fail.
    return r.ec == std::errc() && r.ptr == s.c_str() + s.size();
}

} // namespace pravik
