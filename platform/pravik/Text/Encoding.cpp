/*
 * Converts between managed strings and byte arrays in UTF-8, ASCII and little-endian UTF-16. The
 * base class's GetBytes, GetByteCount and GetString check their arguments, then hand the text or
 * byte range to the Encode or Decode of the concrete encoding, and GetBytes and GetString copy the
 * result into a new managed object. The encodings work only on plain C++ strings and views and
 * keep no state between calls, so one shared instance of each is enough.
 */
#include "platform/pravik/Text/Encoding.h"

#include <cstring>

namespace System::Text
{

namespace
{
using pravik::kMethodPublic;
// GetString is overloaded, so its entry needs the cast to pick the one-argument form.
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

// The shared instances live in static data, which the collector scans.
Encoding* Encoding::get_UTF8()
{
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

pravik::Array<uint8_t>* Encoding::GetBytes(String* s)
{
    if (!s)
        pravik::ThrowArgumentNull("s");
    std::string bytes = Encode(s->View());
    // Empty text gives a zero-length array, not null.
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out->Data(), bytes.data(), bytes.size());
    return out;
}

int32_t Encoding::GetByteCount(String* s)
{
    if (!s)
        pravik::ThrowArgumentNull("s");
    // Runs the whole conversion just to measure it, so the count matches the length of GetBytes
    // but costs as much to compute.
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
    // The sum is taken in 64 bits because index 2147483647 plus count 1 would overflow 32. An
    // index equal to the length is accepted when count is 0 and gives empty text.
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > bytes->Length())
    {
        pravik::ThrowArgumentOutOfRange("count");
    }
    // Only the slice is decoded, so a UTF-8 sequence cut by either end counts as malformed.
    std::u16string text = Decode(bytes->Data() + index, static_cast<size_t>(count));
    return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}

std::string UTF8Encoding::Encode(std::u16string_view text)
{
    return pravik::Utf16ToUtf8(text);
}
std::u16string UTF8Encoding::Decode(const uint8_t* bytes, size_t count)
{
    return pravik::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

std::string ASCIIEncoding::Encode(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        // A surrogate pair is one character and becomes one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        // After a pair is skipped, c still holds its first half and so yields the single '?'. "A"
        // followed by D83D DE00 becomes "A?", two bytes from three units. An unpaired surrogate
        // also gives '?'.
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
        // Low byte first: U+20AC is written as AC 20. Surrogates are split like other units.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}
std::u16string UnicodeEncoding::Decode(const uint8_t* bytes, size_t count)
{
    std::u16string out;
    // Testing i + 1 rather than count - 1 avoids unsigned wraparound when count is 0. The bytes AC
    // 20 41 give U+20AC, then U+FFFD for the leftover 41.
    for (size_t i = 0; i + 1 < count; i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (count % 2)
        out += u'\ufffd'; // a trailing odd byte
    return out;
}

} // namespace System::Text
