/*
 * Holds a colour as four floats and offers interpolation, scaling, named constants and conversion
 * to and from Vector4. The hash and == both go through that conversion, so they follow Vector4's
 * rules, while Equals compares the channels itself. Channels outside 0..1 pass through; Lerp
 * clamps only its t.
 */
#pragma once
// TavroEngine.Color: four float channels r, g, b, a (nominally 0..1, never
// clamped on storage), the same 16 bytes natively.
#include <cstdint>

#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

struct Color
{
    float r, g, b, a;

    // A plain Color c; leaves the channels unset, while Color c{} zeroes them, the same value as
    // get_clear.
    Color() = default;
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue), a(1.0f) {}

    System::String* ToString() const;
    int32_t GetHashCode() const { return op_Implicit(*this).GetHashCode(); }
    bool Equals(pravik::Object* other) const;
    // t clamped to 0..1; alpha interpolates too.
    static Color Lerp(Color from, Color to, float t)
    {
        // Without the clamp a t of 1.5 would go past the end colour. At t 0.5, channels 0.2 and
        // 0.6 give 0.4.
        t = Mathf::Clamp01(t);
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
    }
    static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // (1, 235/255, 4/255, 1).
    static Color get_yellow() { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

    // Scales alpha with the rest and clamps nothing: white times 0.5 has 0.5 in all four channels,
    // so it is half transparent too, and white times 2 holds 2.
    static Color op_Multiply(Color c, float d) { return Color(c.r * d, c.g * d, c.b * d, c.a * d); }
    // As Vector4s under their ==.
    static bool op_Equality(Color lhs, Color rhs)
    {
        return Vector4::op_Equality(op_Implicit(lhs), op_Implicit(rhs));
    }
    static bool op_Inequality(Color lhs, Color rhs) { return !op_Equality(lhs, rhs); }
    // r, g, b, a map to x, y, z, w, and the reverse conversion below uses the same order, so a
    // round trip gives back the same channels.
    static Vector4 op_Implicit(Color c) { return Vector4(c.r, c.g, c.b, c.a); }
    static Color op_Implicit(Vector4 v) { return Color(v.x, v.y, v.z, v.w); }
};
PRAVIK_VALUE_TYPE(Color);

inline Color operator*(Color c, float d)
{
    return Color::op_Multiply(c, d);
}
inline bool operator==(Color lhs, Color rhs)
{
    return Color::op_Equality(lhs, rhs);
}
inline bool operator!=(Color lhs, Color rhs)
{
    return Color::op_Inequality(lhs, rhs);
}

} // namespace TavroEngine
