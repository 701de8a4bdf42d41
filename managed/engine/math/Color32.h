#pragma once
// TavroEngine.Color32: four byte channels r, g, b, a; as one little-endian
// word r | g << 8 | b << 16 | a << 24.
#include <cstdint>

#include "managed/engine/math/Color.h"

namespace TavroEngine
{

struct Color32
{
    uint8_t r, g, b, a;

    Color32() = default;
    constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    System::String* ToString() const;
    // Each channel trunc(Clamp01(v) * 255): only exactly 1 gives 255; NaN gives 0.
    static Color32 op_Implicit(Color c)
    {
        return Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }
    static Color op_Implicit(Color32 c)
    {
        return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }

private:
    static uint8_t ToByte(float v)
    {
        float scaled = Mathf::Clamp01(v) * 255.0f;
        return scaled >= 0.0f ? static_cast<uint8_t>(scaled) : 0;
    }
};
PRAVIK_VALUE_TYPE(Color32);

} // namespace TavroEngine
