#pragma once
// Small value tweens: a record that knows its start and end, its duration
// and time base, and the event that receives every intermediate value.
// Copied whole; the driver runs its own copy.
#include <concepts>
#include <cstdint>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine::UI
{

// What the tween driver asks of a tween.
template <typename T>
concept ITweenTarget = requires(T tween, float fraction)
{
    tween.ApplyAt(fraction);
    {
        tween.UsesUnscaledTime()
        } -> std::same_as<bool>;
    {
        tween.TweenDuration()
        } -> std::same_as<float>;
    {
        tween.HasTarget()
        } -> std::same_as<bool>;
};

enum class ColorTweenMode : int32_t
{
    AllChannels = 0,
    ColourOnly = 1, // alpha stays at the start's
    AlphaOnly = 2,  // red, green and blue stay at the start's
};
PRAVIK_ENUM(ColorTweenMode);

struct ColorTween
{
    using Target = ScriptEvent<Color>;

    Color get_fromColour() const { return fromColour; }
    void set_fromColour(Color value) { fromColour = value; }
    Color get_toColour() const { return toColour; }
    void set_toColour(Color value) { toColour = value; }
    ColorTweenMode get_channelMode() const { return channelMode; }
    void set_channelMode(ColorTweenMode value) { channelMode = value; }
    float get_durationSeconds() const { return durationSeconds; }
    void set_durationSeconds(float value) { durationSeconds = value; }
    bool get_unscaledTime() const { return unscaledTime; }
    void set_unscaledTime(bool value) { unscaledTime = value; }

    void AddListener(Target::Action* callback);
    bool HasTarget() const { return m_Target != nullptr; }
    bool UsesUnscaledTime() const { return unscaledTime; }
    float TweenDuration() const { return durationSeconds; }
    // t is clamped to 0 .. 1.
    void ApplyAt(float t);

    Target* m_Target; // may be null: nothing listens
    Color fromColour;
    Color toColour;
    ColorTweenMode channelMode;
    float durationSeconds;
    bool unscaledTime;
};
PRAVIK_VALUE_TYPE(ColorTween);

struct FloatTween
{
    using Target = ScriptEvent<float>;

    float get_fromValue() const { return fromValue; }
    void set_fromValue(float value) { fromValue = value; }
    float get_toValue() const { return toValue; }
    void set_toValue(float value) { toValue = value; }
    float get_durationSeconds() const { return durationSeconds; }
    void set_durationSeconds(float value) { durationSeconds = value; }
    bool get_unscaledTime() const { return unscaledTime; }
    void set_unscaledTime(bool value) { unscaledTime = value; }

    void AddListener(Target::Action* callback);
    bool HasTarget() const { return m_Target != nullptr; }
    bool UsesUnscaledTime() const { return unscaledTime; }
    float TweenDuration() const { return durationSeconds; }
    void ApplyAt(float t);

    Target* m_Target; // may be null: nothing listens
    float fromValue;
    float toValue;
    float durationSeconds;
    bool unscaledTime;
};
PRAVIK_VALUE_TYPE(FloatTween);

} // namespace TavroEngine::UI
