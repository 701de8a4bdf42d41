/*
 * Answers platform and system-language queries from constants, and converts text between UTF-8 and
 * UTF-16 in caller-supplied buffers. The UTF-8 decoder lets SequenceLength judge the first byte,
 * then checks each continuation byte while gathering the code point. The encoder joins surrogate
 * pairs before choosing a byte length, and has no failing path.
 */
#include "runtime/foundation/utility/EngineUtilities.h"

namespace
{
// Indexed by the engine's system-language number.
const char* const kSystemLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", // 0-9
    "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is", // 10-19
    "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", // 20-29
    "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", // 30-39
};
constexpr int32_t kSystemLanguageCount =
    int32_t(sizeof(kSystemLanguageCodes) / sizeof(kSystemLanguageCodes[0]));

constexpr char16_t kReplacementCharacter = 0xFFFD;

// The sequence length a first byte announces, 0 for a byte no sequence starts with.
int SequenceLength(uint8_t first)
{
    if (first < 0x80)
        return 1;
    // 0x80..0xBF are continuation bytes, and 0xC0 or 0xC1 could only begin an overlong form of a
    // value below 0x80.
    if (first < 0xC2)
        return 0;
    if (first < 0xE0)
        return 2;
    if (first < 0xF0)
        return 3;
    if (first < 0xF5)
        return 4;
    return 0;
}
} // namespace

int32_t GetRuntimePlatform()
{
    return kRuntimePlatform;
}

const char* GetSystemLanguageCode(int32_t language)
{
    // Both bounds are tested because the number is signed; a negative one would otherwise index
    // before the table.
    return language >= 0 && language < kSystemLanguageCount ? kSystemLanguageCodes[language] : "";
}

bool ConvertUTF8ToUTF16(const char* bytes, int32_t length, char16_t* out, int32_t* outCount)
{
    const auto* in = reinterpret_cast<const uint8_t*>(bytes);
    int32_t written = 0;
    for (int32_t at = 0; at < length;)
    {
        uint8_t first = in[at];
        int size = SequenceLength(first);
        if (size == 0)
        {
            *outCount = 0;
            return false;
        }
        // This test comes before any continuation byte is read, so a cut sequence is dropped
        // without checking the bytes it does have.
        if (at + size > length)
            break; // cut by the end of the input: what came before stands
        // The mask strips the length marker: 0x1F, 0x0F and 0x07 for sizes 2, 3 and 4. For C3 A9,
        // the first byte leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        uint32_t code = size == 1 ? first : first & (0x7Fu >> size);
        for (int i = 1; i < size; ++i)
        {
            uint8_t next = in[at + i];
            // The second byte's range rules out overlong forms, surrogates and
            // values past U+10FFFF.
            uint8_t low = 0x80, high = 0xBF;
            if (i == 1 && first == 0xE0)
                low = 0xA0;
            else if (i == 1 && first == 0xED)
                high = 0x9F;
            else if (i == 1 && first == 0xF0)
                low = 0x90;
            else if (i == 1 && first == 0xF4)
                high = 0x8F;
            // Units decoded before the bad byte are already in out; only the zero count tells the
            // caller to disregard them.
            if (next < low || next > high)
            {
                *outCount = 0;
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        out[written++] = code > 0xFFFF ? kReplacementCharacter : char16_t(code);
        at += size;
    }
    *outCount = written;
    return true;
}

bool ConvertUTF16ToUTF8(const char16_t* units, int32_t count, char* out, int32_t* outByteCount)
{
    const int32_t limit = count * 4;
    int32_t written = 0;
    for (int32_t at = 0; at < count; ++at)
    {
        uint32_t code = units[at];
        // The at + 1 < count test keeps a high surrogate at the end from reading past the input;
        // it then stays unpaired.
        if (code >= 0xD800 && code <= 0xDBFF && at + 1 < count && units[at + 1] >= 0xDC00 &&
            units[at + 1] <= 0xDFFF)
        {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, which is encoded below as F0 9F 98 80.
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(units[at + 1]) - 0xDC00);
            ++at;
        }
        char encoded[4];
        int size;
        if (code < 0x80)
        {
            encoded[0] = char(code);
            size = 1;
        }
        else if (code < 0x800)
        {
            encoded[0] = char(0xC0 | (code >> 6));
            encoded[1] = char(0x80 | (code & 0x3F));
            size = 2;
        }
        else if (code < 0x10000)
        {
            // Unpaired surrogates land here too: D800 becomes ED A0 80, which ConvertUTF8ToUTF16
            // refuses, so such text does not round-trip.
            encoded[0] = char(0xE0 | (code >> 12));
            encoded[1] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[2] = char(0x80 | (code & 0x3F));
            size = 3;
        }
        else
        {
            encoded[0] = char(0xF0 | (code >> 18));
            encoded[1] = char(0x80 | ((code >> 12) & 0x3F));
            encoded[2] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[3] = char(0x80 | (code & 0x3F));
            size = 4;
        }
        if (written + size > limit)
            break;
        for (int i = 0; i < size; ++i)
            out[written++] = encoded[i];
    }
    *outByteCount = written;
    return true;
}
