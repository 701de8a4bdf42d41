// Natives of the managed TavroEngine.Time: the time manager's clocks, the
// double-precision ones narrowed to floats for scripts. Without a time
// manager every clock reads 0 and the scale 1, and setting the scale changes
// nothing.
#include "runtime/scripting/bindings/ScriptingBindings.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// The getter is a template argument, not a member pointer passed in, so that
// the (inline) accessor folds into the native: scripts read the delta time
// once per behaviour per frame.
template <auto Getter, class T> T Read(T missing)
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? (time->*Getter)() : missing;
}

float Time_get_time()
{
    return static_cast<float>(Read<&TimeManager::GetCurTime>(0.0));
}

float Time_get_deltaTime()
{
    return Read<&TimeManager::GetDeltaTime>(0.0f);
}

float Time_get_unscaledTime()
{
    return static_cast<float>(Read<&TimeManager::GetUnscaledTime>(0.0));
}

float Time_get_unscaledDeltaTime()
{
    return static_cast<float>(Read<&TimeManager::GetUnscaledDeltaTime>(0.0));
}

float Time_get_maximumDeltaTime()
{
    return Read<&TimeManager::GetMaximumDeltaTime>(0.0f);
}

float Time_get_timeScale()
{
    return Read<&TimeManager::GetTimeScale>(1.0f);
}

// The manager refuses a scale outside 0..100 (and NaN) with its error.
void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(scale);
}

float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(Read<&TimeManager::GetRealtimeSinceStartup>(0.0));
}

const ScriptingBindingEntry kTimeBindings[] = {
    TAVRO_BINDING(Time, get_time),
    TAVRO_BINDING(Time, get_deltaTime),
    TAVRO_BINDING(Time, get_unscaledTime),
    TAVRO_BINDING(Time, get_unscaledDeltaTime),
    TAVRO_BINDING(Time, get_maximumDeltaTime),
    TAVRO_BINDING(Time, get_timeScale),
    TAVRO_BINDING(Time, set_timeScale),
    TAVRO_BINDING(Time, get_realtimeSinceStartup),
};
} // namespace

ScriptingBindingTable GetTimeBindings()
{
    return {kTimeBindings, int(sizeof(kTimeBindings) / sizeof(kTimeBindings[0]))};
}
