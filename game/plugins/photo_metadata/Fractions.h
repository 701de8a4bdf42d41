#pragma once
// EXIF's RATIONAL and SRATIONAL values as exact fractions, always kept
// reduced by their greatest common divisor (a zero denominator stops the
// reduction). Floating-point values convert at eight decimal digits, or at
// the most digits that still fit the 32-bit numerator. Comparisons use 64-bit
// cross products so that no operand order wraps.
#include <concepts>
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/String.h"

namespace game
{

class FractionMath final : public pravik::Object
{
    PRAVIK_OBJECT(FractionMath, pravik::Object)
public:
    static uint32_t GCD(uint32_t a, uint32_t b)
    {
        while (b != 0)
        {
            uint32_t r = a % b;
            a = b;
            b = r;
        }
        return a;
    }
    static constexpr uint32_t kScale = 100000000u;
};

struct UnsignedFraction
{
    uint32_t numerator;
    uint32_t denominator;

    static UnsignedFraction New(uint32_t num, uint32_t den);
    static UnsignedFraction New(uint32_t num) { return New(num, 1); }
    static UnsignedFraction FromDouble(double value);
    static UnsignedFraction FromFloat(float value) { return FromDouble(static_cast<double>(value)); }
    static UnsignedFraction New(System::String* text) { return Parse(text); }
    static UnsignedFraction NaN() { return New(0, 0); }
    static UnsignedFraction Infinity() { return New(1, 0); }

    uint32_t get_Numerator() const { return numerator; }
    uint32_t get_Denominator() const { return denominator; }
    void set_Numerator(uint32_t value) { Set(value, denominator); }
    void set_Denominator(uint32_t value) { Set(numerator, value); }
    // Like the constructor, but reduces even over a zero denominator.
    void Set(uint32_t num, uint32_t den);

    static bool IsNaN(UnsignedFraction f) { return f.numerator == 0 && f.denominator == 0; }
    static bool IsInfinity(UnsignedFraction f) { return f.denominator == 0; }
    static UnsignedFraction Inverse(UnsignedFraction f) { return New(f.denominator, f.numerator); }

    // "a/b", "n" or a decimal number; FormatException for anything else.
    static UnsignedFraction Parse(System::String* text);
    static bool TryParse(System::String* text, UnsignedFraction* result);

    System::String* ToString() const;
    System::String* ToString(System::String* format) const;
    bool Equals(pravik::Object* other) const;
    bool Equals(UnsignedFraction other) const
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
    int32_t GetHashCode() const { return static_cast<int32_t>(numerator ^ denominator); }
    // An object that is no fraction raises ArgumentException.
    int32_t CompareTo(pravik::Object* other) const;
    int32_t CompareTo(UnsignedFraction other) const;

    float ToFloat() const { return static_cast<float>(numerator) / static_cast<float>(denominator); }
    double ToDouble() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    uint32_t ToUInt32() const { return denominator == 0 ? 0 : numerator / denominator; }
};
PRAVIK_VALUE_TYPE(UnsignedFraction);

struct SignedFraction
{
    bool isNegative;
    uint32_t numerator;   // magnitude
    uint32_t denominator; // magnitude

    static SignedFraction New(int32_t num, int32_t den);
    static SignedFraction New(int32_t num) { return New(num, 1); }
    static SignedFraction FromDouble(double value);
    static SignedFraction FromFloat(float value) { return FromDouble(static_cast<double>(value)); }
    static SignedFraction New(System::String* text) { return Parse(text); }
    static SignedFraction NaN() { return New(0, 0); }
    static SignedFraction NegativeInfinity() { return New(-1, 0); }
    static SignedFraction PositiveInfinity() { return New(1, 0); }

    // The signed numerator.
    int32_t get_Numerator() const;
    int32_t get_Denominator() const { return static_cast<int32_t>(denominator); }
    bool get_IsNegative() const { return isNegative; }
    void set_IsNegative(bool value) { isNegative = value; }
    // Takes the new value's sign and magnitude, then reduces.
    void set_Numerator(int32_t value);
    // Drops the new value's sign, then reduces.
    void set_Denominator(int32_t value);
    void Set(int32_t num, int32_t den);

    static bool IsNaN(SignedFraction f) { return f.denominator == 0 && f.get_Numerator() == 0; }
    static bool IsNegativeInfinity(SignedFraction f) { return f.denominator == 0 && f.get_Numerator() < 0; }
    static bool IsPositiveInfinity(SignedFraction f) { return f.denominator == 0 && f.get_Numerator() > 0; }
    static bool IsInfinity(SignedFraction f) { return f.denominator == 0; }
    static SignedFraction Inverse(SignedFraction f) { return New(f.get_Denominator(), f.get_Numerator()); }

    static SignedFraction Parse(System::String* text);
    static bool TryParse(System::String* text, SignedFraction* result);

    System::String* ToString() const;
    System::String* ToString(System::String* format) const;
    bool Equals(pravik::Object* other) const;
    bool Equals(SignedFraction other) const
    {
        return isNegative == other.isNegative && numerator == other.numerator &&
               denominator == other.denominator;
    }
    int32_t GetHashCode() const { return get_Numerator() ^ static_cast<int32_t>(denominator); }
    int32_t CompareTo(pravik::Object* other) const;
    int32_t CompareTo(SignedFraction other) const;

    float ToFloat() const { return static_cast<float>(get_Numerator()) / static_cast<float>(denominator); }
    double ToDouble() const
    {
        return static_cast<double>(get_Numerator()) / static_cast<double>(denominator);
    }
    int32_t ToInt32() const;
};
PRAVIK_VALUE_TYPE(SignedFraction);

// Arithmetic: unsigned forms wrap at 32 bits, signed forms at 32-bit two's
// complement; every result passes through the reducing constructor.
UnsignedFraction operator*(UnsignedFraction a, UnsignedFraction b);
UnsignedFraction operator*(UnsignedFraction a, uint32_t n);
UnsignedFraction operator*(uint32_t n, UnsignedFraction a);
UnsignedFraction operator/(UnsignedFraction a, UnsignedFraction b);
UnsignedFraction operator/(UnsignedFraction a, uint32_t n);
UnsignedFraction operator+(UnsignedFraction a, UnsignedFraction b);
UnsignedFraction operator+(UnsignedFraction a, uint32_t n);
UnsignedFraction operator+(uint32_t n, UnsignedFraction a);
UnsignedFraction operator-(UnsignedFraction a, UnsignedFraction b);
UnsignedFraction operator-(UnsignedFraction a, uint32_t n);
UnsignedFraction operator-(uint32_t n, UnsignedFraction a);
bool operator==(UnsignedFraction a, UnsignedFraction b);
bool operator<(UnsignedFraction a, UnsignedFraction b);
bool operator>(UnsignedFraction a, UnsignedFraction b);

SignedFraction operator*(SignedFraction a, SignedFraction b);
SignedFraction operator*(SignedFraction a, int32_t n);
SignedFraction operator*(int32_t n, SignedFraction a);
SignedFraction operator/(SignedFraction a, SignedFraction b);
SignedFraction operator/(SignedFraction a, int32_t n);
SignedFraction operator+(SignedFraction a, SignedFraction b);
SignedFraction operator+(SignedFraction a, int32_t n);
SignedFraction operator+(int32_t n, SignedFraction a);
SignedFraction operator-(SignedFraction a, SignedFraction b);
SignedFraction operator-(SignedFraction a, int32_t n);
SignedFraction operator-(int32_t n, SignedFraction a);
bool operator==(SignedFraction a, SignedFraction b);
bool operator<(SignedFraction a, SignedFraction b);
bool operator>(SignedFraction a, SignedFraction b);

// The forms both fractions have alike.
template <typename F>
concept ExifFraction = std::same_as<F, UnsignedFraction> || std::same_as<F, SignedFraction>;
template <typename R>
concept FractionReal = std::same_as<R, double> || std::same_as<R, float>;

// A fraction's value at a floating-point operand's precision (a float's in
// single precision), and the fraction of a value of that precision.
template <FractionReal R, ExifFraction F> R ValueOfFraction(F f)
{
    if constexpr (std::same_as<R, float>)
        return f.ToFloat();
    else
        return f.ToDouble();
}
template <ExifFraction F, FractionReal R> F FractionOfValue(R x)
{
    if constexpr (std::same_as<R, float>)
        return F::FromFloat(x);
    else
        return F::FromDouble(x);
}

// With a floating-point operand the arithmetic is on the fraction's value at
// the operand's precision, and the result converts back; a value minus a
// fraction is the value's fraction minus it.
template <ExifFraction F, FractionReal R> F operator*(F a, R x)
{
    return FractionOfValue<F>(ValueOfFraction<R>(a) * x);
}
template <ExifFraction F, FractionReal R> F operator*(R x, F a)
{
    return a * x;
}
template <ExifFraction F, FractionReal R> F operator/(F a, R x)
{
    return FractionOfValue<F>(ValueOfFraction<R>(a) / x);
}
template <ExifFraction F, FractionReal R> F operator+(F a, R x)
{
    return FractionOfValue<F>(ValueOfFraction<R>(a) + x);
}
template <ExifFraction F, FractionReal R> F operator-(F a, R x)
{
    return FractionOfValue<F>(ValueOfFraction<R>(a) - x);
}
template <ExifFraction F, FractionReal R> F operator-(R x, F a)
{
    return FractionOfValue<F>(x) - a;
}
template <ExifFraction F> F& operator++(F& a)
{
    a = a + F::New(1, 1);
    return a;
}
template <ExifFraction F> F& operator--(F& a)
{
    a = a - F::New(1, 1);
    return a;
}

} // namespace game
