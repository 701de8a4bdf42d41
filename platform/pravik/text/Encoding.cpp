/*
 * Converts between managed UTF-16 strings and byte arrays in UTF-8, ASCII, UTF-16 little-endian or
 * a code page handled by ICU. Callers get an encoding from a shared getter or by name through
 * GetEncoding, which keeps a locked table of the code pages already made. The public GetBytes,
 * GetByteCount and GetString check their arguments and copy results into managed objects, while
 * the virtual Encode and Decode of each subclass do the conversion on plain C++ strings.
 */
#include "platform/pravik/text/Encoding.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/ucnv.h>

#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"

namespace System::Text
{

namespace
{
using pravik::kMethodPublic;
// GetString is overloaded, so its entry needs the cast to pick the overload that takes the whole
// array.
pravik::MethodInfo kEncodingMethods[] = {
    PRAVIK_METHOD(Encoding, get_UTF8, kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Encoding, get_ASCII, kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Encoding, get_Unicode, kMethodPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Encoding, GetBytes, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS("GetString",
                     static_cast<String* (Encoding::*)(pravik::Array<uint8_t>*)>(&Encoding::GetString),
                     kMethodPublic | pravik::kMethodVirtual),
};
} // namespace

PRAVIK_DEFINE_CLASS(Encoding,
                    {.nameSpace = "System.Text",
                     .name = "Encoding",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable,
                     .methods = kEncodingMethods});
PRAVIK_DEFINE_CLASS(UTF8Encoding, {.nameSpace = "System.Text", .name = "UTF8Encoding"});
PRAVIK_DEFINE_CLASS(ASCIIEncoding, {.nameSpace = "System.Text", .name = "ASCIIEncoding"});
PRAVIK_DEFINE_CLASS(UnicodeEncoding, {.nameSpace = "System.Text", .name = "UnicodeEncoding"});
PRAVIK_DEFINE_CLASS(CodePageEncoding, {.nameSpace = "System.Text", .name = "CodePageEncoding"});

namespace
{
// Closes the ICU converter when its Converter goes out of scope, including when GetEncoding opened
// it only to test a name.
struct ConverterCloser
{
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Names compare as the class library compares them: without case, a dash
// the same as an underscore.
bool SameName(const char* alias, const std::string& key)
{
    // Only the alias is lowered here, so the key must already be in lower case, as GetEncoding
    // makes it. The alias "Shift_JIS" then matches the key "shift-jis".
    size_t i = 0;
    for (; alias[i] != 0 && i < key.size(); ++i)
    {
        char a = alias[i] >= 'A' && alias[i] <= 'Z' ? static_cast<char>(alias[i] - 'A' + 'a') : alias[i];
        char k = key[i];
        if (a == '-')
            a = '_';
        if (k == '-')
            k = '_';
        if (a != k)
            return false;
    }
    // Both names must end together; otherwise "utf" would match "utf-8" as a mere prefix.
    return alias[i] == 0 && i == key.size();
}

// ICU matches a name loosely (it skips punctuation, so "latin1'" opens
// Latin-1): a converter counts only when the name is one of its aliases.
bool IsAliasOf(const std::string& key, UConverter* converter)
{
    // One status runs through all the ICU calls below. ICU functions do nothing once it holds a
    // failure, so an error ends the loop and the name counts as unknown.
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter, &status);
    if (U_FAILURE(status) || canonical == nullptr)
        return false;
    if (SameName(canonical, key))
        return true;
    const uint16_t count = ucnv_countAliases(canonical, &status);
    for (uint16_t i = 0; U_SUCCESS(status) && i < count; ++i)
    {
        const char* alias = ucnv_getAlias(canonical, i, &status);
        if (U_SUCCESS(status) && alias != nullptr && SameName(alias, key))
            return true;
    }
    return false;
}

// Gives an empty Converter when ICU cannot open the name, so callers test the pointer and never
// see the status.
Converter OpenConverter(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    return U_FAILURE(status) ? nullptr : std::move(c);
}

// Folds A to Z only and does not depend on the locale, so a name gives the same key on every
// system.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

// The shared instances live in static data, which the collector scans.
Encoding* Encoding::get_UTF8()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. Later calls return the same instance.
    static Encoding* e = pravik::New<UTF8Encoding>();
    return e;
}
Encoding* Encoding::get_ASCII()
{
    static Encoding* e = pravik::New<ASCIIEncoding>();
    return e;
}
Encoding* Encoding::get_Unicode()
{
    static Encoding* e = pravik::New<UnicodeEncoding>();
    return e;
}

Encoding* Encoding::GetEncoding(String* name)
{
    if (!name)
        pravik::ThrowArgumentNull("name");
    // The lowered name is both the table key and the name handed to the new encoding, so
    // "Shift_JIS" and "shift_jis" share one instance whose web name is "shift_jis".
    std::string key = Lower(String::ToUtf8(name));
    if (key == "utf-8" || key == "utf8")
        return get_UTF8();
    if (key == "us-ascii" || key == "ascii")
        return get_ASCII();
    if (key == "utf-16" || key == "unicode" || key == "utf-16le")
        return get_Unicode();
    // One instance per name, held by GC handles so that the collector keeps
    // them; callers compare encodings by identity.
    static std::mutex lock;
    // Maps the lowered name to a GC handle rather than to a pointer. The key is the name as asked
    // for, not ICU's canonical one, so two aliases of one code page give two instances.
    static std::map<std::string, uint32_t> made;
    // Held from the lookup to the insertion, so two threads asking for a new name cannot each make
    // an instance.
    std::lock_guard<std::mutex> guard(lock);
    auto found = made.find(key);
    if (found != made.end())
        return static_cast<Encoding*>(pravik::GCHandleTarget(found->second));
    // This converter only proves that the name is valid and is closed on return; the encoding
    // opens its own for each conversion. A rejected name is not stored, so asking again repeats
    // the test.
    Converter converter = OpenConverter(key);
    if (!converter || !IsAliasOf(key, converter.get()))
        pravik::ThrowArgument(("'" + key + "' is not a supported encoding name.").c_str(), "name");
    // The normal handle is a strong one and is not released here, so the encoding stays alive for
    // later lookups.
    Encoding* e = pravik::New<CodePageEncoding>(String::New(key));
    made.emplace(key, pravik::GCHandleNew(e, pravik::GCHandleKind::Normal));
    return e;
}

pravik::Array<uint8_t>* Encoding::GetBytes(String* s)
{
    if (!s)
        pravik::ThrowArgumentNull("s");
    std::string bytes = Encode(s->View());
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out->Data(), bytes.data(), bytes.size());
    return out;
}

// Runs the full conversion just to measure it, so it costs about as much as GetBytes without the
// managed array.
int32_t Encoding::GetByteCount(String* s)
{
    if (!s)
        pravik::ThrowArgumentNull("s");
    return static_cast<int32_t>(Encode(s->View()).size());
}

String* Encoding::GetString(pravik::Array<uint8_t>* bytes)
{
    if (!bytes)
        pravik::ThrowArgumentNull("bytes");
    return GetString(bytes, 0, static_cast<int32_t>(bytes->Length()));
}

String* Encoding::GetString(pravik::Array<uint8_t>* bytes, int32_t index, int32_t count)
{
    if (!bytes)
        pravik::ThrowArgumentNull("bytes");
    // The sum is taken in 64 bits because index 2147483647 plus count 1 would overflow an int32_t.
    // An index equal to the length is accepted when count is 0 and gives an empty string.
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > bytes->Length())
    {
        pravik::ThrowArgumentOutOfRange("count");
    }
    std::u16string text = Decode(bytes->Data() + index, static_cast<size_t>(count));
    return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}

std::string UTF8Encoding::Encode(std::u16string_view text)
{
    return pravik::Utf16ToUtf8(text);
}
std::u16string UTF8Encoding::Decode(const uint8_t* bytes, size_t count)
{
    // The bytes carry no terminator, so the view must be given the count.
    return pravik::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

std::string ASCIIEncoding::Encode(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // After a pair is skipped, c still holds the high surrogate, which is above 0x7F and so
        // yields the single '?'. U+1F600, stored as D83D DE00, becomes one byte; a lone surrogate
        // also becomes '?'.
        char16_t c = text[i];
        // A surrogate pair is one character and becomes one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}
std::u16string ASCIIEncoding::Decode(const uint8_t* bytes, size_t count)
{
    std::u16string out;
    for (size_t i = 0; i < count; ++i)
        out += bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : u'?';
    return out;
}

std::string UnicodeEncoding::Encode(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
    {
        // The low byte goes first: U+3042 becomes 42 30. Surrogates are written as two ordinary
        // units, so the output is exactly twice as many bytes as the text has units.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}
std::u16string UnicodeEncoding::Decode(const uint8_t* bytes, size_t count)
{
    std::u16string out;
    // Testing i + 1 keeps the read inside the buffer for odd counts: 3 bytes give one unit from
    // the first two, then U+FFFD for the third.
    for (size_t i = 0; i + 1 < count; i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (count % 2)
        out += u'\ufffd'; // a trailing odd byte
    return out;
}

std::string CodePageEncoding::Encode(std::u16string_view text)
{
    // ICU converters keep state while converting and must not be shared between threads, so each
    // call opens its own.
    Converter c = OpenConverter(String::ToUtf8(m_Name));
    if (!c || text.empty())
        return {};
    // ICU's macro allows for ten characters beyond the text, leaving room for shift or escape
    // sequences: 3 units at 2 bytes each reserve (3 + 10) * 2 = 26 bytes.
    std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c.get())), '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(text.data()),
                                static_cast<int32_t>(text.size()), &status);
    // Cuts the buffer to the bytes really written. An ICU failure gives an empty result, not an
    // exception.
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(n));
    return out;
}

std::u16string CodePageEncoding::Decode(const uint8_t* bytes, size_t count)
{
    Converter c = OpenConverter(String::ToUtf8(m_Name));
    if (!c || count == 0)
        return {};
    // Reserves two UTF-16 units per byte, enough for a surrogate pair from each, and two spare: 5
    // bytes reserve 12 units. The resize below trims the rest, or empties the text if ICU reports
    // a failure.
    std::u16string out(2 * count + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const char*>(bytes), static_cast<int32_t>(count), &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(n));
    return out;
}

} // namespace System::Text
