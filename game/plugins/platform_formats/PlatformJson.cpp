/*
 * Reads JSON text into boxed managed objects and writes managed objects back as JSON text. Reading
 * goes through ParseSource, which runs one PlatformJsonParser from position 0; ParseValue looks at
 * the next token and hands over to the object, array, string or number step, and the containers
 * call it again for what they hold. Text that cannot be read gives none for the part concerned
 * rather than an exception. Writing goes through WriteValue, which picks a form by the value's
 * runtime class and appends to the writer's single buffer, recursing into containers. Both
 * directions share one nesting limit.
 */
#include "game/plugins/platform_formats/PlatformJson.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

#include "managed/engine/core/Debug.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Array2D.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Char.h"
#include "platform/pravik/Decimal.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
// Handed to the JsonToken definition further down. The numbers are not consecutive, so each entry
// has to carry its own value instead of relying on its place in the table.
const pravik::EnumValue kPlatformJsonTokenNames[] = {
    {"CurlyOpen", 0}, {"CurlyClose", 1}, {"SquareOpen", 2}, {"SquareClose", 3}, {"Colon", 4}, {"Comma", 5},
    {"String", 6},    {"Number", 7},     {"True", 9},       {"False", 10},      {"Null", 11}, {"None", 12},
};

using PlatformJsonToken = JsonToken;
using PlatformJsonDictionary = PlatformJson::Dictionary;
using PlatformJsonList = PlatformJson::List;

// No payload of the bridge nests anywhere near this deep; deeper documents
// read as none with one message instead of running the stack out.
constexpr int32_t kPlatformJsonMaxDepth = 512;
// Thrown by the parser's Nest and caught in ParseSource, so it unwinds all open containers at once
// and does not reach the callers of Parse or Deserialize.
struct PlatformJsonTooDeep
{
    int32_t position;
};

// The class library's white space; ASCII without asking its tables.
bool PlatformJsonIsWhiteSpace(char16_t c)
{
    // Tab to carriage return is 0x09 to 0x0D, so vertical tab and form feed are skipped too,
    // beyond the four characters the JSON grammar names.
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return System::Char::IsWhiteSpace(c);
}

// Tells which characters can belong to a number, not whether their order makes sense. A run such
// as 1-2 is therefore taken whole and then refused by the conversion, instead of being split into
// two numbers.
bool IsNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

int PlatformJsonHexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // The mark for "no digit"; 0 cannot serve, being a valid digit.
    return -1;
}

// Only logs; the caller still has to return none itself. The position counts UTF-16 units from 0.
void ReportError(const char* what, int32_t position)
{
    TavroEngine::Debug::LogError(System::String::New(std::string("PlatformJson: ") + what + " at position " +
                                                     std::to_string(position)));
}

// One parse over a document: the position is advanced by every step, as the
// reader's steps take it by reference.
class PlatformJsonParser
{
public:
    // Keeps a bare pointer into the string's characters, so the source string must stay alive for
    // as long as the parser is used.
    explicit PlatformJsonParser(const JsonSourceText& source)
        : m_Text(source.Value != nullptr ? source.Value->Chars() : nullptr), m_Length(source.Length)
    {
    }

    // None is the result both for the literal null and for a value that could not be read, so
    // callers cannot tell the two apart from the result alone.
    pravik::Object* ParseValue(int32_t& at)
    {
        // Must come before the peek: PeekToken skips white space on its own copy of the position,
        // while the steps below assume that `at` stands on the token's first character. Without
        // this, ParseObject would step over a blank instead of the brace.
        SkipWhitespace(at);
        switch (PeekToken(at))
        {
        case PlatformJsonToken::CurlyOpen:
            return ParseObject(at);
        case PlatformJsonToken::SquareOpen:
            return ParseArray(at);
        case PlatformJsonToken::String:
            return ParseString(at);
        case PlatformJsonToken::Number:
            return ParseNumber(at);
        case PlatformJsonToken::True:
            // The peek has already matched the whole word, so its length can be added unchecked.
            at += 4;
            return pravik::Box(true);
        case PlatformJsonToken::False:
            at += 5;
            return pravik::Box(false);
        case PlatformJsonToken::Null:
            at += 4;
            return nullptr;
        default:
            // The position stays on the token that fits no value, so the calling container looks
            // at the same token next and decides from it whether it can go on.
            ReportError("parse error: no value can start", at);
            return nullptr;
        }
    }

private:
    void SkipWhitespace(int32_t& at) const
    {
        while (at < m_Length && PlatformJsonIsWhiteSpace(m_Text[at]))
            ++at;
    }

    bool Literal(int32_t at, const char16_t* word, int32_t length) const
    {
        // Keeps the comparison inside the text: with two characters left, "null" is refused before
        // a character is read.
        if (m_Length - at < length)
            return false;
        for (int32_t i = 0; i < length; ++i)
            if (m_Text[at + i] != word[i])
                return false;
        return true;
    }

    // Skips white space, then consumes one token. For a string or a number only the first
    // character is consumed, which is why ParseValue peeks and lets ParseString and ParseNumber
    // start from that character themselves. None stands both for the end of the text and for a
    // character that starts no token.
    PlatformJsonToken NextToken(int32_t& at) const
    {
        if (at == m_Length)
            return PlatformJsonToken::None;
        SkipWhitespace(at);
        if (at == m_Length)
            return PlatformJsonToken::None;
        char16_t c = m_Text[at++];
        switch (c)
        {
        case u'{':
            return PlatformJsonToken::CurlyOpen;
        case u'}':
            return PlatformJsonToken::CurlyClose;
        case u'[':
            return PlatformJsonToken::SquareOpen;
        case u']':
            return PlatformJsonToken::SquareClose;
        case u':':
            return PlatformJsonToken::Colon;
        case u',':
            return PlatformJsonToken::Comma;
        case u'"':
            return PlatformJsonToken::String;
        default:
            break;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return PlatformJsonToken::Number;
        // Puts the character back, so that the words are compared from their first letter and an
        // unknown character leaves the position on itself.
        --at;
        if (Literal(at, u"null", 4))
        {
            at += 4;
            return PlatformJsonToken::Null;
        }
        if (Literal(at, u"true", 4))
        {
            at += 4;
            return PlatformJsonToken::True;
        }
        if (Literal(at, u"false", 5))
        {
            at += 5;
            return PlatformJsonToken::False;
        }
        return PlatformJsonToken::None;
    }

    // Takes the position by value, so NextToken advances a copy and the caller's position does not
    // move.
    PlatformJsonToken PeekToken(int32_t at) const { return NextToken(at); }

    // Counts one open container for as long as the object lives. The destructor runs on each way
    // out of ParseObject and ParseArray, so siblings do not add up: [[],[]] reaches depth 2, not
    // 3.
    struct Nest
    {
        Nest(int32_t& depth, int32_t at) : m_Depth(depth)
        {
            // The outermost container is depth 1, so 512 nested brackets are read and the 513th
            // throws, with the position of that bracket.
            if (++m_Depth > kPlatformJsonMaxDepth)
                throw PlatformJsonTooDeep{at};
        }
        ~Nest() { --m_Depth; }
        int32_t& m_Depth;
    };

    pravik::Object* ParseObject(int32_t& at)
    {
        Nest nest(m_Depth, at);
        auto* table = pravik::New<PlatformJsonDictionary>();
        ++at; // the brace
        for (;;)
        {
            // Checked at the top of the loop so that {} gives an empty dictionary. As the loop
            // also comes back here after a comma, a closing brace directly after a comma ends the
            // object as well.
            PlatformJsonToken next = PeekToken(at);
            if (next == PlatformJsonToken::CurlyClose)
            {
                // The peek left the position in front of any white space, so the token is consumed
                // here; otherwise the caller would meet the brace again.
                NextToken(at);
                return table;
            }
            if (next == PlatformJsonToken::None)
            {
                ReportError("parse error: the object is not closed", at);
                return nullptr;
            }
            // The key is read as any value would be and then has to turn out to be text. A number
            // as key, or a string lost to a broken escape, fails the test below and gives up this
            // object.
            pravik::Object* key = ParseValue(at);
            auto* name = pravik::As<System::String>(key);
            // The order matters: the colon is consumed only once the key is known to be text, so
            // after a bad key the reported position is the one right after it.
            if (name == nullptr || NextToken(at) != PlatformJsonToken::Colon)
            {
                ReportError("parse error: an object key must be text followed by ':'", at);
                return nullptr;
            }
            // Assignment instead of Add: a repeated key replaces the earlier value, so
            // {"a":1,"a":2} gives 2 for a. A value that could not be read is stored as none under
            // its key.
            table->set_Item(name, ParseValue(at));
            next = PeekToken(at);
            if (next == PlatformJsonToken::Comma)
            {
                NextToken(at);
                continue;
            }
            if (next == PlatformJsonToken::CurlyClose)
            {
                NextToken(at);
                return table;
            }
            ReportError("parse error: ',' or '}' expected", at);
            return nullptr;
        }
    }

    pravik::Object* ParseArray(int32_t& at)
    {
        Nest nest(m_Depth, at);
        auto* list = pravik::New<PlatformJsonList>();
        ++at; // the bracket
        for (;;)
        {
            // Same shape as the loop in ParseObject: [] gives an empty list, and a bracket
            // directly after a comma closes the list.
            PlatformJsonToken next = PeekToken(at);
            if (next == PlatformJsonToken::SquareClose)
            {
                NextToken(at);
                return list;
            }
            if (next == PlatformJsonToken::None)
            {
                ReportError("parse error: the array is not closed", at);
                return nullptr;
            }
            // An element that could not be read is added as none, so the elements after it keep
            // their indices.
            list->Add(ParseValue(at));
            next = PeekToken(at);
            if (next == PlatformJsonToken::Comma)
            {
                NextToken(at);
                continue;
            }
            if (next == PlatformJsonToken::SquareClose)
            {
                NextToken(at);
                return list;
            }
            ReportError("parse error: ',' or ']' expected", at);
            return nullptr;
        }
    }

    // A string without escapes is made straight from the document; the
    // first escape moves what was read into the builder.
    System::String* ParseString(int32_t& at)
    {
        ++at; // the quotation mark
        // First character after the quotation mark; a string without escapes is cut out of the
        // document from here.
        const int32_t start = at;
        bool escaped = false;
        bool bad = false;
        // The buffer is shared by all strings of the parse, so what the previous one left has to
        // go first.
        m_Scratch.clear();
        while (at < m_Length)
        {
            char16_t c = m_Text[at++];
            if (c == u'"')
            {
                if (bad)
                    return nullptr;
                // The position is already past the closing quotation mark, hence the 1 taken off.
                // For "abc" at the start of the text, start is 1 and at is 5, giving length 3.
                if (!escaped)
                    return System::String::NewUtf16(m_Text + start, at - 1 - start);
                return System::String::NewUtf16(m_Scratch.data(), static_cast<int32_t>(m_Scratch.size()));
            }
            if (c != u'\\')
            {
                if (escaped)
                    m_Scratch.push_back(c);
                continue;
            }
            if (!escaped)
            {
                // The position is one past the reverse solidus, so at - 1 leaves it out: for a\nb
                // only the a is copied, and the escape's line feed is appended below.
                m_Scratch.assign(m_Text + start, m_Text + at - 1);
                escaped = true;
            }
            // The text ends right after a reverse solidus, so there is no character left to
            // decode.
            if (at == m_Length)
                return nullptr;
            c = m_Text[at++];
            switch (c)
            {
            case u'"':
            case u'\\':
            case u'/':
                m_Scratch.push_back(c);
                break;
            case u'b':
                m_Scratch.push_back(u'\b');
                break;
            case u'f':
                m_Scratch.push_back(u'\f');
                break;
            case u'n':
                m_Scratch.push_back(u'\n');
                break;
            case u'r':
                m_Scratch.push_back(u'\r');
                break;
            case u't':
                m_Scratch.push_back(u'\t');
                break;
            case u'u':
            {
                if (m_Length - at < 4)
                    return nullptr;
                int code = 0;
                for (int i = 0; i < 4; ++i)
                {
                    int digit = PlatformJsonHexDigit(m_Text[at + i]);
                    // Builds the code from the highest digit down: 0041 goes through 0, 0, 4 and 4
                    // * 16 + 1 = 65, the letter A. Four digits reach at most 0xFFFF, which fits
                    // one UTF-16 unit.
                    code = digit < 0 ? -1 : code * 16 + digit;
                    if (code < 0)
                        break;
                }
                if (code < 0)
                {
                    // A payload with a broken escape loses that string only;
                    // the rest of the document still reads. What follows the
                    // u is read on as text, so the closing quotation mark
                    // still ends the string.
                    if (!bad)
                        ReportError("parse error: a \\u escape needs four hexadecimal digits", at);
                    bad = true;
                    break;
                }
                // One escape gives one UTF-16 unit. A character beyond 0xFFFF arrives as two
                // escapes in a row, and their two units stand side by side in the string without
                // further work.
                m_Scratch.push_back(static_cast<char16_t>(code));
                at += 4;
                break;
            }
            default:
                break; // an unknown escape is dropped with its reverse solidus
            }
        }
        return nullptr; // the text ended inside the string
    }

    // Takes the whole run of number characters before converting it, so the position is past the
    // run even when the conversion gives none, and the container goes on behind it.
    pravik::Object* ParseNumber(int32_t& at)
    {
        const int32_t start = at;
        while (at < m_Length && IsNumberChar(m_Text[at]))
            ++at;
        const int32_t length = at - start;
        char digits[64];
        // Bounds the copy into the stack buffer. No terminator is needed, as the conversions work
        // with pointer and length.
        if (length >= static_cast<int32_t>(sizeof digits))
            return ReadLong(start, length);
        // The narrowing loses nothing, since IsNumberChar lets only ASCII characters into the run.
        for (int32_t i = 0; i < length; ++i)
            digits[i] = static_cast<char>(m_Text[start + i]);
        return ReadNumber(digits, length);
    }

    // A run too long for the buffer is no 64-bit integer; it may still be a
    // real with many digits.
    pravik::Object* ReadLong(int32_t start, int32_t length) const
    {
        std::string run(static_cast<size_t>(length), '\0');
        for (int32_t i = 0; i < length; ++i)
            run[static_cast<size_t>(i)] = static_cast<char>(m_Text[start + i]);
        return ReadReal(run.data(), length);
    }

    // Decides the type by the spelling: a sign and digits alone give a 64-bit integer, while a
    // point or an exponent gives a double, so 100 is an integer and 1e2 a double.
    static pravik::Object* ReadNumber(const char* digits, int32_t length)
    {
        const char* first = digits;
        const char* last = digits + length;
        const char* unsignedFirst = first != last && (*first == '+' || *first == '-') ? first + 1 : first;
        // A sign without digits is no integer; it goes on to ReadReal, which gives none for it.
        bool integral = unsignedFirst != last;
        for (const char* p = unsignedFirst; integral && p != last; ++p)
            integral = *p >= '0' && *p <= '9';
        if (integral)
        {
            int64_t integer = 0;
            const char* from = *first == '+' ? first + 1 : first;
            auto [end, error] = std::from_chars(from, last, integer);
            // An integer out of the 64-bit range falls through to the double: 9223372036854775808,
            // one above the maximum, comes back as about 9.22E18 instead of failing.
            if (error == std::errc() && end == last)
                return pravik::Box(integer);
        }
        return ReadReal(digits, length);
    }

    static pravik::Object* ReadReal(const char* digits, int32_t length)
    {
        const char* first = digits;
        const char* last = digits + length;
        if (first != last && *first == '+')
            ++first;
        double real = 0;
        auto [end, error] = std::from_chars(first, last, real, std::chars_format::general);
        // Requires the whole run to be used: for 1.2.3 the conversion stops at the second point,
        // so the result is none and not 1.2. A value out of range, such as 1e999, gives none too.
        if (error != std::errc() || end != last || first == last || *first == '+')
            return nullptr;
        return pravik::Box(real);
    }

    const char16_t* m_Text;
    int32_t m_Length;
    // Containers open at this moment, not those met so far.
    int32_t m_Depth = 0;
    // Unescaped text of the string being read. One buffer is enough because a string contains no
    // other value, so ParseString is not entered twice at once.
    std::u16string m_Scratch;
};

pravik::Object* ParseSource(const JsonSourceText& source, int32_t* errorIndex)
{
    // Returns before errorIndex is written, so for a none or empty source the caller's variable
    // keeps the value it had.
    if (source.IsNullOrEmpty)
        return nullptr;
    PlatformJsonParser parser(source);
    int32_t at = 0;
    pravik::Object* value = nullptr;
    try
    {
        // Reads a single value and does not go on to what follows it; the position left in `at` is
        // how the caller learns of a remainder.
        value = parser.ParseValue(at);
    }
    catch (const PlatformJsonTooDeep& deep)
    {
        ReportError("parse error: nested too deeply", deep.position);
        if (errorIndex != nullptr)
            *errorIndex = deep.position;
        // What was built before the limit was hit is dropped; the caller gets none, not a partial
        // document.
        return nullptr;
    }
    // Tells where reading stopped, with -1 for the end of the text. For [1]x the value is the list
    // and the index is 3.
    if (errorIndex != nullptr)
        *errorIndex = at == source.Length ? -1 : at;
    return value;
}

// ---- writing ------------------------------------------------------------------

bool IsReferenceClass(pravik::ClassInfo* k)
{
    return !pravik_class_is_valuetype(reinterpret_cast<PravikClass*>(k));
}

// Element i of any one-dimensional array, boxed when it is a value.
pravik::Object* ArrayElement(pravik::Object* array, pravik::ClassInfo* element, int32_t size, uintptr_t i)
{
    // Steps by the element size in bytes: element 3 of an array of 32-bit integers lies 12 bytes
    // past the first.
    char* at = pravik_array_addr_with_size(reinterpret_cast<PravikArray*>(array), size, i);
    // A slot of a reference type holds the object's pointer, which is read as it is; a slot of a
    // value type holds the bare value, which has to be boxed before WriteValue can ask for its
    // class.
    if (IsReferenceClass(element))
        return *reinterpret_cast<pravik::Object**>(at);
    return reinterpret_cast<pravik::Object*>(pravik_value_box(reinterpret_cast<PravikClass*>(element), at));
}

// A dictionary's key or value as an object.
template <typename T> pravik::Object* AsObject(const T& v)
{
    // Lets the one dictionary loop in WriteValue serve all key and value types: references pass
    // through, values are boxed.
    if constexpr (std::is_pointer_v<T>)
        return pravik::ToObject(v);
    else
        return pravik::Box(v);
}

// The dictionaries the bridge and its callers make, by key and value type.
template <typename K, typename V> bool IsTable(pravik::ClassInfo* k)
{
    // Compares for the exact class, so a class derived from such a dictionary does not match.
    return k == pravik::ClassOf<System::Collections::Generic::Dictionary<K, V>>();
}

} // namespace

// Length is worked out from IsNullOrEmpty, so that member has to be initialised first; C++ takes
// the order from the declarations in the type, not from this list.
JsonSourceText::JsonSourceText(System::String* value)
    : Value(value), IsNullOrEmpty(value == nullptr || value->get_Length() == 0),
      Length(IsNullOrEmpty ? 0 : value->get_Length())
{
}

// The 32-bit base type given here is also what WriteValue asks for before it writes an
// enumeration, so a boxed JsonToken goes out as its number.
PRAVIK_DEFINE_ENUM(JsonToken, {.image = kGameImage,
                               .name = "JsonToken",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kPlatformJsonTokenNames});
PRAVIK_DEFINE_CLASS(PlatformJsonReader, {.image = kGameImage, .name = "PlatformJsonReader"});
PRAVIK_DEFINE_CLASS(PlatformJsonWriter, {.image = kGameImage, .name = "PlatformJsonWriter"});
// Abstract and sealed together are how .NET metadata marks a static class.
PRAVIK_DEFINE_CLASS(PlatformJson,
                    {.image = kGameImage,
                     .name = "PlatformJson",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(PlatformJsonExtensions,
                    {.image = kGameImage,
                     .name = "PlatformJsonExtensions",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed});

pravik::Object* PlatformJsonReader::Parse()
{
    // Each call makes a new parser at position 0, so parsing twice reads the same text again and
    // builds new objects.
    return ParseSource(m_Source, nullptr);
}

pravik::Object* PlatformJsonReader::Parse(int32_t& errorIndex)
{
    return ParseSource(m_Source, &errorIndex);
}

void PlatformJsonWriter::Ctor()
{
    // 512 is the starting capacity, not a limit on the text.
    m_Buffer = pravik::New<System::Text::StringBuilder>(512);
}

System::String* PlatformJsonWriter::Write(pravik::Object* value)
{
    // Appends to the buffer without clearing it, so a second call on the same writer returns the
    // first text followed by the second. Serialize makes a new writer for each value.
    WriteValue(value);
    return m_Buffer->ToString();
}

// Writes one member without the braces around the object; the caller passes `more` as true when
// another member follows.
void PlatformJsonWriter::WriteKeyValuePair(System::String* key, pravik::Object* value, bool more)
{
    if (key == nullptr)
        PutAscii("null", 4);
    else
        WriteString(key->Chars(), key->get_Length());
    Put(u':');
    WriteValue(value);
    if (more)
        Put(u',');
}

void PlatformJsonWriter::PutAscii(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        Put(static_cast<char16_t>(text[i]));
}

// Writes the quotation marks as well, so callers pass the bare text. An empty text gives just the
// two marks.
void PlatformJsonWriter::WriteString(const char16_t* chars, int32_t length)
{
    static const char kHex[] = "0123456789abcdef";
    Put(u'"');
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = chars[i];
        // The quick way for printable ASCII. The solidus is left out of it, so it is written as
        // \/, which ParseString turns back into a plain solidus.
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\' && c != u'/')
        {
            Put(c);
            continue;
        }
        // The cases continue with the next character; only what breaks out through default reaches
        // the numeric escape below.
        switch (c)
        {
        case u'\b':
            PutAscii("\\b", 2);
            continue;
        case u'\t':
            PutAscii("\\t", 2);
            continue;
        case u'\n':
            PutAscii("\\n", 2);
            continue;
        case u'\f':
            PutAscii("\\f", 2);
            continue;
        case u'\r':
            PutAscii("\\r", 2);
            continue;
        case u'"':
        case u'\\':
        case u'/':
            Put(u'\\');
            Put(c);
            continue;
        default:
            break;
        }
        // The other control characters are no valid JSON text as they stand,
        // and everything past ASCII travels as an escape.
        const char escape[6] = {
            '\\', 'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
        PutAscii(escape, 6);
    }
    Put(u'"');
}

namespace
{
// Numbers as the class library prints them on any device: integers exactly,
// doubles with up to 15 significant digits and floats with up to 7.
// (to_chars, not printf: the device's language never changes the point.)
int32_t GeneralDigits(char* out, size_t size, double value, int precision)
{
    // The general form drops trailing zeros and turns to an exponent for large or small values:
    // 2.0 prints as 2, and 1234567890123456 with precision 15 as 1.23456789012346E+15. A double
    // printed as 2 is read back as an integer.
    auto [end, error] = std::to_chars(out, out + size, value, std::chars_format::general, precision);
    (void)error;
    for (char* p = out; p != end; ++p)
        if (*p == 'e')
            *p = 'E';
    return static_cast<int32_t>(end - out);
}

} // namespace

// Tests run from the particular to the general: none, text, enumerations, primitives, arrays,
// lists, dictionaries, and last the object's own text. A new form has to stand before any later
// test that would also accept its class.
void PlatformJsonWriter::WriteValue(pravik::Object* value)
{
    if (value == nullptr)
    {
        PutAscii("null", 4);
        return;
    }
    pravik::ClassInfo* k = value->GetClass();
    if (k == pravik::ClassOf<System::String>())
    {
        auto* text = static_cast<System::String*>(value);
        WriteString(text->Chars(), text->get_Length());
        return;
    }

    // Primitives and enumerations.
    char digits[40];
    int64_t whole = 0;
    uint64_t unsignedWhole = 0;
    // Address of the value inside its box, or none for a reference type. Below it also serves as a
    // flag: while it is set, the value can still be written as a primitive.
    const void* raw =
        k->shape.kind == pravik::ClassKind::ValueType || k->shape.kind == pravik::ClassKind::Enum
            ? pravik::UnboxAddress(value)
            : nullptr;
    if (k->shape.kind == pravik::ClassKind::Enum)
    {
        // Enumerations are written as numbers, not names. The read below takes exactly 32 bits, so
        // any other base type is refused with an invalid cast first.
        pravik::ClassInfo* base = k->decl.enumBase != nullptr ? k->decl.enumBase() : nullptr;
        if (base != pravik::ClassOf<int32_t>())
            pravik::ThrowInvalidCast(k, pravik::ClassOf<int32_t>());
        whole = *static_cast<const int32_t*>(raw);
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, whole);
        (void)error;
        PutAscii(digits, static_cast<int32_t>(end - digits));
        return;
    }
    if (raw != nullptr)
    {
        double real = 0;
        int precision = 0;
        bool isUnsigned = false;
        // Each case reads with the exact width of the boxed type. Signed types and unsigned ones
        // up to 32 bits fit the signed `whole`; reals leave their value in `real` and a precision
        // that is not 0.
        switch (k->shape.elementType)
        {
        case pravik::kTypeBoolean:
            if (*static_cast<const bool*>(raw))
                PutAscii("true", 4);
            else
                PutAscii("false", 5);
            return;
        case pravik::kTypeChar:
            // A lone character is written as a one-character string, escaped
            // as any string is.
            WriteString(static_cast<const char16_t*>(raw), 1);
            return;
        case pravik::kTypeI1:
            whole = *static_cast<const int8_t*>(raw);
            break;
        case pravik::kTypeU1:
            whole = *static_cast<const uint8_t*>(raw);
            break;
        case pravik::kTypeI2:
            whole = *static_cast<const int16_t*>(raw);
            break;
        case pravik::kTypeU2:
            whole = *static_cast<const uint16_t*>(raw);
            break;
        case pravik::kTypeI4:
            whole = *static_cast<const int32_t*>(raw);
            break;
        case pravik::kTypeU4:
            whole = *static_cast<const uint32_t*>(raw);
            break;
        case pravik::kTypeI8:
        case pravik::kTypeI:
            whole = *static_cast<const int64_t*>(raw);
            break;
        case pravik::kTypeU8:
        case pravik::kTypeU:
            // Kept apart because the upper half of the range does not fit a signed integer:
            // 18446744073709551615 would print as -1.
            unsignedWhole = *static_cast<const uint64_t*>(raw);
            isUnsigned = true;
            break;
        case pravik::kTypeR4:
            // A float widened to double shows its rounding error, 0.1f being about
            // 0.100000001490116; 7 digits bring it back to 0.1.
            real = *static_cast<const float*>(raw);
            precision = 7;
            break;
        case pravik::kTypeR8:
            real = *static_cast<const double*>(raw);
            precision = 15;
            break;
        default:
            if (k == pravik::ClassOf<System::Decimal>())
            {
                // Goes by way of double, so a decimal with more than 15 significant digits is
                // written rounded.
                real = static_cast<const System::Decimal*>(raw)->ToDouble();
                precision = 15;
                break;
            }
            // Clearing the pointer skips the number output below and lets the value run on through
            // the container tests to its own text at the end.
            raw = nullptr; // another value type: its text
            break;
        }
        if (raw != nullptr)
        {
            // A precision of 0 marks an integer; the real types have all set theirs above.
            if (precision != 0)
            {
                // JSON has no form for them; a reader would take the bare
                // words for a broken document.
                if (!std::isfinite(real))
                {
                    PutAscii("null", 4);
                    return;
                }
                // "-0" would read back as the integer 0 and write differently
                // the second time.
                if (real == 0)
                    real = 0;
                // The buffer is filled while the arguments are evaluated, so the digits are there
                // by the time PutAscii reads them.
                PutAscii(digits, GeneralDigits(digits, sizeof digits, real, precision));
                return;
            }
            auto [end, error] = isUnsigned ? std::to_chars(digits, digits + sizeof digits, unsignedWhole)
                                           : std::to_chars(digits, digits + sizeof digits, whole);
            (void)error;
            PutAscii(digits, static_cast<int32_t>(end - digits));
            return;
        }
    }

    // Writing counterpart of the parser's Nest, except that going too deep raises an exception to
    // the caller instead of giving none. It is also what ends the recursion for a list that
    // contains itself.
    struct Nest
    {
        explicit Nest(int32_t& depth) : m_Depth(depth)
        {
            if (++m_Depth > kPlatformJsonMaxDepth)
                pravik::ThrowInvalidOperation("PlatformJson: the value is nested too deeply to write.");
        }
        ~Nest() { --m_Depth; }
        int32_t& m_Depth;
    };

    // Fixed arrays.
    if (k->shape.kind == pravik::ClassKind::Array)
    {
        Nest nest(m_Depth);
        pravik::ClassInfo* element = k->elementClass;
        const int32_t size = pravik_array_element_size(reinterpret_cast<PravikClass*>(k));
        const uintptr_t length = pravik_array_length(reinterpret_cast<PravikArray*>(value));
        Put(u'[');
        for (uintptr_t i = 0; i < length; ++i)
        {
            if (i != 0)
                Put(u',');
            // The element goes through the full choice again, so arrays of arrays and mixed object
            // arrays need no code of their own.
            WriteValue(ArrayElement(value, element, size, i));
        }
        Put(u']');
        return;
    }
    if (k->shape.genericDefinition == &System::Array2DDefinition)
    {
        Nest nest(m_Depth);
        // Every instantiation lays out its items and lengths alike.
        auto* grid = static_cast<System::Array2D<pravik::Object*>*>(value);
        // The cast above fits any element type only for the layout, so the real element class and
        // size are taken from the items array itself.
        pravik::Object* items = pravik::ToObject(grid->m_Items);
        pravik::ClassInfo* itemsClass = items->GetClass();
        const int32_t size = pravik_array_element_size(reinterpret_cast<PravikClass*>(itemsClass));
        Put(u'[');
        // Written as an array of rows. The items lie row after row, so element [1][2] of a 2 by 3
        // grid is item 1 * 3 + 2 = 5, the last of six.
        for (int32_t i = 0; i < grid->m_Length0; ++i)
        {
            if (i != 0)
                Put(u',');
            Put(u'[');
            for (int32_t j = 0; j < grid->m_Length1; ++j)
            {
                if (j != 0)
                    Put(u',');
                WriteValue(ArrayElement(items, itemsClass->elementClass, size,
                                        static_cast<uintptr_t>(i) * static_cast<uintptr_t>(grid->m_Length1) +
                                            static_cast<uintptr_t>(j)));
            }
            Put(u']');
        }
        Put(u']');
        return;
    }

    // Lists: the common one directly, any other by its count and indexer.
    if (k == pravik::ClassOf<PlatformJsonList>())
    {
        Nest nest(m_Depth);
        auto* list = static_cast<PlatformJsonList*>(value);
        Put(u'[');
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            if (i != 0)
                Put(u',');
            WriteValue(list->get_Item(i));
        }
        Put(u']');
        return;
    }
    // Reached by lists other than the exact class handled above, for instance a list of integers.
    // Their element type is not known here, so they are read through the runtime's method lookup.
    if (pravik::IsAssignableFrom(pravik::ClassOf<System::Collections::IList>(), k))
    {
        auto* klass = reinterpret_cast<PravikClass*>(k);
        PravikMethod* count = pravik_class_get_method_from_name(klass, "get_Count", 0);
        PravikMethod* item = pravik_class_get_method_from_name(klass, "get_Item", 1);
        // Without both methods under these names the value is not written as a list and goes on to
        // the tests below.
        if (count != nullptr && item != nullptr)
        {
            Nest nest(m_Depth);
            // Filled in by the invoked managed method when it fails. It has to be looked at after
            // each call, since the result means nothing then, and is raised again for the caller.
            PravikObject* exception = nullptr;
            auto call = [&](PravikMethod* method, void** args)
            {
                PravikObject* result = pravik_runtime_invoke(method, value, args, &exception);
                if (exception != nullptr)
                    pravik::ThrowManaged(reinterpret_cast<pravik::Object*>(exception));
                return reinterpret_cast<pravik::Object*>(result);
            };
            const int32_t n = pravik::Unbox<int32_t>(call(count, nullptr));
            Put(u'[');
            for (int32_t i = 0; i < n; ++i)
            {
                if (i != 0)
                    Put(u',');
                int32_t index = i;
                // The runtime takes a value-type argument by address, hence a pointer to the index
                // and not the index itself.
                void* args[] = {&index};
                WriteValue(call(item, args));
            }
            Put(u']');
            return;
        }
    }

    // Dictionaries, in their enumeration order; keys by their text.
    auto table = [&](auto* map)
    {
        Nest nest(m_Depth);
        Put(u'{');
        bool first = true;
        for (auto pair : *map)
        {
            if (!first)
                Put(u',');
            first = false;
            // JSON keys are text, so an integer key 5 becomes "5" and is read back as text, not as
            // a number. NotNull guards the call on the key object.
            System::String* key = pravik::NotNull(AsObject(pair.key))->ToString();
            if (key == nullptr)
                PutAscii("\"\"", 2);
            else
                WriteString(key->Chars(), key->get_Length());
            Put(u':');
            WriteValue(AsObject(pair.value));
        }
        Put(u'}');
    };
    using System::String;
    namespace G = System::Collections::Generic;
    // The type of the map must be known at compile time to walk it, so each supported pair of
    // types has its own line. A dictionary of another pair is not written as an object but as its
    // own text at the end.
    if (IsTable<String*, pravik::Object*>(k))
        return table(static_cast<G::Dictionary<String*, pravik::Object*>*>(value));
    if (IsTable<String*, String*>(k))
        return table(static_cast<G::Dictionary<String*, String*>*>(value));
    if (IsTable<String*, int32_t>(k))
        return table(static_cast<G::Dictionary<String*, int32_t>*>(value));
    if (IsTable<String*, int64_t>(k))
        return table(static_cast<G::Dictionary<String*, int64_t>*>(value));
    if (IsTable<String*, double>(k))
        return table(static_cast<G::Dictionary<String*, double>*>(value));
    if (IsTable<String*, bool>(k))
        return table(static_cast<G::Dictionary<String*, bool>*>(value));
    if (IsTable<int32_t, pravik::Object*>(k))
        return table(static_cast<G::Dictionary<int32_t, pravik::Object*>*>(value));
    if (IsTable<int32_t, String*>(k))
        return table(static_cast<G::Dictionary<int32_t, String*>*>(value));

    // Anything else: its text, as a string.
    System::String* text = value->ToString();
    if (text == nullptr)
        PutAscii("null", 4);
    else
        WriteString(text->Chars(), text->get_Length());
}

System::String* PlatformJson::Serialize(pravik::Object* value)
{
    // A new writer for each call starts with an empty buffer and depth 0.
    return pravik::New<PlatformJsonWriter>()->Write(value);
}

pravik::Object* PlatformJson::Deserialize(System::String* json)
{
    // Does what the reader's Parse does, without making a reader object; none or empty text gives
    // none.
    return ParseSource(JsonSourceText(json), nullptr);
}

pravik::Object* PlatformJson::Deserialize(System::String* json, int32_t& errorIndex)
{
    return ParseSource(JsonSourceText(json), &errorIndex);
}

bool PlatformJson::IsNullLiteral(System::String* text)
{
    // The length is tested first, so the view of 4 characters stays inside the text. A serialized
    // string "null" is not mistaken for the literal, as its quotation marks make it 6 long.
    return text != nullptr && text->get_Length() == 4 && std::u16string_view(text->Chars(), 4) == u"null";
}

System::String* PlatformJsonExtensions::ToJson(PlatformJson::Dictionary* dictionary)
{
    System::String* text = PlatformJson::Serialize(dictionary);
    // A none dictionary is serialized as the bare word null; it is turned back into none here, so
    // callers can test the result instead of comparing text.
    return PlatformJson::IsNullLiteral(text) ? nullptr : text;
}

System::String* PlatformJsonExtensions::ToJson(PlatformJson::List* list)
{
    System::String* text = PlatformJson::Serialize(list);
    // As for dictionaries: a none list gives none, while an empty one gives the text [].
    return PlatformJson::IsNullLiteral(text) ? nullptr : text;
}

} // namespace game
