/*
 * Gives managed and native code one Vector2 with the same arithmetic: the static op_ functions do
 * the work and the free operators forward to them. Conversions to and from Vector3 are implicit,
 * natively through a constructor and a conversion operator, and for managed code through
 * op_Implicit. Arithmetic returns new values, while Set, set_Item and Normalize change the object
 * in place.
 */
#pragma once
// TavroEngine.Vector2: two packed floats, the same 8 bytes natively.
#include <cmath>
#include <cstdint>

#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

struct Vector2
{
    float x, y;

    // `Vector2{}` is zero, but a plain local `Vector2 v;` holds indeterminate floats until
    // assigned.
    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}
    // The implicit conversions of managed code: z dropped, z = 0.
    constexpr Vector2(Vector3 v) : x(v.x), y(v.y) {}
    constexpr operator Vector3() const { return Vector3(x, y, 0.0f); }

    // IndexOutOfRangeException outside 0..1.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    // In place; a length of 1e-05 or less (or NaN) gives zero.
    void Normalize()
    {
        // The length is taken once, before x changes, since y must be divided by the same m: (3,
        // 4) has m = 5 and becomes (0.6, 0.8).
        float m = get_magnitude();
        if (m > kNormalizeThreshold)
        {
            x = x / m;
            y = y / m;
        }
        else
        {
            x = 0.0f;
            y = 0.0f;
        }
    }
    Vector2 get_normalized() const
    {
        Vector2 copy = *this;
        copy.Normalize();
        return copy;
    }
    System::String* ToString() const;
    System::String* ToString(System::String* format) const;
    // Shifting y makes the order of the components count. For (1, 1): 0x3F800000 ^ 0xFE000000 =
    // 0xC1800000.
    int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2); }
    bool Equals(pravik::Object* other) const;
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    float get_magnitude() const { return std::sqrt(x * x + y * y); }
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).get_magnitude(); }
    static float SqrMagnitude(Vector2 v) { return v.x * v.x + v.y * v.y; }
    static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    static Vector2 op_Addition(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
    static Vector2 op_UnaryNegation(Vector2 a) { return Vector2(-a.x, -a.y); }
    static Vector2 op_Multiply(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
    // A zero d gives infinities or NaN.
    static Vector2 op_Division(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
    static bool op_Equality(Vector2 a, Vector2 b)
    {
        // Against zero, (0.000005, 0) gives 2.5e-11 and is equal; (0.00002, 0) gives 4e-10 and is
        // not.
        return SqrMagnitude(op_Subtraction(a, b)) < kEqualityTolerance;
    }
    static bool op_Inequality(Vector2 a, Vector2 b)
    {
        // Not the same as negating op_Equality: a NaN distance fails both comparisons, so == and
        // != are then both false.
        return SqrMagnitude(op_Subtraction(a, b)) >= kEqualityTolerance;
    }
    static Vector2 op_Implicit(Vector3 v) { return Vector2(v.x, v.y); }
    static Vector3 op_Implicit(Vector2 v) { return Vector3(v.x, v.y, 0.0f); }
};
PRAVIK_VALUE_TYPE(Vector2);

inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2::op_Addition(a, b);
}
inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2::op_Subtraction(a, b);
}
inline Vector2 operator-(Vector2 a)
{
    return Vector2::op_UnaryNegation(a);
}
// Only vector * float exists for Vector2. With the operators here, float * Vector2 picks the
// Vector3 overload through the implicit conversion and yields a Vector3.
inline Vector2 operator*(Vector2 a, float d)
{
    return Vector2::op_Multiply(a, d);
}
inline Vector2 operator/(Vector2 a, float d)
{
    return Vector2::op_Division(a, d);
}
inline bool operator==(Vector2 a, Vector2 b)
{
    return Vector2::op_Equality(a, b);
}
inline bool operator!=(Vector2 a, Vector2 b)
{
    return Vector2::op_Inequality(a, b);
}

} // namespace TavroEngine
