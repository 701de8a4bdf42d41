/*
 * Converts colours between float and byte channels, clamping and rounding towards bytes.
 */
#include "runtime/foundation/color/ColorRGBA.h"

uint8_t ColorChannelToByte(float channel)
{
    if (channel < 0.0f)
        return 0;
    if (channel > 1.0f)
        return 255;
    // The added half makes truncation round to nearest: 0.5 gives 127.5, then 128.
    return uint8_t(int(channel * 255.0f + 0.5f));
}

ColorRGBA::ColorRGBA(const ColorRGBAf& color)
    : r(ColorChannelToByte(color.r)), g(ColorChannelToByte(color.g)), b(ColorChannelToByte(color.b)),
      a(ColorChannelToByte(color.a))
{
}

ColorRGBAf ColorRGBA::ToFloat() const
{
    return ColorRGBAf(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}
