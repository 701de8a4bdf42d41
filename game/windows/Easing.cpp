/*
 * Computes eased values without keeping any state: the same arguments always give the same result.
 * Evaluate picks a curve by type and hands its arguments on unchanged. The back and cubic curves
 * go through Bounded, which settles the ends and supplies the elapsed fraction, while Linear and
 * ElasticOut handle their own ends.
 */
#include "game/windows/Easing.h"
#include "game/plugins/GameMath.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

// The four polynomial curves share their ends: at or before the start the
// run has not moved, at or after its end it has arrived.
template <typename Curve> float Bounded(float t, float d, float from, float to, Curve curve)
{
    if (t <= 0.0f)
        return from;
    // Together with the test above this keeps a zero duration from reaching the division: t = 0
    // gives the start, any later t the end.
    if (t >= d)
        return to;
    // The curve gets the full change, the elapsed fraction u (0 to 1) and u - 1 (-1 to 0); the out
    // curves use the last.
    return curve(to - from, t / d, t / d - 1.0f) + from;
}
} // namespace

float Easing::Evaluate(EaseType type, float t, float duration, float from, float to, float overshoot)
{
    switch (type)
    {
    case EaseType::ElasticOut:
        return ElasticOut(t, duration, from, to, overshoot);
    case EaseType::BackIn:
        return BackIn(t, duration, from, to, overshoot);
    case EaseType::BackOut:
        return BackOut(t, duration, from, to, overshoot);
    case EaseType::CubicIn:
        return CubicIn(t, duration, from, to, overshoot);
    case EaseType::CubicOut:
        return CubicOut(t, duration, from, to, overshoot);
    // Shares its branch with default, so an unknown type still moves from start to end.
    case EaseType::Linear:
    default:
        return Linear(t, duration, from, to, overshoot);
    }
}

float Easing::Linear(float t, float duration, float from, float to, float)
{
    const float k = std::clamp(t / duration, 0.0f, 1.0f);
    // Weighted this way the result is exactly `to` at k = 1. A quarter of the way from 10 to 20
    // gives 7.5 + 5 = 12.5.
    return (1.0f - k) * from + k * to;
}

float Easing::ElasticOut(float t, float duration, float from, float to, float)
{
    if (t == 0.0f)
        return from;
    // The swing has only faded to about a thousandth by the end, so the last step is set to `to`
    // outright.
    if (t / duration >= 1.0f)
        return to;
    const float c = to - from;
    const float period = 0.3f * duration;
    // A quarter period makes the sine start at -1, which cancels c and lets the curve begin at
    // `from`. At 0.15 of the duration the sine is 1 and the value overshoots by about 35% of the
    // change.
    const float phase = period / 4.0f;
    return from + c +
           c * std::pow(2.0f, -10.0f * t / duration) * std::sin((t - phase) * (2.0f * kPi) / period);
}

float Easing::BackIn(float t, float duration, float from, float to, float s)
{
    // Dips behind the start until u = s / (s + 1). With s = 1, u = 0.25 gives -0.031 of the change
    // and u = 0.5 gives 0.
    return Bounded(t, duration, from, to,
                   [s](float c, float u, float) { return c * u * u * ((s + 1.0f) * u - s); });
}

float Easing::BackOut(float t, float duration, float from, float to, float s)
{
    // BackIn mirrored: with s = 1 it reaches the end at u = 0.5, is 0.031 past it at 0.75, then
    // settles back.
    return Bounded(t, duration, from, to,
                   [s](float c, float, float w) { return c * (w * w * ((s + 1.0f) * w + s) + 1.0f); });
}

float Easing::CubicIn(float t, float duration, float from, float to, float)
{
    return Bounded(t, duration, from, to, [](float c, float u, float) { return c * u * u * u; });
}

float Easing::CubicOut(float t, float duration, float from, float to, float)
{
    // Fast first: halfway in time it has covered 0.875 of the change, where CubicIn has covered
    // 0.125.
    return Bounded(t, duration, from, to, [](float c, float, float w) { return c * (w * w * w + 1.0f); });
}

namespace
{
// Names and numbers repeat the EaseType enum and have to change with it.
const pravik::EnumValue kEaseNames[] = {{"Linear", 0},  {"ElasticOut", 1}, {"BackIn", 2},
                                        {"BackOut", 3}, {"CubicIn", 4},    {"CubicOut", 5}};
pravik::MethodInfo kEasingMethods[] = {
    PRAVIK_METHOD(Easing, Evaluate, kStaticMethod),   PRAVIK_METHOD(Easing, Linear, kStaticMethod),
    PRAVIK_METHOD(Easing, ElasticOut, kStaticMethod), PRAVIK_METHOD(Easing, BackIn, kStaticMethod),
    PRAVIK_METHOD(Easing, BackOut, kStaticMethod),    PRAVIK_METHOD(Easing, CubicIn, kStaticMethod),
    PRAVIK_METHOD(Easing, CubicOut, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(EaseType, {.image = kGameImage,
                              .name = "EaseType",
                              .enumBase = &pravik::ClassOf<int32_t>,
                              .enumValues = kEaseNames});
// Abstract and sealed together mark a static class, matching the all-static methods.
PRAVIK_DEFINE_CLASS(Easing, {.image = kGameImage,
                             .name = "Easing",
                             .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                             .methods = kEasingMethods});

} // namespace game
