/*
 * Supplies a two-float value type with componentwise arithmetic, length functions and
 * serialization. The free functions return new values, while the compound operators change their
 * left side and return it. Nothing checks for zero divisors or clamps factors, so float rules
 * decide those results.
 */
#pragma once

#include <cmath>
#include <cstdint>

// A 2-D vector of floats; 8 bytes, serialized as "Vector2f" {x, y}.
struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Indexes from x and relies on y following it directly; i must be 0 or 1.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact, part by part; CompareApproximately is the form that tolerates rounding.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr uint64_t kMinimumStreamSize = 8;
    static constexpr bool kHasNoReferences = true;

    // Flow-mapping style: a Vector2f field's own type-tree node carries this
    // meta flag (its children do not).
    static constexpr uint32_t kTypeTreeMetaFlag = 0x200000;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        // Transfer types that do not offer this node access compile the branch out. For the others
        // the flag is ORed in, which keeps the bits already set.
        if constexpr (requires { transfer.GetCurrent().GetNode().m_MetaFlag; })
            transfer.GetCurrent().GetNode().m_MetaFlag |= kTypeTreeMetaFlag;
    }

    // Only declared here because the struct is still incomplete; the constexpr definitions follow
    // it.
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};
static_assert(sizeof(Vector2f) == 8, "Vector2f is two packed floats");

inline constexpr Vector2f Vector2f::zero = Vector2f(0.0f, 0.0f);
inline constexpr Vector2f Vector2f::one = Vector2f(1.0f, 1.0f);
inline constexpr Vector2f Vector2f::xAxis = Vector2f(1.0f, 0.0f);
inline constexpr Vector2f Vector2f::yAxis = Vector2f(0.0f, 1.0f);

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator*(float s, const Vector2f& v)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator/(const Vector2f& v, float s)
{
    return Vector2f(v.x / s, v.y / s);
}

inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
inline Vector2f Abs(const Vector2f& v)
{
    return Vector2f(std::fabs(v.x), std::fabs(v.y));
}
inline Vector2f Min(const Vector2f& a, const Vector2f& b)
{
    // When either part is NaN the comparison is false and b's part is taken; Max does the same.
    return Vector2f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
}
inline Vector2f Max(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t)
{
    // t is not clamped: from (0, 0) to (10, 20), t = 1.5 gives (15, 30).
    return to * t + from * (1.0f - t);
}
inline Vector2f Normalize(const Vector2f& v)
{
    // (3, 4) has length 5 and gives (0.6, 0.8). The vector must not be zero: 0 / 0 makes both
    // parts NaN.
    return v / Magnitude(v);
}
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = 0.00001f)
{
    // Compares squared distance with squared epsilon, which saves the square root. The difference
    // vector's length counts, not each part by itself: with epsilon 1, a difference of (0.8, 0.8)
    // fails, since 1.28 is above 1.
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
