/*
 * Converts text between UTF-8 and UTF-16 and keeps UTF-16 strings either in an owned buffer or as
 * a view. Both converters decode one code point at a time, check it, then encode it, and a refused
 * input sets the count to 0 whatever was already written to out. WideStringCopy builds on them:
 * its constructors and assignments end in an owned buffer, a view or the empty state, and m_Owned
 * alone decides whether FreeOwned releases memory.
 */
#include "runtime/foundation/utility/UTF16String.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

// One unit per input byte is room enough: sequences of one to three bytes give one unit, and four
// bytes give two.
bool ConvertUTF8toUTF16(const char* utf8, int32_t byteLength, char16_t* out, int32_t* outCount)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
    // A negative length is treated as empty input, which succeeds with a count of 0.
    const uint8_t* end = p + (byteLength > 0 ? byteLength : 0);
    int32_t written = 0;
    auto fail = [outCount]()
    {
        *outCount = 0;
        return false;
    };
    while (p < end)
    {
        uint32_t lead = *p++;
        if (lead < 0x80)
        {
            out[written++] = char16_t(lead);
            continue;
        }
        int continuation;
        uint32_t codePoint;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0)
        {
            continuation = 1;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            continuation = 2;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            continuation = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return fail();
        }
        // The whole sequence must be present before its continuation bytes are read, or the loop
        // below would run past end.
        if (end - p < continuation)
            return fail();
        for (int i = 0; i < continuation; ++i)
        {
            uint32_t byte = *p++;
            if ((byte & 0xC0) != 0x80)
                return fail();
            codePoint = codePoint << 6 | (byte & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80 and is
        // refused.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return fail();
        if (codePoint >= 0x10000)
        {
            // U+1F600 becomes 0xF600 here; its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            codePoint -= 0x10000;
            out[written++] = char16_t(0xD800 + (codePoint >> 10));
            out[written++] = char16_t(0xDC00 + (codePoint & 0x3FF));
        }
        else
        {
            out[written++] = char16_t(codePoint);
        }
    }
    *outCount = written;
    return true;
}

// Three bytes per unit suffice, because the four-byte form is only produced from a pair of units.
bool ConvertUTF16toUTF8(const char16_t* utf16, int32_t length, char* out, int32_t* outCount,
                        bool replaceUnpaired)
{
    constexpr uint32_t kReplacementCharacter = 0xFFFD;
    int32_t written = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t unit = utf16[i];
        uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 >= length || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
            {
                if (!replaceUnpaired)
                {
                    *outCount = 0;
                    return false;
                }
                codePoint = kReplacementCharacter;
            }
            else
            {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment steps
                // over the low half, which would otherwise be met again as unpaired.
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(utf16[i + 1]) - 0xDC00);
                ++i;
            }
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            if (!replaceUnpaired)
            {
                *outCount = 0;
                return false;
            }
            codePoint = kReplacementCharacter;
        }
        uint8_t* o = reinterpret_cast<uint8_t*>(out) + written;
        if (codePoint < 0x80)
        {
            o[0] = uint8_t(codePoint);
            written += 1;
        }
        else if (codePoint < 0x800)
        {
            o[0] = uint8_t(0xC0 | codePoint >> 6);
            o[1] = uint8_t(0x80 | (codePoint & 0x3F));
            written += 2;
        }
        else if (codePoint < 0x10000)
        {
            o[0] = uint8_t(0xE0 | codePoint >> 12);
            o[1] = uint8_t(0x80 | ((codePoint >> 6) & 0x3F));
            o[2] = uint8_t(0x80 | (codePoint & 0x3F));
            written += 3;
        }
        else
        {
            // U+1F600 is written as F0 9F 98 80.
            o[0] = uint8_t(0xF0 | codePoint >> 18);
            o[1] = uint8_t(0x80 | ((codePoint >> 12) & 0x3F));
            o[2] = uint8_t(0x80 | ((codePoint >> 6) & 0x3F));
            o[3] = uint8_t(0x80 | (codePoint & 0x3F));
            written += 4;
        }
    }
    *outCount = written;
    return true;
}

WideStringCopy::WideStringCopy(const char* utf8)
{
    size_t byteLength = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (byteLength == 0)
        return;
    // Lengths are int32_t throughout the class, so longer text is cut before the narrowing cast.
    if (byteLength > size_t(INT32_MAX))
        byteLength = size_t(INT32_MAX);
    m_Text = static_cast<char16_t*>(TAVRO_MALLOC_ALIGNED(kMemUTF16String, uint64_t(byteLength) * 2, 16));
    m_Owned = true;
    int32_t count = 0;
    ConvertUTF8toUTF16(utf8, int32_t(byteLength), m_Text, &count);
    m_Length = count;
}

// The members start in the empty state, as CopyFrom requires. Copying a view gives an owned
// buffer, so the copy doesn't depend on the viewed characters.
WideStringCopy::WideStringCopy(const WideStringCopy& other)
{
    CopyFrom(other.m_Text, other.m_Length);
}

WideStringCopy::~WideStringCopy()
{
    FreeOwned();
}

// A view is only forgotten, not freed. The object is left empty, so calling this twice does
// nothing more.
void WideStringCopy::FreeOwned()
{
    if (m_Owned)
        TAVRO_FREE(kMemUTF16String, m_Text);
    m_Text = nullptr;
    m_Length = 0;
    m_Owned = false;
}

// Overwrites m_Text without freeing it, so call it only on an empty object. Empty input leaves
// that state as it is.
void WideStringCopy::CopyFrom(const char16_t* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return;
    m_Text = static_cast<char16_t*>(TAVRO_MALLOC_ALIGNED(kMemUTF16String, uint64_t(length) * 2, 16));
    std::memcpy(m_Text, text, size_t(length) * 2);
    m_Length = length;
    m_Owned = true;
}

void WideStringCopy::Assign(const WideStringCopy& other)
{
    // Without this test FreeOwned would wipe the source before it is copied.
    if (&other == this)
        return;
    FreeOwned();
    CopyFrom(other.m_Text, other.m_Length);
}

void WideStringCopy::AssignManagedString(const char16_t* characters, int32_t length)
{
    FreeOwned();
    if (characters == nullptr || length <= 0)
        return;
    // m_Owned is still false after FreeOwned, which keeps the destructor from freeing these
    // characters. The cast only fits the member's type; GetText hands them out as const.
    m_Text = const_cast<char16_t*>(characters);
    m_Length = length;
}
