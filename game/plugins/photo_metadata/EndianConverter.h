#pragma once
// Byte-order conversion for the photo-metadata library: TIFF data comes in
// either order, JPEG lengths are big-endian. Every read checks its range
// against the array first (start + size past the end is the array copy's
// argument error), so nothing is read past a buffer.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"

namespace game
{

enum class Endianness : int32_t
{
    Native = 0,
    Little = 1,
    Big = 2
};
PRAVIK_ENUM(Endianness);

class EndianConverter : public pravik::Object
{
    PRAVIK_OBJECT(EndianConverter, pravik::Object)
public:
    using Bytes = pravik::Array<uint8_t>;

    void Ctor(Endianness from, Endianness to)
    {
        source = from;
        target = to;
    }

    static Endianness NativeOrder();
    static Endianness Resolve(Endianness order);
    // Whether values must be reversed between the two orders.
    static bool Differ(Endianness from, Endianness to) { return Resolve(from) != Resolve(to); }

    static Bytes* Reorder(Bytes* bytes, int32_t start, int32_t length, Endianness from, Endianness to);
    static Bytes* ReorderAll(Bytes* bytes, Endianness from, Endianness to);

    static char16_t ToChar16(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static uint16_t ToUInt16(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static int16_t ToInt16(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static uint32_t ToUInt32(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static int32_t ToInt32(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static float ToFloat32(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static uint64_t ToUInt64(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static int64_t ToInt64(Bytes* bytes, int64_t start, Endianness from, Endianness to);
    static double ToFloat64(Bytes* bytes, int64_t start, Endianness from, Endianness to);

    // The 16-bit character form serves every unsigned 16-bit value.
    static Bytes* GetBytes(char16_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(uint32_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(uint64_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(int16_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(int32_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(int64_t value, Endianness from, Endianness to);
    static Bytes* GetBytes(float value, Endianness from, Endianness to);
    static Bytes* GetBytes(double value, Endianness from, Endianness to);

    static EndianConverter* LittleSource();
    static EndianConverter* BigSource();
    static EndianConverter* NativeSource();

    uint16_t ToUInt16(Bytes* bytes, int64_t start) { return ToUInt16(bytes, start, source, target); }
    int16_t ToInt16(Bytes* bytes, int64_t start) { return ToInt16(bytes, start, source, target); }
    uint32_t ToUInt32(Bytes* bytes, int64_t start) { return ToUInt32(bytes, start, source, target); }
    int32_t ToInt32(Bytes* bytes, int64_t start) { return ToInt32(bytes, start, source, target); }
    float ToFloat32(Bytes* bytes, int64_t start) { return ToFloat32(bytes, start, source, target); }
    uint64_t ToUInt64(Bytes* bytes, int64_t start) { return ToUInt64(bytes, start, source, target); }
    int64_t ToInt64(Bytes* bytes, int64_t start) { return ToInt64(bytes, start, source, target); }
    double ToFloat64(Bytes* bytes, int64_t start) { return ToFloat64(bytes, start, source, target); }
    template <typename T> Bytes* GetBytes(T value) { return GetBytes(value, source, target); }

    // Raises the array copy's errors unless [start, start + size) lies in
    // an array of `length` bytes.
    static void CheckRange(int64_t length, int64_t start, int64_t size);

    Endianness source;
    Endianness target;
};

} // namespace game
