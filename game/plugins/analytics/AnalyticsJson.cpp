/*
 * Reads and writes JSON by recursion: a Parser over UTF-16 text and a Writer over a tree of
 * managed objects. The parser looks at one token, then hands over to the routine for that kind of
 * value; NextToken consumes some tokens and leaves others for that routine, so both sides must
 * agree on where the position stands. The writer picks a form by the value's exact class and
 * appends to one buffer. Both count the open containers and throw TooDeep past the limit, which
 * AnalyticsJsonParser::Parse and AnalyticsJson::Serialize turn into null.
 */
#include "game/plugins/analytics/AnalyticsJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Decimal.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
// Names and numbers repeat the enum in the header one for one, and the enum's registration further
// down takes them from here, so a new token needs its row too.
const pravik::EnumValue kAnalyticsJsonTokenNames[] = {
    {"None", 0},  {"CurlyOpen", 1}, {"CurlyClose", 2}, {"SquaredOpen", 3}, {"SquaredClose", 4}, {"Colon", 5},
    {"Comma", 6}, {"String", 7},    {"Number", 8},     {"True", 9},        {"False", 10},       {"Null", 11},
};

using Token = AnalyticsJsonToken;
using Dictionary = AnalyticsJson::Dictionary;
using List = AnalyticsJson::List;

// Nesting deeper than this is no document the client writes: it reads as
// none rather than running the stack out.
constexpr int kAnalyticsJsonMaxDepth = 512;
// Thrown to abandon the whole document at once, from whatever depth. It is no ManagedException, so
// a catch for those does not stop it.
struct TooDeep
{
};

// Wider than JSON's own four characters (space, tab, line feed, carriage return): Unicode spaces
// and line separators count too. None lies between 0xA0 and 0x1680, so other characters below
// 0x1680 leave at the second test.
bool IsWhiteSpace(char16_t c)
{
    if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0)
        return true;
    if (c < 0x1680)
        return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Each of these characters is either skipped by EatWhitespace or has its own case in NextToken.
// That is why a word read there holds at least one character; a break added only here would yield
// an empty word.
bool IsWordBreak(char16_t c)
{
    switch (c)
    {
    case u',':
    case u'}':
    case u']':
    case u':':
    case u'"':
    case u'{':
    case u'[':
        return true;
    default:
        return IsWhiteSpace(c);
    }
}

// -1 marks a character that is no hexadecimal digit; ParseString answers it with a
// FormatException.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Keeps a bare pointer into the text, so the text must outlive the parser. The position only moves
// forward, and one parser serves one document.
class Parser
{
public:
    Parser(const char16_t* text, int32_t length) : m_Text(text), m_Length(length) {}

    // Reads the first value and stops. What follows is not looked at, so "1 2" gives 1.
    pravik::Object* ParseValue() { return ParseByToken(NextToken()); }

private:
    bool AtEnd() const { return m_At >= m_Length; }
    // The end of the text is -1, which is no character.
    char16_t PeekChar() const
    {
        // Running out of text is raised only here, so code that may properly meet the end has to
        // ask AtEnd before it peeks.
        if (AtEnd())
            pravik::ThrowOverflow("Value was either too large or too small for a character.");
        return m_Text[m_At];
    }
    char16_t NextChar()
    {
        char16_t c = PeekChar();
        ++m_At;
        return c;
    }

    // Needs at least one character ahead, since PeekChar raises at the end. White space that runs
    // up to the end returns quietly instead: "[1" raises OverflowException, while "[1 " comes to
    // Token::None and the array reads as null.
    void EatWhitespace()
    {
        for (;;)
        {
            if (!IsWhiteSpace(PeekChar()))
                return;
            ++m_At;
            if (AtEnd())
                return;
        }
    }

    // The result is a view into the source text. It stops before the break character, which stays
    // for the next token, or at the end of the text.
    std::u16string_view NextWord()
    {
        int32_t start = m_At;
        for (;;)
        {
            if (IsWordBreak(PeekChar()))
                break;
            ++m_At;
            if (AtEnd())
                break;
        }
        return {m_Text + start, static_cast<size_t>(m_At - start)};
    }

    // Closing brackets, commas and words are consumed here. An opening bracket, a quotation mark,
    // a colon and a number's first character are left standing: ParseObject, ParseArray and
    // ParseString step over one character themselves, and ParseNumber needs the first digit or
    // sign.
    Token NextToken()
    {
        EatWhitespace();
        if (AtEnd())
            return Token::None;
        switch (PeekChar())
        {
        case u'{':
            return Token::CurlyOpen;
        case u'}':
            ++m_At;
            return Token::CurlyClose;
        case u'[':
            return Token::SquaredOpen;
        case u']':
            ++m_At;
            return Token::SquaredClose;
        case u',':
            ++m_At;
            return Token::Comma;
        case u'"':
            return Token::String;
        case u':':
            return Token::Colon;
        case u'-':
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
            return Token::Number;
        default:
            break;
        }
        // Words are matched whole and by exact case, so "True" and "nullx" are unknown. An unknown
        // word is consumed all the same and gives the same token as the end of the text.
        std::u16string_view word = NextWord();
        if (word == u"false")
            return Token::False;
        if (word == u"true")
            return Token::True;
        if (word == u"null")
            return Token::Null;
        return Token::None;
    }

    pravik::Object* ParseByToken(Token token)
    {
        switch (token)
        {
        case Token::String:
            return ParseString();
        case Token::Number:
            return ParseNumber();
        case Token::CurlyOpen:
            return ParseObject();
        case Token::SquaredOpen:
            return ParseArray();
        case Token::True:
            return pravik::Box(true);
        case Token::False:
            return pravik::Box(false);
        // A JSON null and a token that begins no value share this result; the caller cannot tell
        // them apart from the pointer alone.
        default:
            return nullptr;
        }
    }

    // Counts the containers open at this moment, so siblings do not add up: 512 may be open
    // together and the 513th throws. A throwing constructor runs no destructor, which leaves the
    // count one too high, but the parser is discarded by then.
    struct Nest
    {
        explicit Nest(int& depth) : m_Depth(depth)
        {
            if (++m_Depth > kAnalyticsJsonMaxDepth)
                throw TooDeep{};
        }
        ~Nest() { --m_Depth; }
        int& m_Depth;
    };

    pravik::Object* ParseObject()
    {
        Nest nest(m_Depth);
        auto* table = pravik::New<Dictionary>();
        ++m_At; // the brace
        for (;;)
        {
            Token token = NextToken();
            if (token == Token::None)
                return nullptr;
            // Commas are skipped wherever they stand and are not required: {"a":1,,"b":2,} gives
            // both entries.
            if (token == Token::Comma)
                continue;
            if (token == Token::CurlyClose)
                return table;
            System::String* key = ParseString();
            // A key with no colon after it ends the object as null, and the entries gathered so
            // far are dropped.
            if (NextToken() != Token::Colon)
                return nullptr;
            ++m_At; // the colon
            table->set_Item(key, ParseByToken(NextToken()));
        }
    }

    pravik::Object* ParseArray()
    {
        Nest nest(m_Depth);
        auto* list = pravik::New<List>();
        ++m_At; // the bracket
        for (;;)
        {
            Token token = NextToken();
            // [1,,2,] gives the two elements 1 and 2, and so does [1 2].
            if (token == Token::Comma)
                continue;
            if (token == Token::SquaredClose)
                return list;
            // A colon is never consumed as a token: taken for an element it
            // would be met again and again for ever.
            if (token == Token::None || token == Token::Colon)
                return nullptr;
            // A null literal is added as a null element, so [1,null,2] keeps three elements and
            // their positions.
            list->Add(ParseByToken(token));
        }
    }

    System::String* ParseString()
    {
        // One buffer serves all strings in turn. They never overlap, because a key is finished
        // before its value is parsed.
        m_Scratch.clear();
        ++m_At; // the quotation mark (or whatever stood in its place)
        // A text that ends before the closing quotation mark, or right after a backslash, gives
        // what was gathered so far instead of raising.
        while (!AtEnd())
        {
            char16_t c = NextChar();
            if (c == u'"')
                break;
            if (c != u'\\')
            {
                m_Scratch.push_back(c);
                continue;
            }
            if (AtEnd())
                break;
            c = NextChar();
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
                int code = 0;
                char16_t digits[4];
                // All four characters are fetched before the first is judged, so a text cut short
                // inside the escape raises OverflowException, not FormatException. The digits 0041
                // end as 4 * 16 + 1 = 65, the letter A.
                for (char16_t& d : digits)
                    d = NextChar();
                for (char16_t d : digits)
                {
                    int v = HexDigit(d);
                    if (v < 0)
                        pravik::ThrowFormat("Could not find any recognizable digits.");
                    code = code * 16 + v;
                }
                // One escape is one UTF-16 unit. A character outside the basic plane takes two
                // escapes, whose halves end up side by side.
                m_Scratch.push_back(static_cast<char16_t>(code));
                break;
            }
            default:
                break; // an unknown escape is dropped whole
            }
        }
        return System::String::NewUtf16(m_Scratch.data(), static_cast<int32_t>(m_Scratch.size()));
    }

    // Takes the whole word and has std::from_chars convert it, accepting the result only if every
    // character was used. 42 becomes a 64-bit integer; 1.5 and 1e3 become doubles.
    pravik::Object* ParseNumber()
    {
        std::u16string_view word = NextWord();
        char digits[64];
        // A word of up to 63 characters is scanned; a longer one is not scanned at all and ends as
        // integer 0. A character beyond ASCII stops the scan, and the range to convert is then
        // empty, so a half-filled buffer is never read as a number.
        bool ascii = word.size() < sizeof digits;
        bool fraction = false;
        bool exponent = false;
        for (size_t i = 0; ascii && i < word.size(); ++i)
        {
            char16_t c = word[i];
            ascii = c < 0x80;
            digits[i] = static_cast<char>(c);
            fraction = fraction || c == u'.';
            exponent = exponent || c == u'e' || c == u'E';
        }
        const char* first = digits;
        const char* last = digits + (ascii ? word.size() : 0);
        if (fraction || exponent)
        {
            // Read the same whatever the device's language: '.' is the
            // decimal point, and an exponent counts.
            double real = 0;
            auto [end, error] = std::from_chars(first, last, real, std::chars_format::general);
            bool read = ascii && error == std::errc() && end == last;
            // The shape of the word decides the type of a failed read: "1.5x" has a point and
            // gives the double 0.0, "1ex" has only an exponent and gives the integer 0.
            if (fraction)
                return pravik::Box(read ? real : 0.0);
            if (read)
                return pravik::Box(real);
            return pravik::Box(int64_t{0});
        }
        int64_t integer = 0;
        auto [end, error] = std::from_chars(first, last, integer);
        // The reset matters because from_chars has already stored 12 when it stops inside "12ab".
        // A number outside the 64-bit range, such as 9223372036854775808, fails as well and
        // becomes 0.
        if (!ascii || error != std::errc() || end != last)
            integer = 0;
        return pravik::Box(integer);
    }

    const char16_t* m_Text;
    int32_t m_Length;
    // Index of the next character to read.
    int32_t m_At = 0;
    int m_Depth = 0;
    std::u16string m_Scratch;
};

class Writer
{
public:
    // Sequence and Table call back here for each element, which makes the writer recursive.
    // Classes are compared exactly: a list of some other element type is not walked but falls
    // through to ToString and becomes one quoted text.
    void Value(pravik::Object* value)
    {
        if (value == nullptr)
        {
            Ascii("null");
            return;
        }
        pravik::ClassInfo* k = value->GetClass();
        if (auto* text = pravik::As<System::String>(value))
        {
            String(text->Chars(), text->get_Length());
            return;
        }
        if (k == pravik::ClassOf<bool>())
        {
            Ascii(pravik::Unbox<bool>(value) ? "true" : "false");
            return;
        }
        if (k == pravik::ClassOf<List>())
            return Sequence(*static_cast<List*>(value));
        if (k == pravik::ClassOf<System::Collections::Generic::List<System::String*>>())
            return Sequence(*static_cast<System::Collections::Generic::List<System::String*>*>(value));
        if (k == pravik::ClassOf<pravik::Array<pravik::Object*>>())
            return Sequence(*static_cast<pravik::Array<pravik::Object*>*>(value));
        if (k == pravik::ClassOf<pravik::Array<System::String*>>())
            return Sequence(*static_cast<pravik::Array<System::String*>*>(value));
        if (k == pravik::ClassOf<Dictionary>())
            return Table(*static_cast<Dictionary*>(value));
        if (k ==
            pravik::ClassOf<System::Collections::Generic::Dictionary<System::String*, System::String*>>())
            return Table(
                *static_cast<System::Collections::Generic::Dictionary<System::String*, System::String*>*>(
                    value));
        if (k == pravik::ClassOf<char16_t>())
        {
            // Written as a text of length one, so it reads back as a string.
            char16_t c = pravik::Unbox<char16_t>(value);
            String(&c, 1);
            return;
        }
        // Must come before the fallback, or a number would go out between quotation marks as the
        // text of its ToString.
        if (Other(value, k))
            return;
        System::String* text = value->ToString();
        if (text == nullptr)
            Ascii("null");
        else
            String(text->Chars(), text->get_Length());
    }

    System::String* Result() const
    {
        return System::String::NewUtf16(m_Out.data(), static_cast<int32_t>(m_Out.size()));
    }

private:
    // Only open containers count: the same list placed twice side by side is simply written twice,
    // while one that contains itself runs into the limit.
    struct Nest
    {
        explicit Nest(int& depth) : m_Depth(depth)
        {
            if (++m_Depth > kAnalyticsJsonMaxDepth)
                throw TooDeep{}; // a container holding itself
        }
        ~Nest() { --m_Depth; }
        int& m_Depth;
    };

    void Ascii(const char* text)
    {
        while (*text != 0)
            m_Out.push_back(static_cast<char16_t>(*text++));
    }
    // For the output of std::to_chars, which writes no closing zero; the overload above would read
    // past its end.
    void Ascii(const char* first, const char* last)
    {
        while (first != last)
            m_Out.push_back(static_cast<char16_t>(*first++));
    }

    // The output is pure ASCII, whatever the text holds. Each continue goes on with the loop, not
    // the switch, so only characters without a short escape reach the code after it.
    void String(const char16_t* chars, int32_t length)
    {
        static const char kHex[] = "0123456789abcdef";
        m_Out.push_back(u'"');
        for (int32_t i = 0; i < length; ++i)
        {
            char16_t c = chars[i];
            switch (c)
            {
            case u'"':
                Ascii("\\\"");
                continue;
            case u'\\':
                Ascii("\\\\");
                continue;
            case u'\b':
                Ascii("\\b");
                continue;
            case u'\t':
                Ascii("\\t");
                continue;
            case u'\n':
                Ascii("\\n");
                continue;
            case u'\f':
                Ascii("\\f");
                continue;
            case u'\r':
                Ascii("\\r");
                continue;
            default:
                break;
            }
            if (c >= 32 && c <= 126)
            {
                m_Out.push_back(c);
                continue;
            }
            char16_t escape[6] = {u'\\',
                                  u'u',
                                  static_cast<char16_t>(kHex[(c >> 12) & 15]),
                                  static_cast<char16_t>(kHex[(c >> 8) & 15]),
                                  static_cast<char16_t>(kHex[(c >> 4) & 15]),
                                  static_cast<char16_t>(kHex[c & 15])};
            m_Out.append(escape, 6);
        }
        m_Out.push_back(u'"');
    }

    template <typename Items> void Sequence(Items& items)
    {
        Nest nest(m_Depth);
        m_Out.push_back(u'[');
        // The comma goes in front of each element but the first, so an empty list gives just [].
        bool first = true;
        for (auto* item : items)
        {
            if (!first)
                m_Out.push_back(u',');
            first = false;
            Value(item);
        }
        m_Out.push_back(u']');
    }

    template <typename Map> void Table(Map& map)
    {
        Nest nest(m_Depth);
        m_Out.push_back(u'{');
        bool first = true;
        for (auto pair : map)
        {
            if (!first)
                m_Out.push_back(u',');
            first = false;
            // Keys must not be null. They are escaped like any other text.
            System::String* key = pravik::NotNull(pair.key)->ToString();
            String(key->Chars(), key->get_Length());
            m_Out.push_back(u':');
            Value(pair.value);
        }
        m_Out.push_back(u'}');
    }

    // Writes only when the class is exactly T and otherwise returns false with nothing written, so
    // Other can chain the types with || and stop at the first match. The buffer holds the longest
    // case, the 20 characters of -9223372036854775808.
    template <typename T> bool Integer(pravik::Object* value, pravik::ClassInfo* k)
    {
        if (k != pravik::ClassOf<T>())
            return false;
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, pravik::Unbox<T>(value));
        (void)error;
        Ascii(digits, end);
        return true;
    }

    // Shortest text that reads back as the same number, with '.' or an
    // exponent whenever the value is not whole; not-a-number and the
    // infinities have no JSON form and are written as null.
    template <typename T> void Real(T value)
    {
        if (!std::isfinite(value))
        {
            Ascii("null");
            return;
        }
        // A whole number reads back as an integer, which has no negative zero:
        // "-0" would read as 0 and write differently the second time.
        if (value == T(0))
            value = T(0);
        char digits[40];
        // The type of T matters: 0.1 held as a float is written as 0.1, but widened to double
        // first it would come out as 0.10000000149011612.
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        // The shortest form of a whole number past the 64-bit integers has
        // neither a point nor an exponent, and would read back as the failed
        // integer 0: its exponent form reads back as this value.
        if (std::string_view(digits, size_t(end - digits)).find_first_of(".e") == std::string_view::npos &&
            !(value >= T(-9223372036854775808.0) && value < T(9223372036854775808.0)))
            end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
        // 2^63 is first printed as 9223372036854775808, one past the largest 64-bit integer, and
        // so arrives here as 9.223372036854776e+18. -2^63 still fits and keeps its plain digits.
        Ascii(digits, end);
    }

    bool Other(pravik::Object* value, pravik::ClassInfo* k)
    {
        if (k == pravik::ClassOf<float>())
        {
            Real(pravik::Unbox<float>(value));
            return true;
        }
        if (k == pravik::ClassOf<double>())
        {
            Real(pravik::Unbox<double>(value));
            return true;
        }
        if (k == pravik::ClassOf<System::Decimal>())
        {
            // A decimal is written with the precision of a double; digits beyond that are not
            // kept.
            Real(pravik::Unbox<System::Decimal>(value).ToDouble());
            return true;
        }
        return Integer<int32_t>(value, k) || Integer<int64_t>(value, k) || Integer<uint32_t>(value, k) ||
               Integer<uint64_t>(value, k) || Integer<int8_t>(value, k) || Integer<uint8_t>(value, k) ||
               Integer<int16_t>(value, k) || Integer<uint16_t>(value, k);
    }

    std::u16string m_Out;
    int m_Depth = 0;
};

} // namespace

PRAVIK_DEFINE_ENUM(AnalyticsJsonToken, {.image = kGameImage,
                                        .name = "AnalyticsJsonToken",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kAnalyticsJsonTokenNames});
PRAVIK_DEFINE_CLASS(AnalyticsJson, {.image = kGameImage, .name = "AnalyticsJson"});
PRAVIK_DEFINE_CLASS(AnalyticsJsonParser, {.image = kGameImage, .name = "AnalyticsJsonParser"});
PRAVIK_DEFINE_CLASS(AnalyticsJsonSerializer, {.image = kGameImage, .name = "AnalyticsJsonSerializer"});

// Only TooDeep is caught here; the parser's OverflowException and FormatException pass on to the
// caller.
pravik::Object* AnalyticsJsonParser::Parse(System::String* json)
{
    Parser parser(pravik::NotNull(json)->Chars(), json->get_Length());
    try
    {
        return parser.ParseValue();
    }
    catch (const TooDeep&)
    {
        return nullptr;
    }
}

// Lets TooDeep and managed exceptions through. AnalyticsJson::Serialize is the call that turns
// them into null.
System::String* AnalyticsJsonSerializer::Serialize(pravik::Object* value)
{
    Writer writer;
    writer.Value(value);
    return writer.Result();
}

pravik::Object* AnalyticsJson::Deserialize(System::String* json)
{
    // A null text gives null, whereas an empty one goes on to the parser and raises
    // OverflowException.
    if (json == nullptr)
        return nullptr;
    return AnalyticsJsonParser::Parse(json);
}

System::String* AnalyticsJson::Serialize(pravik::Object* value)
{
    // Two catches are needed because TooDeep is unrelated to ManagedException. Either way the text
    // written so far is lost with the writer, so a caller gets the complete JSON or null, never a
    // part of it.
    try
    {
        return AnalyticsJsonSerializer::Serialize(value);
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
    catch (const TooDeep&)
    {
        return nullptr;
    }
}

} // namespace game
