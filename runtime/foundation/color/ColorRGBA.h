#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"

// A colour of four bytes r, g, b, a in this memory order. Stored as one
// "unsigned int" "rgba" read as a little-endian word: r in the low byte, a in
// the high byte (opaque white 0xFFFFFFFF, opaque red 0xFF0000FF).
struct ColorRGBA
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    explicit ColorRGBA(const ColorRGBAf& color);
    bool operator==(const ColorRGBA&) const = default;

    static constexpr ColorRGBA FromUInt32(uint32_t value)
    {
        return ColorRGBA(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24));
    }
    constexpr uint32_t ToUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    ColorRGBAf ToFloat() const;

    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr uint64_t kMinimumStreamSize = 4;
    static constexpr bool kHasNoReferences = true;

    // The word's four bytes are r, g, b, a in either byte order: a reader of
    // the other byte order puts back what it reversed.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = ToUInt32();
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::IsReading())
        {
            bool reversed;
            if constexpr (requires { TransferFunction::kSwapsScalars; })
                reversed = TransferFunction::kSwapsScalars;
            else
                reversed = transfer.ConvertEndianess() && transfer.DidReadLastField();
            if (reversed)
                rgba = __builtin_bswap32(rgba);
        }
        *this = FromUInt32(rgba);
    }
};
static_assert(sizeof(ColorRGBA) == 4, "four packed bytes");

// One channel as the pixel and vertex code converts it: 0 below 0, 255 above 1,
// else c * 255 + 0.5 truncated.
uint8_t ColorChannelToByte(float channel);
