#pragma once
// TavroEngine.Color32: four byte channels r, g, b, a; as one little-endian
// word r | g << 8 | b << 16 | a << 24.
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
#if defined(__SSE__)
        // The same byte without a branch (a fade packs one every frame):
        // max(v, 0) answers 0 for NaN and for -0, as the clamp's NaN then
        // fails the sign test; min(., 1) keeps the rest, then the same
        // product and truncation.
        const __m128 low = _mm_max_ss(_mm_set_ss(v), _mm_setzero_ps());
        const __m128 clamped = _mm_min_ss(low, _mm_set_ss(1.0f));
        return static_cast<uint8_t>(_mm_cvttss_si32(_mm_mul_ss(clamped, _mm_set_ss(255.0f))));
#else
        float scaled = Mathf::Clamp01(v) * 255.0f;
        return scaled >= 0.0f ? static_cast<uint8_t>(scaled) : 0;
#endif
    }
};
PRAVIK_VALUE_TYPE(Color32);

} // namespace TavroEngine
