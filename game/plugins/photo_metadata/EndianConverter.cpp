/*
 * Reads numbers from byte arrays and writes them back in a chosen byte order. The typed To and
 * GetBytes methods are thin fronts for two templates, Read and Write, which copy the raw bytes and
 * reverse the copy when the source and target orders differ. Native is resolved to the host's
 * order before that comparison, so it may stand on either side. The caller's array is never
 * changed; a result is a value or a new array.
 */
#include "game/plugins/photo_metadata/EndianConverter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
const pravik::EnumValue kEndiannessNames[] = {{"Native", 0}, {"Little", 1}, {"Big", 2}};
pravik::FieldInfo kConverterFields[] = {
    PRAVIK_FIELD(EndianConverter, source, pravik::kFieldPublic),
    PRAVIK_FIELD(EndianConverter, target, pravik::kFieldPublic),
};

// The range check must come first, since memcpy checks nothing. Bytes are reversed while still
// raw, so a float or double is never formed from bytes in the wrong order. Example: 12 34 read as
// Big into a uint16_t on a little-endian host becomes 34 12 and yields 0x1234.
template <typename T> T Read(EndianConverter::Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    EndianConverter::CheckRange(pravik::NotNull(bytes)->Length(), start, sizeof(T));
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, bytes->Data() + start, sizeof(T));
    if (EndianConverter::Differ(from, to))
        std::reverse(raw, raw + sizeof(T));
    // Copied rather than reached through a pointer cast, because a byte buffer need not be aligned
    // for T.
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

// The array is as long as T, so the overload chosen by the argument's type sets the byte count: a
// uint32_t gives 4 bytes, a double 8.
template <typename T> EndianConverter::Bytes* Write(T value, Endianness from, Endianness to)
{
    auto* bytes = EndianConverter::Bytes::New(sizeof(T));
    std::memcpy(bytes->Data(), &value, sizeof(T));
    if (EndianConverter::Differ(from, to))
        std::reverse(bytes->begin(), bytes->end());
    return bytes;
}
} // namespace

PRAVIK_DEFINE_ENUM(Endianness, {.image = kGameImage,
                                .name = "Endianness",
                                .enumBase = &pravik::ClassOf<int32_t>,
                                .enumValues = kEndiannessNames});
PRAVIK_DEFINE_CLASS(EndianConverter,
                    {.image = kGameImage, .name = "EndianConverter", .fields = kConverterFields});

Endianness EndianConverter::NativeOrder()
{
    return std::endian::native == std::endian::little ? Endianness::Little : Endianness::Big;
}

// Without this step Native against Little would count as different on a little-endian host, and
// Differ would ask for a swap that corrupts the value.
Endianness EndianConverter::Resolve(Endianness order)
{
    return order == Endianness::Native ? NativeOrder() : order;
}

void EndianConverter::CheckRange(int64_t length, int64_t start, int64_t size)
{
    if (start < 0)
        pravik::ThrowArgumentOutOfRange("srcIndex", "Non-negative number required.");
    if (size < 0)
        pravik::ThrowArgumentOutOfRange("length", "Non-negative number required.");
    // The subtraction avoids the overflow that start + size could run into. With length 10 and
    // start 8, size 2 passes and size 4 fails; start 10 with size 0 passes too.
    if (start > length || size > length - start)
        pravik::ThrowArgument("Source array was not long enough. Check srcIndex and length, and the array's "
                              "lower bounds.");
}

// The range is reversed as one value, not element by element: 01 02 03 04 becomes 04 03 02 01, so
// a list of shorts would change its order too. CheckRange refuses a negative length before the
// cast to unsigned.
EndianConverter::Bytes* EndianConverter::Reorder(Bytes* bytes, int32_t start, int32_t length, Endianness from,
                                                 Endianness to)
{
    CheckRange(pravik::NotNull(bytes)->Length(), start, length);
    Bytes* copy = Bytes::New(static_cast<uint32_t>(length));
    std::memcpy(copy->Data(), bytes->Data() + start, static_cast<size_t>(length));
    if (Differ(from, to))
        std::reverse(copy->begin(), copy->end());
    return copy;
}

EndianConverter::Bytes* EndianConverter::ReorderAll(Bytes* bytes, Endianness from, Endianness to)
{
    return Reorder(bytes, 0, pravik::NotNull(bytes)->get_Length(), from, to);
}

char16_t EndianConverter::ToChar16(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<char16_t>(bytes, start, from, to);
}
uint16_t EndianConverter::ToUInt16(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<uint16_t>(bytes, start, from, to);
}
int16_t EndianConverter::ToInt16(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<int16_t>(bytes, start, from, to);
}
uint32_t EndianConverter::ToUInt32(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<uint32_t>(bytes, start, from, to);
}
int32_t EndianConverter::ToInt32(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<int32_t>(bytes, start, from, to);
}
float EndianConverter::ToFloat32(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<float>(bytes, start, from, to);
}
uint64_t EndianConverter::ToUInt64(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<uint64_t>(bytes, start, from, to);
}
int64_t EndianConverter::ToInt64(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<int64_t>(bytes, start, from, to);
}
double EndianConverter::ToFloat64(Bytes* bytes, int64_t start, Endianness from, Endianness to)
{
    return Read<double>(bytes, start, from, to);
}

EndianConverter::Bytes* EndianConverter::GetBytes(char16_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(uint32_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(uint64_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(int16_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(int32_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(int64_t value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(float value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}
EndianConverter::Bytes* EndianConverter::GetBytes(double value, Endianness from, Endianness to)
{
    return Write(value, from, to);
}

// The instance GetBytes uses the same pair of orders. As a reversal works the same both ways, this
// converter also turns a native value into little-endian bytes.
EndianConverter* EndianConverter::LittleSource()
{
    return pravik::New<EndianConverter>(Endianness::Little, Endianness::Native);
}
EndianConverter* EndianConverter::BigSource()
{
    return pravik::New<EndianConverter>(Endianness::Big, Endianness::Native);
}
// Both orders resolve alike, so this converter never swaps.
EndianConverter* EndianConverter::NativeSource()
{
    return pravik::New<EndianConverter>(Endianness::Native, Endianness::Native);
}

} // namespace game
