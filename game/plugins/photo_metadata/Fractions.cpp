/*
 * Implements fractions of two 32-bit numbers, one unsigned and one signed, with parsing,
 * formatting, comparison and arithmetic. The signed type keeps a sign flag beside two unsigned
 * magnitudes, so its denominator never carries a sign. Results are built through New, which brings
 * them to lowest terms unless the denominator is 0. Text goes through a shared parser that tries
 * integers first and falls back to FromDouble, which picks a decimal scale and reduces the result.
 * Comparison cross-multiplies in 64 bits, while arithmetic results are cut to 32 bits before they
 * are reduced.
 */
#include "game/plugins/photo_metadata/Fractions.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/NumberFormat.h"

namespace game
{

namespace
{
pravik::FieldInfo kUnsignedFields[] = {
    PRAVIK_FIELD(UnsignedFraction, numerator, pravik::kFieldPrivate),
    PRAVIK_FIELD(UnsignedFraction, denominator, pravik::kFieldPrivate),
};
pravik::FieldInfo kSignedFields[] = {
    PRAVIK_FIELD(SignedFraction, isNegative, pravik::kFieldPrivate),
    PRAVIK_FIELD(SignedFraction, numerator, pravik::kFieldPrivate),
    PRAVIK_FIELD(SignedFraction, denominator, pravik::kFieldPrivate),
};

// Changes both arguments in place: 6 and 8 have the common divisor 2 and become 3 and 4. The test
// for 0 prevents a division by zero.
void Reduce(uint32_t& a, uint32_t& b)
{
    uint32_t g = FractionMath::GCD(a, b);
    if (g != 0)
    {
        a /= g;
        b /= g;
    }
}

// The subtraction is done unsigned because the lowest int32_t has no positive counterpart:
// -2147483648 gives 2147483648, where a plain negation would overflow.
uint32_t Magnitude(int32_t v)
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// Keeps the low 32 bits, as unchecked 32-bit arithmetic would: 4294967297 becomes 1 and 2147483648
// becomes -2147483648. Callers compute in 64 bits first, since overflow of a signed int is
// undefined in C++.
int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// A finite magnitude at the most decimal digits (eight at most) whose scaled
// value still fits `limit`; past the limit even at one digit, the limit.
void Scaled(double magnitude, uint32_t limit, uint32_t& num, uint32_t& den)
{
    uint32_t scale = FractionMath::kScale;
    // For 1000.5 and a limit of 2147483647, a scale of 10000000 gives 10005000000, too large;
    // 1000000 gives 1000500000, which fits and reduces to 2001/2. The bound is limit + 1 because
    // the fraction part is cut off afterwards.
    while (scale > 1 && magnitude * scale >= static_cast<double>(limit) + 1.0)
        scale /= 10;
    double scaled = magnitude * scale;
    // Converting a double that is out of range to uint32_t is undefined, so the limit is
    // substituted before the cast. Digits past the scale are dropped, not rounded.
    num = scaled >= static_cast<double>(limit) + 1.0 ? limit : static_cast<uint32_t>(scaled);
    den = scale;
    Reduce(num, den);
}

// The text split at every "/".
std::vector<std::u16string_view> SplitParts(System::String* text)
{
    // The parts are views into the string, not copies, and are valid only while it is. There is
    // always at least one: "" gives one empty part, "3/4" gives two and "1/2/3" gives three.
    std::u16string_view view = text->View();
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (;;)
    {
        size_t slash = view.find(u'/', start);
        parts.push_back(view.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos
                                                                              : slash - start));
        if (slash == std::u16string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Parses in 64 bits and then tests the 32-bit range, so a number that is too large is reported as
// a failure and not cut down. On failure *out is left untouched.
template <typename Int> bool ParseInteger(std::u16string_view part, Int* out)
{
    if constexpr (std::is_signed_v<Int>)
    {
        int64_t v = 0;
        if (!pravik::ParseInt64(part, &v) || v < INT32_MIN || v > INT32_MAX)
            return false;
        *out = static_cast<Int>(v);
    }
    else
    {
        uint64_t v = 0;
        if (!pravik::ParseUInt64(part, &v) || v > UINT32_MAX)
            return false;
        *out = static_cast<Int>(v);
    }
    return true;
}

template <typename Fraction, typename Int> Fraction ParseFraction(System::String* text)
{
    if (text == nullptr)
        pravik::ThrowArgumentNull("s");
    std::vector<std::u16string_view> parts = SplitParts(text);
    if (parts.size() == 2)
    {
        // With a slash both sides must be integers in range; there is no fallback to decimals, so
        // "1.5/2" is a format error.
        Int num{}, den{};
        if (!ParseInteger(parts[0], &num) || !ParseInteger(parts[1], &den))
            pravik::ThrowFormat("Input string was not in a correct format.");
        return Fraction::New(num, den);
    }
    if (parts.size() != 1)
        pravik::ThrowFormat("A fraction is a number or two numbers separated by one '/'.");
    Int n{};
    // A single integer outside the 32-bit range fails here and is tried as a double. For the
    // unsigned type 5000000000 then ends as the limit, 4294967295/1.
    if (ParseInteger(parts[0], &n))
        return Fraction::New(n);
    double value = 0;
    if (!pravik::ParseDouble(parts[0], &value))
        pravik::ThrowFormat("Input string was not in a correct format.");
    return Fraction::FromDouble(value);
}

// The same format is applied to each side by itself. The numerator comes from get_Numerator, so a
// signed fraction shows its minus sign there.
template <typename Fraction> System::String* FormatPair(const Fraction& f, System::String* format)
{
    auto num = f.get_Numerator();
    uint32_t den = f.denominator;
    std::string fmt = System::String::ToUtf8(format);
    std::string text = pravik::FormatPrimitive(pravik::ClassOf<decltype(num)>(), &num, fmt) + "/" +
                       pravik::FormatPrimitive(pravik::ClassOf<uint32_t>(), &den, fmt);
    return System::String::New(text);
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(UnsignedFraction,
                         {.image = kGameImage, .name = "UnsignedFraction", .fields = kUnsignedFields});
PRAVIK_DEFINE_VALUE_TYPE(SignedFraction,
                         {.image = kGameImage, .name = "SignedFraction", .fields = kSignedFields});
// Sealed and abstract together is how .NET metadata marks a static class, one that can have no
// instances.
PRAVIK_DEFINE_CLASS(FractionMath,
                    {.image = kGameImage,
                     .name = "FractionMath",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

// --- UnsignedFraction ---

UnsignedFraction UnsignedFraction::New(uint32_t num, uint32_t den)
{
    UnsignedFraction f{num, den};
    // A pair with denominator 0 is kept exactly as given, so 5/0 stays 5/0.
    if (den != 0)
        Reduce(f.numerator, f.denominator);
    return f;
}

UnsignedFraction UnsignedFraction::FromDouble(double value)
{
    // NaN is not less than 0 and passes on to the next test, while negative infinity is caught
    // here and throws.
    if (value < 0)
        pravik::ThrowArgument("An unsigned fraction cannot hold a negative value.", "value");
    if (std::isnan(value))
        return NaN();
    if (std::isinf(value))
        return Infinity();
    UnsignedFraction f{};
    Scaled(value, UINT32_MAX, f.numerator, f.denominator);
    // The pair is already in lowest terms and its denominator is at least 1, so New leaves it
    // unchanged.
    return New(f.numerator, f.denominator);
}

// Unlike New, this runs the reduction for a zero denominator as well.
void UnsignedFraction::Set(uint32_t num, uint32_t den)
{
    numerator = num;
    denominator = den;
    Reduce(numerator, denominator);
}

UnsignedFraction UnsignedFraction::Parse(System::String* text)
{
    return ParseFraction<UnsignedFraction, uint32_t>(text);
}

bool UnsignedFraction::TryParse(System::String* text, UnsignedFraction* result)
{
    // Null text, a bad format and a negative value all arrive as managed exceptions and are turned
    // into false, with 0/0 as the result.
    try
    {
        *result = Parse(text);
        return true;
    }
    catch (const pravik::ManagedException&)
    {
        *result = UnsignedFraction{0, 0};
        return false;
    }
}

System::String* UnsignedFraction::ToString() const
{
    return System::String::New(std::to_string(numerator) + "/" + std::to_string(denominator));
}

System::String* UnsignedFraction::ToString(System::String* format) const
{
    return FormatPair(*this, format);
}

bool UnsignedFraction::Equals(pravik::Object* other) const
{
    // The type test must come before the unboxing. A boxed value of another type, even a number of
    // equal worth, is not equal.
    return pravik::Is<UnsignedFraction>(other) && Equals(pravik::Unbox<UnsignedFraction>(other));
}

int32_t UnsignedFraction::CompareTo(pravik::Object* other) const
{
    if (!pravik::Is<UnsignedFraction>(other))
        pravik::ThrowArgument("Object must be an unsigned fraction.", "obj");
    return CompareTo(pravik::Unbox<UnsignedFraction>(other));
}

int32_t UnsignedFraction::CompareTo(UnsignedFraction other) const
{
    // Cross-multiplying avoids division and rounding, and a product of two 32-bit numbers fits in
    // 64 bits. For 1/3 and 2/5 it compares 1 * 5 with 2 * 3 and returns -1. A 0/0 on either side
    // makes both products 0, so the result is 0.
    uint64_t left = static_cast<uint64_t>(numerator) * other.denominator;
    uint64_t right = static_cast<uint64_t>(other.numerator) * denominator;
    return left < right ? -1 : left > right ? 1 : 0;
}

UnsignedFraction operator*(UnsignedFraction a, UnsignedFraction b)
{
    // The products are 32-bit and wrap before New can reduce them. 2/3 * 3/4 is 6/12 and becomes
    // 1/2.
    return UnsignedFraction::New(a.numerator * b.numerator, a.denominator * b.denominator);
}
UnsignedFraction operator*(UnsignedFraction a, uint32_t n)
{
    return UnsignedFraction::New(a.numerator * n, a.denominator);
}
UnsignedFraction operator*(uint32_t n, UnsignedFraction a)
{
    return a * n;
}
UnsignedFraction operator/(UnsignedFraction a, UnsignedFraction b)
{
    return a * UnsignedFraction::Inverse(b);
}
UnsignedFraction operator/(UnsignedFraction a, uint32_t n)
{
    return UnsignedFraction::New(a.numerator, a.denominator * n);
}
UnsignedFraction operator+(UnsignedFraction a, UnsignedFraction b)
{
    // The common denominator is the plain product, not the least one: 1/4 + 1/4 is 8/16 before New
    // makes it 1/2.
    return UnsignedFraction::New(a.numerator * b.denominator + b.numerator * a.denominator,
                                 a.denominator * b.denominator);
}
UnsignedFraction operator+(UnsignedFraction a, uint32_t n)
{
    return a + UnsignedFraction::New(n);
}
UnsignedFraction operator+(uint32_t n, UnsignedFraction a)
{
    return UnsignedFraction::New(n) + a;
}
UnsignedFraction operator-(UnsignedFraction a, UnsignedFraction b)
{
    // Needs a to be at least b, since the numerators are unsigned and a negative difference cannot
    // be held.
    return UnsignedFraction::New(a.numerator * b.denominator - b.numerator * a.denominator,
                                 a.denominator * b.denominator);
}
UnsignedFraction operator-(UnsignedFraction a, uint32_t n)
{
    return a - UnsignedFraction::New(n);
}
UnsignedFraction operator-(uint32_t n, UnsignedFraction a)
{
    return UnsignedFraction::New(n) - a;
}
bool operator==(UnsignedFraction a, UnsignedFraction b)
{
    return a.Equals(b);
}
bool operator<(UnsignedFraction a, UnsignedFraction b)
{
    return a.CompareTo(b) < 0;
}
bool operator>(UnsignedFraction a, UnsignedFraction b)
{
    return a.CompareTo(b) > 0;
}

// --- SignedFraction ---

SignedFraction SignedFraction::New(int32_t num, int32_t den)
{
    // The sign is negative when exactly one argument is, so 1/-3 and -1/3 are stored alike. New(0,
    // -5) sets the flag on a zero numerator, and get_Numerator still returns 0 for it.
    SignedFraction f{(num < 0) != (den < 0), Magnitude(num), Magnitude(den)};
    if (den != 0)
        Reduce(f.numerator, f.denominator);
    return f;
}

SignedFraction SignedFraction::FromDouble(double value)
{
    if (std::isnan(value))
        return NaN();
    if (std::isinf(value))
        return value < 0 ? NegativeInfinity() : PositiveInfinity();
    uint32_t num = 0, den = 1;
    // Scales the magnitude alone, with INT32_MAX as the limit so that the numerator can be negated
    // and cast. -0.75 gives 3 and 4 here and then New(-3, 4).
    Scaled(std::fabs(value), INT32_MAX, num, den);
    return New(value < 0 ? -static_cast<int32_t>(num) : static_cast<int32_t>(num), static_cast<int32_t>(den));
}

int32_t SignedFraction::get_Numerator() const
{
    // The unsigned subtraction also covers a magnitude of 2147483648, which comes out as the
    // lowest int32_t.
    return isNegative ? static_cast<int32_t>(0u - numerator) : static_cast<int32_t>(numerator);
}

void SignedFraction::set_Numerator(int32_t value)
{
    isNegative = value < 0;
    numerator = Magnitude(value);
    // Reduces against the current denominator, which may change too: on 1/6, setting 4 gives 2/3.
    // Setting the denominator to 9 next gives 2/9, not 4/9, so use Set to replace both.
    Reduce(numerator, denominator);
}

void SignedFraction::set_Denominator(int32_t value)
{
    denominator = Magnitude(value);
    Reduce(numerator, denominator);
}

void SignedFraction::Set(int32_t num, int32_t den)
{
    *this = SignedFraction{(num < 0) != (den < 0), Magnitude(num), Magnitude(den)};
    Reduce(numerator, denominator);
}

SignedFraction SignedFraction::Parse(System::String* text)
{
    return ParseFraction<SignedFraction, int32_t>(text);
}

bool SignedFraction::TryParse(System::String* text, SignedFraction* result)
{
    try
    {
        *result = Parse(text);
        return true;
    }
    catch (const pravik::ManagedException&)
    {
        *result = SignedFraction{false, 0, 0};
        return false;
    }
}

System::String* SignedFraction::ToString() const
{
    return System::String::New(std::to_string(get_Numerator()) + "/" + std::to_string(denominator));
}

System::String* SignedFraction::ToString(System::String* format) const
{
    return FormatPair(*this, format);
}

bool SignedFraction::Equals(pravik::Object* other) const
{
    return pravik::Is<SignedFraction>(other) && Equals(pravik::Unbox<SignedFraction>(other));
}

int32_t SignedFraction::CompareTo(pravik::Object* other) const
{
    if (!pravik::Is<SignedFraction>(other))
        pravik::ThrowArgument("Object must be a signed fraction.", "obj");
    return CompareTo(pravik::Unbox<SignedFraction>(other));
}

int32_t SignedFraction::CompareTo(SignedFraction other) const
{
    // Denominators are held as magnitudes, so cross-multiplying cannot turn the order round.
    int64_t left = static_cast<int64_t>(get_Numerator()) * other.denominator;
    int64_t right = static_cast<int64_t>(other.get_Numerator()) * denominator;
    return left < right ? -1 : left > right ? 1 : 0;
}

int32_t SignedFraction::ToInt32() const
{
    if (denominator == 0)
        return 0;
    // Truncates towards zero, so -7/2 gives -3. Both sides are widened because dividing an int32_t
    // by a uint32_t would be done unsigned and give 2147483644.
    return Wrap(static_cast<int64_t>(get_Numerator()) / static_cast<int64_t>(denominator));
}

SignedFraction operator*(SignedFraction a, SignedFraction b)
{
    return SignedFraction::New(Wrap(int64_t{a.get_Numerator()} * b.get_Numerator()),
                               Wrap(int64_t{a.get_Denominator()} * b.get_Denominator()));
}
SignedFraction operator*(SignedFraction a, int32_t n)
{
    return SignedFraction::New(Wrap(int64_t{a.get_Numerator()} * n), a.get_Denominator());
}
SignedFraction operator*(int32_t n, SignedFraction a)
{
    return a * n;
}
SignedFraction operator/(SignedFraction a, SignedFraction b)
{
    return a * SignedFraction::Inverse(b);
}
SignedFraction operator/(SignedFraction a, int32_t n)
{
    // The sign of n moves to the numerator and its magnitude multiplies the denominator: 3/4
    // divided by -2 is -3/8. Dividing by 0 does not throw but leaves a denominator of 0.
    int32_t num = n < 0 ? Wrap(-int64_t{a.get_Numerator()}) : a.get_Numerator();
    return SignedFraction::New(num, Wrap(int64_t{a.get_Denominator()} * Magnitude(n)));
}
SignedFraction operator+(SignedFraction a, SignedFraction b)
{
    return SignedFraction::New(Wrap(int64_t{a.get_Numerator()} * b.get_Denominator() +
                                    int64_t{b.get_Numerator()} * a.get_Denominator()),
                               Wrap(int64_t{a.get_Denominator()} * b.get_Denominator()));
}
SignedFraction operator+(SignedFraction a, int32_t n)
{
    return a + SignedFraction::New(n);
}
SignedFraction operator+(int32_t n, SignedFraction a)
{
    return SignedFraction::New(n) + a;
}
SignedFraction operator-(SignedFraction a, SignedFraction b)
{
    // Unlike the unsigned version this may go below zero: 1/3 - 1/2 has the numerator 2 - 3 and
    // gives -1/6.
    return SignedFraction::New(Wrap(int64_t{a.get_Numerator()} * b.get_Denominator() -
                                    int64_t{b.get_Numerator()} * a.get_Denominator()),
                               Wrap(int64_t{a.get_Denominator()} * b.get_Denominator()));
}
SignedFraction operator-(SignedFraction a, int32_t n)
{
    return a - SignedFraction::New(n);
}
SignedFraction operator-(int32_t n, SignedFraction a)
{
    return SignedFraction::New(n) - a;
}
bool operator==(SignedFraction a, SignedFraction b)
{
    // Compares the signed numerators, not the flags, so a zero with the flag set equals one
    // without it.
    return a.get_Numerator() == b.get_Numerator() && a.denominator == b.denominator;
}
bool operator<(SignedFraction a, SignedFraction b)
{
    return a.CompareTo(b) < 0;
}
bool operator>(SignedFraction a, SignedFraction b)
{
    return a.CompareTo(b) > 0;
}

} // namespace game
