/*
 * Turns raw TIFF value bytes into text, dates, integers and fractions, and turns those back into
 * bytes. Each numeric decoder reads through ReadElement, which converts from the given byte order
 * to the machine's, while the encoders copy native numbers and reverse them when the orders
 * differ. Array decoders check the whole run before they allocate the result. Dates go through the
 * text codec in both directions, so they share its handling of the closing zero. The functions
 * keep no state between calls, and the byte order is passed in wherever numbers are involved.
 */
#include "game/plugins/photo_metadata/ExifValueCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pravik/Exception.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

namespace
{
using ExifValueCodecBytes = EndianConverter::Bytes;

// T must be 2 or 4 bytes wide, as any size but 2 is read as 4 bytes. Signed types are read as
// unsigned and cast, which keeps the bit pattern: FF FF FF FF becomes -1 as int32_t.
template <typename T> T ReadElement(ExifValueCodecBytes* bytes, int64_t start, Endianness order)
{
    if constexpr (sizeof(T) == 2)
        return static_cast<T>(EndianConverter::ToUInt16(bytes, start, order, Endianness::Native));
    else
        return static_cast<T>(EndianConverter::ToUInt32(bytes, start, order, Endianness::Native));
}

// Three 16-bit elements need 6 bytes. Bytes beyond count elements are ignored.
template <typename T>
pravik::Array<T>* DecodeArray(ExifValueCodecBytes* bytes, uint32_t count, Endianness order)
{
    // The whole run first, so that a count the bytes cannot hold allocates nothing.
    EndianConverter::CheckRange(pravik::NotNull(bytes)->Length(), 0, int64_t{count} * sizeof(T));
    auto* values = pravik::Array<T>::New(count);
    for (uint32_t i = 0; i < count; ++i)
        values->Data()[i] = ReadElement<T>(bytes, int64_t{i} * sizeof(T), order);
    return values;
}

// The inverse of DecodeArray, with the element count taken from the array itself. Elements are
// copied in native form and then reversed in the new buffer, so the caller's array is not changed.
template <typename T> ExifValueCodecBytes* EncodeArray(pravik::Array<T>* values, Endianness order)
{
    uint32_t count = pravik::NotNull(values)->Length();
    ExifValueCodecBytes* bytes = ExifValueCodecBytes::New(count * static_cast<uint32_t>(sizeof(T)));
    bool swap = EndianConverter::Differ(Endianness::Native, order);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* at = bytes->Data() + i * sizeof(T);
        std::memcpy(at, &values->Data()[i], sizeof(T));
        if (swap)
            std::reverse(at, at + sizeof(T));
    }
    return bytes;
}

// Goes through memcpy because a position in a byte array need not be aligned for a uint32_t.
void PutU32(uint8_t* at, uint32_t v, bool swap)
{
    std::memcpy(at, &v, 4);
    if (swap)
        std::reverse(at, at + 4);
}

// The `count` decimal digits at text[at] as a number, or -1.
int32_t Digits(std::u16string_view text, size_t at, size_t count)
{
    // The caller must have checked that the text reaches at + count. Signs and spaces count as
    // failures too, so "-1" or " 1" gives -1, which no run of digits can produce.
    int32_t v = 0;
    for (size_t i = 0; i < count; ++i)
    {
        char16_t c = text[at + i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

PRAVIK_DEFINE_CLASS(ExifValueCodec, {.image = kGameImage, .name = "ExifValueCodec"});

// With stopAtZero the text ends before the first zero byte, so 41 42 00 43 gives "AB"; if there is
// no zero, or stopAtZero is false, all bytes are decoded.
System::String* ExifValueCodec::DecodeText(ExifValueCodecBytes* bytes, bool stopAtZero)
{
    pravik::NotNull(bytes);
    size_t length = bytes->Length();
    if (stopAtZero)
    {
        const void* zero = std::memchr(bytes->Data(), 0, length);
        if (zero != nullptr)
            length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes->Data());
    }
    return System::Text::Encoding::get_UTF8()->GetString(bytes, 0, static_cast<int32_t>(length));
}

// Writes out the numeric value of each byte, not the character it encodes: bytes 2, 3, 0, 0 give
// "2300", and a byte of 12 adds the two digits "12".
System::String* ExifValueCodec::DecodeDigits(ExifValueCodecBytes* bytes)
{
    std::string text;
    for (uint8_t b : *pravik::NotNull(bytes))
        text += std::to_string(b);
    return System::String::New(text);
}

System::DateTime ExifValueCodec::DecodeDateTime(ExifValueCodecBytes* bytes, bool withTime)
{
    // Decoding stops at the zero, so a stored value of 20 bytes with its terminator comes out as
    // the 19 characters expected below.
    System::String* text = DecodeText(bytes);
    std::u16string_view v = text->View();
    size_t expected = withTime ? 19 : 10;
    // The length is compared first, which keeps the indexed reads inside the text.
    bool shaped = v.size() == expected && v[4] == u':' && v[7] == u':' &&
                  (!withTime || (v[10] == u' ' && v[13] == u':' && v[16] == u':'));
    // Text of the wrong shape gets year -1 and so fails the range test below. Without a time the
    // hour, minute and second are 0, midnight.
    int32_t year = shaped ? Digits(v, 0, 4) : -1;
    int32_t month = shaped ? Digits(v, 5, 2) : -1;
    int32_t day = shaped ? Digits(v, 8, 2) : -1;
    int32_t hour = shaped && withTime ? Digits(v, 11, 2) : 0;
    int32_t minute = shaped && withTime ? Digits(v, 14, 2) : 0;
    int32_t second = shaped && withTime ? Digits(v, 17, 2) : 0;
    // The order matters: year and month are proved valid before DaysInMonth is asked about them.
    // "2021:02:29" fails because that month has 28 days, and "0000:00:00 00:00:00" fails on year
    // 0.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > System::DateTime::DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        pravik::ThrowFormat(
            ("String '" + text->ToUtf8() + "' was not recognized as a valid DateTime.").c_str());
    return System::DateTime::New(year, month, day, hour, minute, second);
}

UnsignedFraction ExifValueCodec::DecodeURational(ExifValueCodecBytes* bytes, Endianness order)
{
    // Numerator first, denominator 4 bytes later. New reduces the pair, so 10/600 comes back as
    // 1/60 and the stored form is not kept.
    return UnsignedFraction::New(ReadElement<uint32_t>(bytes, 0, order),
                                 ReadElement<uint32_t>(bytes, 4, order));
}

// The sign is read from both halves, so stored 1 and -3 give the same fraction as -1 and 3.
SignedFraction ExifValueCodec::DecodeSRational(ExifValueCodecBytes* bytes, Endianness order)
{
    return SignedFraction::New(ReadElement<int32_t>(bytes, 0, order), ReadElement<int32_t>(bytes, 4, order));
}

pravik::Array<uint16_t>* ExifValueCodec::DecodeUShorts(ExifValueCodecBytes* bytes, uint32_t count,
                                                       Endianness order)
{
    return DecodeArray<uint16_t>(bytes, count, order);
}

pravik::Array<uint32_t>* ExifValueCodec::DecodeUInts(ExifValueCodecBytes* bytes, uint32_t count,
                                                     Endianness order)
{
    return DecodeArray<uint32_t>(bytes, count, order);
}

pravik::Array<int32_t>* ExifValueCodec::DecodeInts(ExifValueCodecBytes* bytes, uint32_t count,
                                                   Endianness order)
{
    return DecodeArray<int32_t>(bytes, count, order);
}

pravik::Array<UnsignedFraction>* ExifValueCodec::DecodeURationals(ExifValueCodecBytes* bytes, uint32_t count,
                                                                  Endianness order)
{
    // Each fraction takes 8 bytes, so a count of 3, as for degrees, minutes and seconds, needs 24.
    // The test comes before the allocation, as in DecodeArray.
    CheckRange(pravik::NotNull(bytes)->Length(), 0, int64_t{count} * 8);
    auto* values = pravik::Array<UnsignedFraction>::New(count);
    for (uint32_t i = 0; i < count; ++i)
        values->Data()[i].Set(ReadElement<uint32_t>(bytes, 8 * int64_t{i}, order),
                              ReadElement<uint32_t>(bytes, 8 * int64_t{i} + 4, order));
    return values;
}

pravik::Array<SignedFraction>* ExifValueCodec::DecodeSRationals(ExifValueCodecBytes* bytes, uint32_t count,
                                                                Endianness order)
{
    // Same layout and same early test as for the unsigned array; only the elements are read as
    // signed.
    CheckRange(pravik::NotNull(bytes)->Length(), 0, int64_t{count} * 8);
    auto* values = pravik::Array<SignedFraction>::New(count);
    for (uint32_t i = 0; i < count; ++i)
        values->Data()[i].Set(ReadElement<int32_t>(bytes, 8 * int64_t{i}, order),
                              ReadElement<int32_t>(bytes, 8 * int64_t{i} + 4, order));
    return values;
}

EndianConverter::Bytes* ExifValueCodec::EncodeText(System::String* text, bool addZero)
{
    System::String* source = pravik::NotNull(text);
    // The added character encodes to one zero byte, the mark at which DecodeText stops by default.
    if (addZero)
        source = System::String::Concat(source, System::String::FromChar(u'\0'));
    return System::Text::Encoding::get_UTF8()->GetBytes(source);
}

EndianConverter::Bytes* ExifValueCodec::EncodeDateTime(System::DateTime value, bool withTime)
{
    // The longest form is 19 characters plus the terminator, well within the buffer.
    char text[32];
    if (withTime)
        std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", value.get_Year(), value.get_Month(),
                      value.get_Day(), value.get_Hour(), value.get_Minute(), value.get_Second());
    else
        std::snprintf(text, sizeof text, "%04d:%02d:%02d", value.get_Year(), value.get_Month(),
                      value.get_Day());
    // The zero is always added, giving 20 bytes with the time and 11 without. DecodeDateTime reads
    // either form back if given the same withTime.
    return EncodeText(System::String::New(text), true);
}

EndianConverter::Bytes* ExifValueCodec::EncodeURational(UnsignedFraction value, Endianness order)
{
    ExifValueCodecBytes* bytes = ExifValueCodecBytes::New(8u);
    bool swap = Differ(Endianness::Native, order);
    PutU32(bytes->Data(), value.numerator, swap);
    PutU32(bytes->Data() + 4, value.denominator, swap);
    return bytes;
}

// The sign travels in the numerator as two's complement and the denominator is written as a plain
// magnitude. In big-endian order -1/3 becomes FF FF FF FF 00 00 00 03.
EndianConverter::Bytes* ExifValueCodec::EncodeSRational(SignedFraction value, Endianness order)
{
    ExifValueCodecBytes* bytes = ExifValueCodecBytes::New(8u);
    bool swap = Differ(Endianness::Native, order);
    PutU32(bytes->Data(), static_cast<uint32_t>(value.get_Numerator()), swap);
    PutU32(bytes->Data() + 4, value.denominator, swap);
    return bytes;
}

EndianConverter::Bytes* ExifValueCodec::EncodeUShorts(pravik::Array<uint16_t>* values, Endianness order)
{
    return EncodeArray(values, order);
}

EndianConverter::Bytes* ExifValueCodec::EncodeUInts(pravik::Array<uint32_t>* values, Endianness order)
{
    return EncodeArray(values, order);
}

EndianConverter::Bytes* ExifValueCodec::EncodeInts(pravik::Array<int32_t>* values, Endianness order)
{
    return EncodeArray(values, order);
}

// Element i occupies bytes 8i to 8i + 7, so the second fraction starts at byte 8. Fractions are
// written as held, with no further reduction.
EndianConverter::Bytes* ExifValueCodec::EncodeURationals(pravik::Array<UnsignedFraction>* values,
                                                         Endianness order)
{
    uint32_t count = pravik::NotNull(values)->Length();
    ExifValueCodecBytes* bytes = ExifValueCodecBytes::New(count * 8);
    bool swap = Differ(Endianness::Native, order);
    for (uint32_t i = 0; i < count; ++i)
    {
        PutU32(bytes->Data() + 8 * i, values->Data()[i].numerator, swap);
        PutU32(bytes->Data() + 8 * i + 4, values->Data()[i].denominator, swap);
    }
    return bytes;
}

EndianConverter::Bytes* ExifValueCodec::EncodeSRationals(pravik::Array<SignedFraction>* values,
                                                         Endianness order)
{
    uint32_t count = pravik::NotNull(values)->Length();
    ExifValueCodecBytes* bytes = ExifValueCodecBytes::New(count * 8);
    bool swap = Differ(Endianness::Native, order);
    for (uint32_t i = 0; i < count; ++i)
    {
        // get_Numerator joins the sign flag and the magnitude into one signed number, as the
        // stored form has no separate sign.
        PutU32(bytes->Data() + 8 * i, static_cast<uint32_t>(values->Data()[i].get_Numerator()), swap);
        PutU32(bytes->Data() + 8 * i + 4, values->Data()[i].denominator, swap);
    }
    return bytes;
}

} // namespace game
