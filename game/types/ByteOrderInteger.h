/*
 * Stores an integer as raw bytes plus an order flag and turns them back into a number. The wrapper
 * macro generates one class per integer type; each passes its work to ByteOrderRules, where
 * BytesOf fills the array at construction and Read undoes it. The bytes and the flag belong
 * together: changing one without the other changes the number read.
 */
#pragma once
// Byte-order integer wrappers: an integer's bytes as the machine that made
// the wrapper laid them out, and whether that machine was little-endian. A
// machine of the other order reads them reversed, so the number survives.
// General-purpose types of the game's image; the running game does not
// depend on them.
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"

namespace game
{

// The shared rules; T is the wrapped integer type.
template <typename T> struct ByteOrderRules
{
    // Copies the value as it lies in memory, with no reordering. On a little-endian machine the
    // 16-bit 0x0102 becomes 02 01, on a big-endian one 01 02.
    static pravik::Array<uint8_t>* BytesOf(T value)
    {
        auto* bytes = pravik::Array<uint8_t>::New(sizeof(T));
        std::memcpy(bytes->Data(), &value, sizeof(T));
        return bytes;
    }
    static T Read(pravik::Array<uint8_t>* bytes, bool madeLittleEndian)
    {
        // The swaps work on a local copy, so the wrapper's array stays as it was and can be read
        // again. The array must hold at least sizeof(T) bytes, as its length isn't checked here.
        uint8_t copy[sizeof(T)] = {};
        std::memcpy(copy, pravik::NotNull(bytes)->Data(), sizeof(T));
        // Equal orders need no change. Otherwise the ends are swapped inwards: for four bytes, 04
        // 03 02 01 swaps 0 with 3 and 1 with 2, giving 01 02 03 04, which a big-endian machine
        // reads as 0x01020304.
        if (madeLittleEndian != (std::endian::native == std::endian::little))
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(copy[i], copy[sizeof(T) - 1 - i]);
        // memcpy rather than a pointer cast, since a byte buffer need not be aligned for T.
        T value;
        std::memcpy(&value, copy, sizeof(T));
        return value;
    }
};

// The empty Ctor goes through the other one with zero, so a default wrapper also has its byte
// array and ToValue gives 0. The flag is taken in the same call as the bytes, which keeps the pair
// consistent.
#define TAVRO_BYTE_ORDER_WRAPPER(Name, Type)                                                                 \
    class Name final : public pravik::Object                                                                 \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, pravik::Object)                                                                  \
    public:                                                                                                  \
        void Ctor() { Ctor(Type(0)); }                                                                       \
        void Ctor(Type value)                                                                                \
        {                                                                                                    \
            bytes = ByteOrderRules<Type>::BytesOf(value);                                                    \
            isLittleEndian = std::endian::native == std::endian::little;                                     \
        }                                                                                                    \
        static Type ToValue(Name* wrapper)                                                                   \
        {                                                                                                    \
            return ByteOrderRules<Type>::Read(pravik::NotNull(wrapper)->bytes, wrapper->isLittleEndian);     \
        }                                                                                                    \
        static Name* FromValue(Type value) { return pravik::New<Name>(value); }                              \
                                                                                                             \
        pravik::Array<uint8_t>* bytes;                                                                       \
        bool isLittleEndian;                                                                                 \
    };

TAVRO_BYTE_ORDER_WRAPPER(ByteOrderInt16, int16_t)
TAVRO_BYTE_ORDER_WRAPPER(ByteOrderInt64, int64_t)
TAVRO_BYTE_ORDER_WRAPPER(ByteOrderUInt16, uint16_t)
TAVRO_BYTE_ORDER_WRAPPER(ByteOrderUInt32, uint32_t)
TAVRO_BYTE_ORDER_WRAPPER(ByteOrderUInt64, uint64_t)

#undef TAVRO_BYTE_ORDER_WRAPPER

} // namespace game
