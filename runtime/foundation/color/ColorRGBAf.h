/*
 * Holds a colour as four floats and streams them by name through whatever transfer object is
 * passed in. When that transfer exposes a type-tree node, the same pass also marks the colour's
 * node.
 */
#pragma once

#include <cstdint>

// A colour of four 32-bit float channels.
struct ColorRGBAf
{
    float r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const ColorRGBAf&) const = default;

    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    // A colour field's own type-tree node carries this meta flag, as Vector2f's does.
    static constexpr uint32_t kTypeTreeMetaFlag = 0x200000;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
        // The requires test drops this for transfers without such a node, so they still compile.
        // OR-ing keeps flag bits that are already set.
        if constexpr (requires { transfer.GetCurrent().GetNode().m_MetaFlag; })
            transfer.GetCurrent().GetNode().m_MetaFlag |= kTypeTreeMetaFlag;
    }
};
static_assert(sizeof(ColorRGBAf) == 16, "four packed floats");
