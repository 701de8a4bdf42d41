/*
 * Converts between bytes and Base-64 text, and between boxed primitives, strings and a requested
 * class. ChangeTypeInto first has Read widen the boxed value into a Source, then picks a branch by
 * the target class; integer targets go through ToInteger, which checks the range. Results are
 * written as raw bytes to the caller's memory, and only once the conversion has succeeded.
 * Failures leave by exception: invalid cast for a pair of types that has no conversion, format for
 * unreadable text, overflow for a number the target can't hold.
 */
#include "platform/pravik/Convert.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/NumberFormat.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Throw.h"

namespace System
{

PRAVIK_DEFINE_CLASS(Convert, {.nameSpace = "System",
                              .name = "Convert",
                              .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a symbol by its place in kAlphabet: 'a' gives 26 and '0' gives 52. The padding sign
// '=' also gives -1, so the caller has to tell it from a bad character.
int32_t Sextet(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

[[noreturn]] void ThrowBadBase64()
{
    pravik::ThrowFormat(
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more "
        "than two padding characters, or an illegal character among the padding characters.");
}
} // namespace

String* Convert::ToBase64String(pravik::Array<uint8_t>* bytes)
{
    if (!bytes)
        pravik::ThrowArgumentNull("inArray");
    const uint8_t* in = bytes->Data();
    size_t n = bytes->Length();
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes: 4D 61 6E gives
        // 19, 22, 5, 46, which is "TWFu".
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over fills two symbols, the second with four zero bits at its end: 4D gives
    // "TQ==".
    if (n - i == 1)
    {
        uint32_t v = uint32_t{in[i]} << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (n - i == 2)
    {
        // Two bytes left over fill three symbols: 4D 61 gives 19, 22, 4, so "TWE=".
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return String::New(out);
}

pravik::Array<uint8_t>* Convert::FromBase64String(String* text)
{
    if (!text)
        pravik::ThrowArgumentNull("s");
    // Blanks are dropped before anything is counted, so line breaks may fall inside a group of
    // four.
    std::u16string symbols;
    symbols.reserve(static_cast<size_t>(text->Length()));
    for (char16_t c : text->View())
    {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            symbols += c;
    }
    // Empty or all-blank text passes this test and gives an empty array.
    if (symbols.size() % 4 != 0)
        ThrowBadBase64();
    // At most two signs are counted here; a third one, as in "A===", is rejected in the loop.
    size_t padding = 0;
    if (!symbols.empty() && symbols.back() == u'=')
        padding = symbols.size() >= 2 && symbols[symbols.size() - 2] == u'=' ? 2 : 1;
    // "TWE=" gives 4 / 4 * 3 - 1 = 2 bytes.
    size_t length = symbols.size() / 4 * 3 - padding;
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(length));
    size_t o = 0;
    for (size_t i = 0; i < symbols.size(); i += 4)
    {
        bool last = i + 4 == symbols.size();
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
        {
            char16_t c = symbols[i + k];
            int32_t s = Sextet(c);
            if (s < 0)
            {
                // Padding is accepted only in the last group and only in the places counted above,
                // so "TQ=A" and "TQ==TWFu" both fail.
                if (!(last && c == u'=' && k >= 4 - padding))
                    ThrowBadBase64();
                // Padding adds six zero bits, which keeps the real symbols at their usual
                // positions in v.
                s = 0;
            }
            v = (v << 6) | static_cast<uint32_t>(s);
        }
        // The length test leaves out the bytes that come from padding: "TWE=" makes v 4D6100, and
        // only 4D and 61 are stored.
        for (size_t k = 0; k < 3 && o < length; ++k)
            out->Data()[o++] = static_cast<uint8_t>(v >> (16 - 8 * k));
    }
    return out;
}

namespace
{
using pravik::ClassInfo;
using pravik::ClassOf;

enum class Kind
{
    None,
    Bool,
    Char,
    Signed,
    Unsigned,
    Real,
    Text
};

// A boxed value widened to the largest type of its kind. Only the member that belongs to kind is
// meaningful; the others keep their defaults.
struct Source
{
    Kind kind = Kind::None;
    bool b = false;
    char16_t c = 0;
    int64_t s = 0;
    uint64_t u = 0;
    double r = 0;
    String* text = nullptr;
};

// Needs a non-null value. Classes are compared exactly, so a boxed enum isn't read as its
// underlying integer, and any class not listed leaves kind at None.
Source Read(pravik::Object* value)
{
    Source v;
    ClassInfo* k = value->GetClass();
    const void* p = pravik::UnboxAddress(value);
    // The argument serves only to choose the type. Its bytes are replaced by those of the box, and
    // the assignment then widens the result, so an int8 of -1 becomes an int64 of -1.
    auto load = [&](auto t)
    {
        std::memcpy(&t, p, sizeof t);
        return t;
    };
    if (k == ClassOf<bool>())
        v.kind = Kind::Bool, v.b = load(bool{});
    else if (k == ClassOf<char16_t>())
        v.kind = Kind::Char, v.c = load(char16_t{});
    else if (k == ClassOf<int8_t>())
        v.kind = Kind::Signed, v.s = load(int8_t{});
    else if (k == ClassOf<int16_t>())
        v.kind = Kind::Signed, v.s = load(int16_t{});
    else if (k == ClassOf<int32_t>())
        v.kind = Kind::Signed, v.s = load(int32_t{});
    else if (k == ClassOf<int64_t>())
        v.kind = Kind::Signed, v.s = load(int64_t{});
    else if (k == ClassOf<uint8_t>())
        v.kind = Kind::Unsigned, v.u = load(uint8_t{});
    else if (k == ClassOf<uint16_t>())
        v.kind = Kind::Unsigned, v.u = load(uint16_t{});
    else if (k == ClassOf<uint32_t>())
        v.kind = Kind::Unsigned, v.u = load(uint32_t{});
    else if (k == ClassOf<uint64_t>())
        v.kind = Kind::Unsigned, v.u = load(uint64_t{});
    else if (k == ClassOf<float>())
        v.kind = Kind::Real, v.r = load(float{});
    else if (k == ClassOf<double>())
        v.kind = Kind::Real, v.r = load(double{});
    else if (k == pravik::StringClass())
        v.kind = Kind::Text, v.text = static_cast<String*>(value);
    return v;
}

[[noreturn]] void Overflow(ClassInfo* target)
{
    pravik::ThrowOverflow(
        (std::string("Value was either too large or too small for ") + (target->decl.name) + ".").c_str());
}

template <typename I> void ToInteger(const Source& v, ClassInfo* target, void* out)
{
    constexpr bool kSigned = std::is_signed_v<I>;
    auto fromSigned = [&](int64_t x)
    {
        if constexpr (kSigned)
        {
            if (x < std::numeric_limits<I>::min() || x > std::numeric_limits<I>::max())
                Overflow(target);
        }
        else
        {
            // The sign is tested first, because the cast would turn -1 into the largest uint64.
            if (x < 0 || static_cast<uint64_t>(x) > std::numeric_limits<I>::max())
                Overflow(target);
        }
        I r = static_cast<I>(x);
        std::memcpy(out, &r, sizeof r);
    };
    auto fromUnsigned = [&](uint64_t x)
    {
        if (x > static_cast<uint64_t>(std::numeric_limits<I>::max()))
            Overflow(target);
        I r = static_cast<I>(x);
        std::memcpy(out, &r, sizeof r);
    };
    switch (v.kind)
    {
    case Kind::Bool:
        fromSigned(v.b ? 1 : 0);
        return;
    case Kind::Char:
        fromUnsigned(v.c);
        return;
    case Kind::Signed:
        fromSigned(v.s);
        return;
    case Kind::Unsigned:
        fromUnsigned(v.u);
        return;
    // Rounding comes before the range check: for uint8, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    case Kind::Real:
    {
        // Reals round half to even, as the class library's conversions do.
        double rounded = std::nearbyint(v.r);
        // The bounds are -2^63 and 2^63, the upper one excluded because int64 ends just below it.
        // The test is negated so that NaN, which fails every comparison, ends in Overflow instead
        // of reaching the cast.
        if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18))
        {
            // Values from 2^63 up to 2^64 fit only a uint64. 1e19 is stored for that target, and
            // fromUnsigned rejects it for the narrower ones.
            if (!kSigned && rounded >= 0 && rounded < 1.8446744073709552e19)
                return fromUnsigned(static_cast<uint64_t>(rounded));
            Overflow(target);
        }
        fromSigned(static_cast<int64_t>(rounded));
        return;
    }
    case Kind::Text:
    {
        // Trimming moves the ends of the view only; the managed string stays as it is.
        std::u16string_view t = v.text->View();
        while (!t.empty() &&
               (t.front() == u' ' || t.front() == u'\t' || t.front() == u'\n' || t.front() == u'\r'))
            t.remove_prefix(1);
        while (!t.empty() &&
               (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\n' || t.back() == u'\r'))
            t.remove_suffix(1);
        bool overflow = false;
        if constexpr (kSigned)
        {
            int64_t x = 0;
            // The flag separates a number too large for int64 from text that is no number, as the
            // two raise different exceptions.
            if (!pravik::ParseInt64(t, &x, &overflow))
            {
                if (overflow)
                    Overflow(target);
                pravik::ThrowFormat("Input string was not in a correct format.");
            }
            fromSigned(x);
        }
        else
        {
            // A negative number overflows an unsigned type rather than
            // being no number.
            int64_t negative = 0;
            // "-5" is parsed as signed and then refused by fromSigned as an overflow, while "-0"
            // is stored as 0.
            if (!t.empty() && t.front() == u'-' && pravik::ParseInt64(t, &negative, &overflow))
                return fromSigned(negative);
            // Set here only when the signed parse above ran out of range.
            if (overflow)
                Overflow(target);
            uint64_t x = 0;
            if (!pravik::ParseUInt64(t, &x, &overflow))
            {
                if (overflow)
                    Overflow(target);
                pravik::ThrowFormat("Input string was not in a correct format.");
            }
            fromUnsigned(x);
        }
        return;
    }
    // ChangeTypeInto refuses this kind before it calls ToInteger.
    case Kind::None:
        break;
    }
    pravik::ThrowInvalidCast(pravik::ObjectClass(), target);
}
} // namespace

// out must have room for a value of the target class: a String pointer for strings, otherwise the
// primitive itself. A null value is refused for every target, strings included.
void Convert::ChangeTypeInto(pravik::Object* value, pravik::ClassInfo* target, void* out)
{
    if (value == nullptr)
        pravik::ThrowInvalidCast(pravik::ObjectClass(), target);
    Source v = Read(value);
    auto refuse = [&] { pravik::ThrowInvalidCast(value->GetClass(), target); };
    // This has to precede the string branch, which would otherwise call ToString on objects of any
    // class.
    if (v.kind == Kind::None)
        refuse();
    if (target == pravik::StringClass())
    {
        String* text = value->ToString();
        // The reference is written, not the characters.
        std::memcpy(out, &text, sizeof text);
        return;
    }
    if (target == ClassOf<bool>())
    {
        bool r = false;
        switch (v.kind)
        {
        case Kind::Bool:
            r = v.b;
            break;
        case Kind::Signed:
            r = v.s != 0;
            break;
        case Kind::Unsigned:
            r = v.u != 0;
            break;
        case Kind::Real:
            r = v.r != 0;
            break;
        case Kind::Text:
        {
            std::string t = v.text->ToUtf8();
            size_t a = t.find_first_not_of(" \t\r\n"), b = t.find_last_not_of(" \t\r\n");
            // Blank text has no first or last character to cut at; it becomes empty and fails
            // below as a format error.
            t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
            // Lower-casing makes the match ignore case, so " TRUE " is accepted.
            for (char& ch : t)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (t == "true")
                r = true;
            else if (t != "false")
                pravik::ThrowFormat("String was not recognized as a valid Boolean.");
            break;
        }
        // Only a char gets here: it has no conversion to bool, nor to float or double in the next
        // branch.
        default:
            refuse();
        }
        std::memcpy(out, &r, sizeof r);
        return;
    }
    if (target == ClassOf<float>() || target == ClassOf<double>())
    {
        double r = 0;
        switch (v.kind)
        {
        case Kind::Bool:
            r = v.b ? 1 : 0;
            break;
        case Kind::Signed:
            // Integers beyond 2^53 may lose their low digits: 9007199254740993 becomes
            // 9007199254740992.
            r = static_cast<double>(v.s);
            break;
        case Kind::Unsigned:
            r = static_cast<double>(v.u);
            break;
        case Kind::Real:
            r = v.r;
            break;
        case Kind::Text:
            if (!pravik::ParseDouble(v.text->View(), &r))
                pravik::ThrowFormat("Input string was not in a correct format.");
            break;
        default:
            refuse();
        }
        // Both targets share the double computed above, and only here does a float target lose
        // precision.
        if (target == ClassOf<float>())
        {
            float f = static_cast<float>(r);
            std::memcpy(out, &f, sizeof f);
        }
        else
        {
            std::memcpy(out, &r, sizeof r);
        }
        return;
    }
    // From here on the target must be exactly one of the eight integer classes; any other, char
    // and enums included, falls through to the refusal at the end.
    if (target == ClassOf<int8_t>())
        return ToInteger<int8_t>(v, target, out);
    if (target == ClassOf<int16_t>())
        return ToInteger<int16_t>(v, target, out);
    if (target == ClassOf<int32_t>())
        return ToInteger<int32_t>(v, target, out);
    if (target == ClassOf<int64_t>())
        return ToInteger<int64_t>(v, target, out);
    if (target == ClassOf<uint8_t>())
        return ToInteger<uint8_t>(v, target, out);
    if (target == ClassOf<uint16_t>())
        return ToInteger<uint16_t>(v, target, out);
    if (target == ClassOf<uint32_t>())
        return ToInteger<uint32_t>(v, target, out);
    if (target == ClassOf<uint64_t>())
        return ToInteger<uint64_t>(v, target, out);
    refuse();
}

} // namespace System
