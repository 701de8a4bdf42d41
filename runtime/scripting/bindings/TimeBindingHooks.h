#pragma once
// What the clock natives read from the time manager above the scripting
// bridge; the player installs it. Until then every clock reads 0 and the
// scale 1, and setting the scale changes nothing.
class TimeBindingHooks
{
public:
    virtual ~TimeBindingHooks() = default;
    virtual double GetTime();
    virtual float GetDeltaTime();
    virtual double GetUnscaledTime();
    virtual double GetUnscaledDeltaTime();
    virtual float GetMaximumDeltaTime();
    virtual float GetTimeScale();
    // The manager refuses a scale outside 0..100 (and NaN) with its error.
    virtual void SetTimeScale(float scale);
    virtual double GetRealtimeSinceStartup();
};

// Null restores the defaults; the caller keeps ownership.
void SetTimeBindingHooks(TimeBindingHooks* hooks);
TimeBindingHooks& GetTimeBindingHooks();
