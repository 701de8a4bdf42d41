/*
 * Holds the out-of-line part of the scalar maths: rounding, int conversion, tolerance comparison,
 * smoothing and the start-up of Epsilon. Round and RoundToInt share one half-to-even helper, and
 * the three conversions to int end in one saturating cast. Epsilon is derived from FloatLimits, so
 * that class must be constructed before Mathf; GetEpsilon triggers the chain on demand.
 * SmoothTowards keeps no state of its own, so the caller must pass the same velocity variable on
 * each step.
 */
#include "managed/engine/math/Mathf.h"

#include <atomic>
#include <bit>
#include <limits>

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kFloatLimitsFields[] = {
    PRAVIK_STATIC_FIELD(FloatLimits, minNormal, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(FloatLimits, minDenormal, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(FloatLimits, flushToZero, pravik::kFieldPublic),
};

pravik::FieldInfo kMathfFields[] = {
    PRAVIK_STATIC_FIELD(Mathf, Epsilon, pravik::kFieldPublic | pravik::kFieldInitOnly),
};
pravik::MethodInfo kMathfMethods[] = {
    PRAVIK_METHOD(Mathf, Sin, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Cos, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Tan, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Asin, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Atan2, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Sqrt, pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Abs", static_cast<float (*)(float)>(&Mathf::Abs), pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Abs", static_cast<int32_t (*)(int32_t)>(&Mathf::Abs), pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Min", static_cast<float (*)(float, float)>(&Mathf::Min), pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Min", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Min), pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Max", static_cast<float (*)(float, float)>(&Mathf::Max), pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Max", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Max), pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Pow, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Log, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Ceil, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Floor, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Round, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, CeilToInt, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, FloorToInt, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, RoundToInt, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Sign, pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Clamp", static_cast<float (*)(float, float, float)>(&Mathf::Clamp),
                     pravik::kMethodPublic),
    PRAVIK_METHOD_AS("Clamp", static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&Mathf::Clamp),
                     pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Clamp01, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Lerp, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, InverseLerp, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, NearlyEqual, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, SmoothTowards, pravik::kMethodPublic),
    PRAVIK_METHOD(Mathf, Wrap, pravik::kMethodPublic),
};

// Half-to-even rounding of the widened argument, as the class library does it.
double RoundHalfToEven(double d)
{
    double integral;
    // modf truncates toward zero and gives both parts the sign of d: 2.5 splits into 2 and 0.5,
    // -2.5 into -2 and -0.5. That is why the negative half tests for -0.5.
    double fraction = std::modf(d, &integral);
    if (d >= 0.0)
    {
        // An exact tie goes to the even neighbour: 2.5 stays at 2, 3.5 goes up to 4. A float with
        // a fraction of one half is below 2^23 in magnitude, so the int64_t cast cannot overflow.
        if (fraction == 0.5)
            return static_cast<int64_t>(integral) % 2 == 0 ? integral : integral + 1.0;
        // Adding in double matters: the float just below 0.5 plus 0.5 stays under 1 and floors to
        // 0, whereas a float sum would round up to 1.
        return std::floor(d + 0.5);
    }
    if (fraction == -0.5)
        return static_cast<int64_t>(integral) % 2 == 0 ? integral : integral - 1.0;
    // NaN also ends up here, since it fails both comparisons above, and ceil hands it back
    // unchanged.
    return std::ceil(d - 0.5);
}

int32_t SaturateToInt(double d)
{
    // NaN has to be caught first: it fails both range tests and would reach the cast, which is
    // undefined for NaN and for values outside int. With the tests in place, 3e9 gives 2147483647.
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}
} // namespace

PRAVIK_DEFINE_CLASS(FloatLimits,
                    {.image = "TavroEngine.dll",
                     .nameSpace = "TavroEngine",
                     .name = "FloatLimits",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kFloatLimitsFields,
                     .staticConstructor = &FloatLimits::StaticCtor});
PRAVIK_DEFINE_CLASS(Mathf, {.image = "TavroEngine.dll",
                            .nameSpace = "TavroEngine",
                            .name = "Mathf",
                            .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                            .fields = kMathfFields,
                            .methods = kMathfMethods,
                            .staticConstructor = &Mathf::StaticCtor});

float FloatLimits::minNormal = 0.0f;
float FloatLimits::minDenormal = 0.0f;
bool FloatLimits::flushToZero = false;
// Stays 0 until StaticCtor has run, so C++ code should read it through GetEpsilon.
float Mathf::Epsilon = 0.0f;

void FloatLimits::StaticCtor()
{
    // Both limits are built from their bits, so no arithmetic is involved that could flush the
    // denormal to zero.
    minNormal = std::bit_cast<float>(0x00800000u);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    minDenormal = std::bit_cast<float>(0x00000001u);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    flushToZero = true;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Mathf::StaticCtor()
{
    // Without this call the FloatLimits fields could still hold their initial false and 0, and
    // Epsilon would become 0.
    pravik::EnsureClassConstructed(pravik::ClassOf<FloatLimits>());
    Epsilon = FloatLimits::flushToZero ? FloatLimits::minNormal : FloatLimits::minDenormal;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

float Mathf::GetEpsilon()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<Mathf>());
    return Epsilon;
}

float Mathf::Log(float f, float p)
{
    double quotient = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
    // Log(1, 0.5) divides 0 by a negative number and gives -0; the comparison matches either zero
    // and returns +0. A NaN quotient, as from Log(1, 1), passes through.
    return static_cast<float>(quotient == 0.0 ? 0.0 : quotient);
}

float Mathf::Round(float f)
{
    return static_cast<float>(RoundHalfToEven(static_cast<double>(f)));
}

int32_t Mathf::CeilToInt(float f)
{
    return SaturateToInt(std::ceil(static_cast<double>(f)));
}

int32_t Mathf::FloorToInt(float f)
{
    return SaturateToInt(std::floor(static_cast<double>(f)));
}

int32_t Mathf::RoundToInt(float f)
{
    return SaturateToInt(RoundHalfToEven(static_cast<double>(f)));
}

// The tolerance is about one millionth of the larger magnitude, but at least eight epsilons. For
// 1000 and 1000.0005 it is about 0.001, so they match. The floor lets two zeros match, because the
// comparison is strict and 0 < 0 would fail. A NaN argument gives false, and so do two equal
// infinities, whose difference is NaN.
bool Mathf::NearlyEqual(float a, float b)
{
    float absA = Abs(a), absB = Abs(b);
    float larger = absA > absB ? absA : absB;
    return Abs(b - a) < Max(9.99999997e-07f * larger, GetEpsilon() * 8.0f);
}

float Mathf::SmoothTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime)
{
    // Keeps the division below finite: a smoothTime of 0 becomes about 0.0001.
    smoothTime = Max(9.99999975e-05f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of exp(-x) that needs no call to exp. For smoothTime 0.5 and
    // deltaTime 0.25, omega is 4, x is 1 and decay is 1 / 2.715, about 0.368.
    float decay = 1.0f / (1.0f + x + x * (x * 0.479999989f) + x * (x * (x * 0.234999999f)));
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance that drives the step, and shifted becomes the matching nearer goal. With
    // maxSpeed 10 and smoothTime 0.5, going from 0 to 20 uses change -5 and shifted 5.
    change = Clamp(change, -maxChange, maxChange);
    float shifted = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    float result = shifted + (change + temp) * decay;
    // Both sides true means the target lay above and was passed; both false means it lay at or
    // below current and result has come down to it or beyond. Either way the step ends on the
    // target.
    if ((target - current > 0.0f) == (result > target))
    {
        // The step would overshoot: stop on the target, at rest. (Dividing the
        // zero distance by deltaTime gives the same 0 for every step above 0,
        // and a NaN that poisons every later call for a step of 0.)
        result = target;
        velocity = 0.0f;
    }
    else
    {
        // With omega 4, x 1, current 0, target 1 and velocity 0, temp is -1, result about 0.263
        // and the new velocity about 1.47.
        velocity = (velocity - omega * temp) * decay;
    }
    return result;
}

} // namespace TavroEngine
