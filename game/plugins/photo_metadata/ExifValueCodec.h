#pragma once
// The byte codecs between TIFF value bytes and typed values. Decoders take
// the value bytes in the file's byte order; encoders give bytes in the order
// asked for. Every element read is range-checked.
#include <cstdint>

#include "game/plugins/photo_metadata/EndianConverter.h"
#include "game/plugins/photo_metadata/Fractions.h"
#include "platform/pravik/DateTime.h"

namespace game
{

class ExifValueCodec final : public EndianConverter
{
    PRAVIK_OBJECT(ExifValueCodec, EndianConverter)
public:
    static System::String* DecodeText(Bytes* bytes, bool stopAtZero = true);
    static System::String* DecodeDigits(Bytes* bytes);
    // "yyyy:MM:dd HH:mm:ss", or "yyyy:MM:dd" without the time, exactly;
    // FormatException for any other text.
    static System::DateTime DecodeDateTime(Bytes* bytes, bool withTime);
    static UnsignedFraction DecodeURational(Bytes* bytes, Endianness order);
    static SignedFraction DecodeSRational(Bytes* bytes, Endianness order);
    static pravik::Array<uint16_t>* DecodeUShorts(Bytes* bytes, uint32_t count, Endianness order);
    static pravik::Array<uint32_t>* DecodeUInts(Bytes* bytes, uint32_t count, Endianness order);
    static pravik::Array<int32_t>* DecodeInts(Bytes* bytes, uint32_t count, Endianness order);
    static pravik::Array<UnsignedFraction>* DecodeURationals(Bytes* bytes, uint32_t count, Endianness order);
    static pravik::Array<SignedFraction>* DecodeSRationals(Bytes* bytes, uint32_t count, Endianness order);

    static Bytes* EncodeText(System::String* text, bool addZero = false);
    static Bytes* EncodeDateTime(System::DateTime value, bool withTime);
    static Bytes* EncodeURational(UnsignedFraction value, Endianness order);
    static Bytes* EncodeSRational(SignedFraction value, Endianness order);
    static Bytes* EncodeUShorts(pravik::Array<uint16_t>* values, Endianness order);
    static Bytes* EncodeUInts(pravik::Array<uint32_t>* values, Endianness order);
    static Bytes* EncodeInts(pravik::Array<int32_t>* values, Endianness order);
    static Bytes* EncodeURationals(pravik::Array<UnsignedFraction>* values, Endianness order);
    static Bytes* EncodeSRationals(pravik::Array<SignedFraction>* values, Endianness order);
};

} // namespace game
