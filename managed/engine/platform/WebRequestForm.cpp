/*
 * Gathers named text values and byte arrays as parts and turns them into the content-type header
 * and body of a POST. AddField and AddBinaryData append one entry to four parallel lists, so index
 * i describes the same part in all of them. get_headers and get_data both choose the format by
 * m_HasFiles, so they belong together: an attachment added between the two calls leaves a header
 * that does not fit the body. UrlEncodedBody and MultipartBody list the body as pieces, which
 * Concatenated joins in one copy. WebRequestEscaper escapes bytes for both formats from tables
 * that its static constructor fills, and EnsureTables has to run before they are read.
 */
#include "managed/engine/platform/WebRequestForm.h"

#include <cstring>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/platform/WWW.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/UnclearedArray.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

namespace
{
using System::String;
using Bytes = pravik::Array<uint8_t>;
using Pieces = System::Collections::Generic::List<Bytes*>;
using System::Text::Encoding;

constexpr const char* kContentTypeHeader = "Content-Type";
constexpr const char* kUrlEncodedType = "application/x-www-form-urlencoded";
// This text and kTextTypeStart end inside an open quoted parameter; get_headers and AddField
// append the closing quote.
constexpr const char* kMultipartTypeStart = "multipart/form-data; boundary=\"";
constexpr const char* kTextTypeStart = "text/plain; charset=\"";
constexpr const char* kPngExtension = ".png";
constexpr const char* kOtherExtension = ".dat";
constexpr const char* kPngType = "image/png";
constexpr const char* kOtherType = "application/octet-stream";
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Besides the separators of each format, the quote and the backslash: a
// name carrying either would otherwise end its quoted parameter early.
constexpr const char* kUrlReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
// The question mark delimits an encoded word, the equals sign starts an escape and the underscore
// stands for a space, so a literal one has to be escaped to stay distinguishable: "a_b" becomes
// "a=5Fb".
constexpr const char* kQReserved = "?=_\"\\";

// The body builders call this before their loops and then list the same array many times, which
// works because Concatenated only reads the pieces.
pravik::Array<uint8_t>* PlainBytes(const char* text)
{
    return WWW::get_PlainTextEncoding()->GetBytes(pravik::Str(text));
}

// A body is gathered as its pieces and then copied once into an array of
// its exact length: growing a stream piece by piece would copy a large
// attachment several times over.
void Put(Pieces* pieces, Bytes* bytes)
{
    // A null piece raises here, while the body is still being listed, so Concatenated can read the
    // lengths without checks.
    pieces->Add(pravik::NotNull(bytes));
}

// Two passes over the list: the first adds up the lengths, the second copies the pieces in list
// order. The pieces must not change in between; an empty list gives an empty array.
Bytes* Concatenated(Pieces* pieces)
{
    uint64_t total = 0;
    for (int32_t i = 0; i < pieces->get_Count(); ++i)
        total += pieces->get_Item(i)->Length();
    // The array length is 32 bits wide. Without this test a total of 4294967296 would be cast to 0
    // and the copies below would run past the array.
    if (total > UINT32_MAX)
        pravik::ThrowOutOfMemory();
    Bytes* body = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(total));
    uint8_t* to = body->Data();
    for (int32_t i = 0; i < pieces->get_Count(); ++i)
    {
        Bytes* piece = pieces->get_Item(i);
        // An empty field value or attachment is a legal piece of length 0 and needs no copy.
        if (piece->Length() != 0)
            std::memcpy(to, piece->Data(), piece->Length());
        to += piece->Length();
    }
    return body;
}

// The length is tested first, so the comparison cannot read beyond a short array.
bool IsPng(pravik::Array<uint8_t>* contents)
{
    return contents->Length() > 8 && std::memcmp(contents->Data(), kPngSignature, 8) == 0;
}

// A field or file name as a multipart header carries it: unchanged when it
// is plain printable ASCII, else an encoded word. A quote or a backslash
// would end or escape the quoted parameter the name is written into, so a
// name holding one is encoded too.
String* HeaderWord(String* name)
{
    // The printable-ASCII test also fails for CR and LF, so a name holding a line break is encoded
    // and cannot split the header line. A name that already contains "=?" is encoded too, since a
    // reader could take it for an encoded word. With the web name utf-8, a"b becomes
    // =?utf-8?Q?a=22b?=.
    Encoding* utf8 = Encoding::get_UTF8();
    if (WebRequestEscaper::IsSevenBitClean(name, utf8) && !name->Contains(pravik::Str("=?")) &&
        name->IndexOf(u'"') < 0 && name->IndexOf(u'\\') < 0)
        return name;
    return String::Concat(String::Concat(pravik::Str("=?"), utf8->get_WebName(), pravik::Str("?Q?")),
                          WebRequestEscaper::QEncode(name, utf8), pravik::Str("?="));
}

// Runs the callback at once, before returning, so the builders' lambdas may capture their locals
// by reference.
template <typename Body> Bytes* Written(Body&& body)
{
    auto* pieces = pravik::New<Pieces>();
    body(pieces);
    return Concatenated(pieces);
}

// AddField and AddBinaryData are overloaded, so the casts pick which overload is listed: in both
// cases the one with two parameters.
pravik::MethodInfo kFormMethods[] = {
    PRAVIK_CTOR(WebRequestForm, pravik::kMethodPublic),
    PRAVIK_METHOD_AS("AddField",
                     static_cast<void (WebRequestForm::*)(String*, String*)>(&WebRequestForm::AddField),
                     pravik::kMethodPublic),
    PRAVIK_METHOD_AS("AddBinaryData",
                     static_cast<void (WebRequestForm::*)(String*, pravik::Array<uint8_t>*)>(
                         &WebRequestForm::AddBinaryData),
                     pravik::kMethodPublic),
    PRAVIK_METHOD(WebRequestForm, get_headers, pravik::kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(WebRequestForm, get_data, pravik::kMethodPublic | pravik::kMethodSpecialName),
};
pravik::FieldInfo kFormFields[] = {
    PRAVIK_FIELD(WebRequestForm, m_PartBodies, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequestForm, m_FieldNames, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequestForm, m_FileNames, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequestForm, m_MediaTypes, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequestForm, m_Boundary, pravik::kFieldPrivate),
    PRAVIK_FIELD(WebRequestForm, m_HasFiles, pravik::kFieldPrivate),
};
pravik::FieldInfo kEscaperFields[] = {
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_HexDigitsQ, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_HexDigitsUrl, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_UrlEscapeByte, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_UrlSpaceByte, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_UrlReserved, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_QEscapeByte, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_QSpaceByte, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(WebRequestEscaper, s_QReserved, pravik::kFieldPrivate),
};
pravik::MethodInfo kEscaperMethods[] = {
    PRAVIK_METHOD(WebRequestEscaper, UrlEscape, kStaticMethod),
    PRAVIK_METHOD(WebRequestEscaper, QEncode, kStaticMethod),
};

// The registered static constructor of WebRequestEscaper. The two digit tables differ only in
// case: the Q form writes a slash as "=2F", the URL form as "%2f". EscapeBytes indexes them by a
// four-bit value, so both need 16 entries in ascending order.
void ConstructEscaperTables()
{
    WebRequestEscaper::s_HexDigitsQ = PlainBytes("0123456789ABCDEF");
    WebRequestEscaper::s_HexDigitsUrl = PlainBytes("0123456789abcdef");
    WebRequestEscaper::s_UrlEscapeByte = '%';
    WebRequestEscaper::s_UrlSpaceByte = '+';
    WebRequestEscaper::s_UrlReserved = PlainBytes(kUrlReserved);
    WebRequestEscaper::s_QEscapeByte = '=';
    WebRequestEscaper::s_QSpaceByte = '_';
    WebRequestEscaper::s_QReserved = PlainBytes(kQReserved);
}
} // namespace

PRAVIK_DEFINE_CLASS(WebRequestForm, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "WebRequestForm",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kFormFields,
                                     .methods = kFormMethods});
// Abstract and sealed together mark a static class in the metadata: it has static members only and
// no instances.
PRAVIK_DEFINE_CLASS(WebRequestEscaper,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "WebRequestEscaper",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kEscaperFields,
                     .methods = kEscaperMethods,
                     .staticConstructor = &ConstructEscaperTables});

// These are placeholders until ConstructEscaperTables has run; reading them earlier gives null
// tables and zero escape bytes.
pravik::Array<uint8_t>* WebRequestEscaper::s_HexDigitsQ = nullptr;
pravik::Array<uint8_t>* WebRequestEscaper::s_HexDigitsUrl = nullptr;
uint8_t WebRequestEscaper::s_UrlEscapeByte = 0;
uint8_t WebRequestEscaper::s_UrlSpaceByte = 0;
pravik::Array<uint8_t>* WebRequestEscaper::s_UrlReserved = nullptr;
uint8_t WebRequestEscaper::s_QEscapeByte = 0;
uint8_t WebRequestEscaper::s_QSpaceByte = 0;
pravik::Array<uint8_t>* WebRequestEscaper::s_QReserved = nullptr;

// ---- the form -----------------------------------------------------------------------

void WebRequestForm::Ctor()
{
    pravik::Object::Ctor();
    m_PartBodies = pravik::New<System::Collections::Generic::List<pravik::Array<uint8_t>*>>();
    m_FieldNames = pravik::New<System::Collections::Generic::List<String*>>();
    m_FileNames = pravik::New<System::Collections::Generic::List<String*>>();
    m_MediaTypes = pravik::New<System::Collections::Generic::List<String*>>();
    m_Boundary = pravik::Array<uint8_t>::New(40);
    for (uint32_t i = 0; i < 40; ++i)
    {
        // Draws one of 62 values and closes the gaps between the ASCII ranges: 48 to 57 stay
        // digits, 58 to 83 move up by 7 to A to Z, and 84 to 109 move up by 7 and then 6 to a to
        // z. So 58 becomes 65 (A), and 84 becomes 91 and then 97 (a). This relies on 110 itself
        // not being drawn, as it would end at 123, outside the letters.
        int32_t v = Random::Range(48, 110);
        if (v > 57)
            v += 7;
        if (v > 90)
            v += 6;
        m_Boundary->Data()[i] = static_cast<uint8_t>(v);
    }
}

void WebRequestForm::AddField(String* fieldName, String* value)
{
    AddField(fieldName, value, Encoding::get_UTF8());
}

// The stored body is already encoded with e, and the media type names that encoding for the
// multipart form. The URL-encoded form does not send the media type. A null field name is not
// checked here; it raises when the body is built.
void WebRequestForm::AddField(String* fieldName, String* value, Encoding* e)
{
    pravik::NotNull(e);
    pravik::Array<uint8_t>* body = e->GetBytes(pravik::NotNull(value));
    String* mediaType = String::Concat(pravik::Str(kTextTypeStart), e->get_WebName(), pravik::Str("\""));
    m_FieldNames->Add(fieldName);
    // The null keeps the lists aligned and tells MultipartBody to write no filename parameter for
    // this part.
    m_FileNames->Add(nullptr);
    m_PartBodies->Add(body);
    m_MediaTypes->Add(mediaType);
}

void WebRequestForm::AddBinaryData(String* fieldName, pravik::Array<uint8_t>* contents)
{
    AddBinaryData(fieldName, contents, nullptr, nullptr);
}

void WebRequestForm::AddBinaryData(String* fieldName, pravik::Array<uint8_t>* contents, String* fileName,
                                   String* mimeType)
{
    m_HasFiles = true;
    // The signature is looked at once, when the part is added; it supplies defaults only and does
    // not override a file name or media type that the caller gave.
    bool png = IsPng(pravik::NotNull(contents));
    // The media type is written into the part's header line as it stands: a
    // line break in it would start headers (or a part) of the caller's choosing.
    if (mimeType && (mimeType->IndexOf(u'\r') >= 0 || mimeType->IndexOf(u'\n') >= 0))
        pravik::ThrowArgument("A media type holds a line break.", "mimeType");
    // A field "pic" with PNG contents becomes "pic.png" with image/png, other contents "pic.dat"
    // with application/octet-stream.
    if (!fileName)
        fileName = String::Concat(fieldName, pravik::Str(png ? kPngExtension : kOtherExtension));
    if (!mimeType)
        mimeType = pravik::Str(png ? kPngType : kOtherType);
    // The four appends stay together after the last check that can raise, so a rejected media type
    // cannot leave the lists with different lengths.
    m_FieldNames->Add(fieldName);
    m_FileNames->Add(fileName);
    m_PartBodies->Add(contents);
    m_MediaTypes->Add(mimeType);
}

System::Collections::Generic::Dictionary<String*, String*>* WebRequestForm::get_headers()
{
    auto* headers = pravik::New<System::Collections::Generic::Dictionary<String*, String*>>();
    // The boundary here must be the same bytes that MultipartBody writes, since the receiver
    // splits the body by it. They are all ASCII, so decoding them as UTF-8 gives one character per
    // byte.
    String* type = m_HasFiles ? String::Concat(pravik::Str(kMultipartTypeStart),
                                               Encoding::get_UTF8()->GetString(m_Boundary), pravik::Str("\""))
                              : pravik::Str(kUrlEncodedType);
    headers->set_Item(pravik::Str(kContentTypeHeader), type);
    return headers;
}

pravik::Array<uint8_t>* WebRequestForm::get_data()
{
    return m_HasFiles ? MultipartBody() : UrlEncodedBody();
}

// Writes name=value pairs joined by "&". The separators go in unescaped, while the same characters
// inside names and values are escaped, so a receiver can split the body again: the field "a b"
// with the value "1&2" becomes a+b=1%262. A form without fields gives an empty body.
pravik::Array<uint8_t>* WebRequestForm::UrlEncodedBody()
{
    pravik::Array<uint8_t>* pairSeparator = PlainBytes("&");
    pravik::Array<uint8_t>* valueSeparator = PlainBytes("=");
    return Written(
        [&](Pieces* stream)
        {
            for (int32_t i = 0; i < m_FieldNames->get_Count(); ++i)
            {
                if (i > 0)
                    Put(stream, pairSeparator);
                // Names are always encoded as UTF-8, whereas the value's bytes below keep the
                // encoding that AddField was given.
                Put(stream, WebRequestEscaper::UrlEscape(
                                Encoding::get_UTF8()->GetBytes(pravik::NotNull(m_FieldNames->get_Item(i)))));
                Put(stream, valueSeparator);
                Put(stream, WebRequestEscaper::UrlEscape(m_PartBodies->get_Item(i)));
            }
        });
}

// A part is a delimiter line, a Content-Type line, a disposition line, an empty line and the raw
// contents. Contents are not escaped; only names pass through HeaderWord.
pravik::Array<uint8_t>* WebRequestForm::MultipartBody()
{
    pravik::Array<uint8_t>* dashes = PlainBytes("--");
    pravik::Array<uint8_t>* lineBreak = PlainBytes("\r\n");
    pravik::Array<uint8_t>* type = PlainBytes("Content-Type: ");
    pravik::Array<uint8_t>* disposition = PlainBytes("Content-disposition: form-data; name=\"");
    pravik::Array<uint8_t>* quote = PlainBytes("\"");
    pravik::Array<uint8_t>* fileNameStart = PlainBytes("; filename=\"");
    Encoding* utf8 = Encoding::get_UTF8();
    return Written(
        [&](Pieces* stream)
        {
            for (int32_t i = 0; i < m_FieldNames->get_Count(); ++i)
            {
                // This line break ends the previous part's contents and belongs to the delimiter,
                // not to the data. The body therefore starts with an empty line before the first
                // delimiter.
                Put(stream, lineBreak);
                Put(stream, dashes);
                Put(stream, m_Boundary);
                Put(stream, lineBreak);
                Put(stream, type);
                Put(stream, utf8->GetBytes(m_MediaTypes->get_Item(i)));
                Put(stream, lineBreak);
                Put(stream, disposition);
                Put(stream, utf8->GetBytes(HeaderWord(pravik::NotNull(m_FieldNames->get_Item(i)))));
                Put(stream, quote);
                if (String* fileName = m_FileNames->get_Item(i))
                {
                    Put(stream, fileNameStart);
                    Put(stream, utf8->GetBytes(HeaderWord(fileName)));
                    Put(stream, quote);
                }
                // The first line break ends the disposition line, the second makes the empty line
                // that separates headers from contents.
                Put(stream, lineBreak);
                Put(stream, lineBreak);
                Put(stream, m_PartBodies->get_Item(i));
            }
            // The closing delimiter differs from the others by its two trailing dashes, which mark
            // the end of the body; it takes 2 + 2 + 40 + 2 + 2 = 48 bytes.
            Put(stream, lineBreak);
            Put(stream, dashes);
            Put(stream, m_Boundary);
            Put(stream, dashes);
            Put(stream, lineBreak);
        });
}

// ---- escaping -----------------------------------------------------------------------

void WebRequestEscaper::EnsureTables()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<WebRequestEscaper>());
}

pravik::Array<uint8_t>* WebRequestEscaper::UrlEscape(pravik::Array<uint8_t>* input)
{
    // Needed although EscapeBytes makes the same call: the static fields are read as arguments
    // before EscapeBytes starts, and would otherwise still be null or zero.
    EnsureTables();
    return EscapeBytes(input, s_UrlEscapeByte, s_UrlSpaceByte, s_UrlReserved, false);
}

String* WebRequestEscaper::QEncode(String* input, Encoding* e)
{
    EnsureTables();
    // Escaping works on the encoded bytes, so one character may give several escapes: é in UTF-8
    // becomes "=C3=A9". The result is pure ASCII, which makes the decoding below lossless.
    pravik::Array<uint8_t>* bytes = pravik::NotNull(e)->GetBytes(input);
    return Encoding::get_ASCII()->GetString(
        EscapeBytes(bytes, s_QEscapeByte, s_QSpaceByte, s_QReserved, true));
}

// Works in three steps: build a table of what each byte value turns into, sum the output length,
// then write. "a b&c" with the URL settings has the lengths 1, 1, 1, 3 and 1 and gives the seven
// bytes a+b%26c.
pravik::Array<uint8_t>* WebRequestEscaper::EscapeBytes(pravik::Array<uint8_t>* input, uint8_t escapeChar,
                                                       uint8_t space, pravik::Array<uint8_t>* forbidden,
                                                       bool uppercase)
{
    // The digit tables are read directly below, so a caller that passes its own escape settings
    // needs them filled as well.
    EnsureTables();
    pravik::NotNull(input);
    const uint8_t* in = input->Data();
    const uint32_t count = input->Length();
    // A set is needed only once a printable byte other than the space comes;
    // a null one then raises, as its search would.
    if (forbidden == nullptr)
        for (uint32_t i = 0; i < count; ++i)
            if (in[i] > 32 && in[i] < 127)
                ContainsByte(forbidden, in[i]);

    // What each byte becomes, worked out once per call from the reserved set
    // rather than by a search of the set for every byte: its (up to) three
    // bytes, then its length, four bytes that are copied out as one word.
    const uint8_t* digits = (uppercase ? s_HexDigitsQ : s_HexDigitsUrl)->Data();
    struct Escaped
    {
        uint8_t bytes[3];
        uint8_t length;
    };
    static_assert(sizeof(Escaped) == 4);
    Escaped table[256];
    for (int b = 0; b < 256; ++b)
    {
        const uint8_t value = static_cast<uint8_t>(b);
        const bool escape = b < 32 || b > 126;
        table[b] = escape ? Escaped{{escapeChar, digits[b >> 4], digits[b & 15]}, 3}
                          : Escaped{{b == 32 ? space : value, 0, 0}, 1};
    }
    if (forbidden != nullptr)
        for (uint32_t i = 0; i < forbidden->Length(); ++i)
        {
            const uint8_t b = forbidden->Data()[i];
            // The space keeps its space byte even if the set lists it. Entries of length 3 are
            // already escaped, so a duplicate in the set changes nothing.
            if (b != 32 && table[b].length == 1)
                table[b] = Escaped{{escapeChar, digits[b >> 4], digits[b & 15]}, 3};
        }

    // Four sums, so that the additions of neighbouring bytes do not wait on
    // each other.
    uint64_t length0 = 0;
    uint64_t length1 = 0;
    uint64_t length2 = 0;
    uint64_t length3 = 0;
    uint32_t i = 0;
    // Written as a subtraction because i + 4 could wrap for a count near the 32-bit limit; i does
    // not exceed count, so the difference cannot wrap.
    for (; count - i >= 4; i += 4)
    {
        length0 += table[in[i]].length;
        length1 += table[in[i + 1]].length;
        length2 += table[in[i + 2]].length;
        length3 += table[in[i + 3]].length;
    }
    for (; i < count; ++i)
        length0 += table[in[i]].length;
    const uint64_t length = length0 + length1 + length2 + length3;
    // Escaping can triple the input, so the sum is kept in 64 bits and tested before it is
    // narrowed.
    if (length > UINT32_MAX)
        pravik::ThrowOutOfMemory();
    pravik::Array<uint8_t>* escaped = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(length));
    uint8_t* out = escaped->Data();
    // A byte's whole entry goes out as one four-byte store and the pointer
    // moves on by the byte's own length. While three more bytes follow, what
    // the store writes past that length (three bytes at most) lies inside the
    // array, where the next bytes write over it; the last three are written
    // exactly.
    i = 0;
    // With exactly four bytes left, the store is still inside the array: this byte and the three
    // after it produce at least one byte each, four in all.
    for (; count - i > 3; ++i)
    {
        const Escaped& e = table[in[i]];
        std::memcpy(out, &e, sizeof(Escaped));
        out += e.length;
    }
    for (; i < count; ++i)
    {
        const Escaped& e = table[in[i]];
        std::memcpy(out, e.bytes, e.length);
        out += e.length;
    }
    return escaped;
}

// Uses only the low eight bits of the value: 300 is 0x12C and gives the digits for 2C, and -1
// gives those for FF. The digit table needs at least 16 entries.
pravik::Array<uint8_t>* WebRequestEscaper::ToHexPair(int32_t value, pravik::Array<uint8_t>* digits)
{
    uint32_t v = static_cast<uint32_t>(value);
    auto* pair = pravik::Array<uint8_t>::New(2);
    pair->Data()[0] = pravik::NotNull(digits)->Data()[(v / 16) & 15];
    pair->Data()[1] = digits->Data()[v % 16];
    return pair;
}

// A linear search that raises for a null set, which EscapeBytes relies on to reject a missing set.
bool WebRequestEscaper::ContainsByte(pravik::Array<uint8_t>* set, uint8_t value)
{
    pravik::NotNull(set);
    for (uint32_t i = 0; i < set->Length(); ++i)
        if (set->Data()[i] == value)
            return true;
    return false;
}

// Accepts the bytes 32 to 126, so DEL (127) and line breaks fail. Empty input counts as clean.
bool WebRequestEscaper::IsSevenBitClean(pravik::Array<uint8_t>* input)
{
    for (uint32_t i = 0; i < pravik::NotNull(input)->Length(); ++i)
    {
        uint8_t b = input->Data()[i];
        if (b < 32 || b > 126)
            return false;
    }
    return true;
}

// Judges the encoded bytes rather than the characters, so the answer depends on the encoding
// passed in.
bool WebRequestEscaper::IsSevenBitClean(String* s, Encoding* e)
{
    return IsSevenBitClean(pravik::NotNull(e)->GetBytes(s));
}

} // namespace TavroEngine
