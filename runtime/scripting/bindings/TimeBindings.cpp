// Natives of the managed TavroEngine.Time: the time manager's clocks, the
// double-precision ones narrowed to floats for scripts.
#include "runtime/scripting/bindings/ScriptingBindings.h"
#include "runtime/scripting/bindings/TimeBindingHooks.h"

namespace
{
TimeBindingHooks g_DefaultHooks;
TimeBindingHooks* g_Hooks = &g_DefaultHooks;

float Time_get_time()
{
    return static_cast<float>(g_Hooks->GetTime());
}

float Time_get_deltaTime()
{
    return g_Hooks->GetDeltaTime();
}

float Time_get_unscaledTime()
{
    return static_cast<float>(g_Hooks->GetUnscaledTime());
}

float Time_get_unscaledDeltaTime()
{
    return static_cast<float>(g_Hooks->GetUnscaledDeltaTime());
}

float Time_get_maximumDeltaTime()
{
    return g_Hooks->GetMaximumDeltaTime();
}

float Time_get_timeScale()
{
    return g_Hooks->GetTimeScale();
}

void Time_set_timeScale(float scale)
{
    g_Hooks->SetTimeScale(scale);
}

float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(g_Hooks->GetRealtimeSinceStartup());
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

double TimeBindingHooks::GetTime()
{
    return 0.0;
}
float TimeBindingHooks::GetDeltaTime()
{
    return 0.0f;
}
double TimeBindingHooks::GetUnscaledTime()
{
    return 0.0;
}
double TimeBindingHooks::GetUnscaledDeltaTime()
{
    return 0.0;
}
float TimeBindingHooks::GetMaximumDeltaTime()
{
    return 0.0f;
}
float TimeBindingHooks::GetTimeScale()
{
    return 1.0f;
}
void TimeBindingHooks::SetTimeScale(float) {}
double TimeBindingHooks::GetRealtimeSinceStartup()
{
    return 0.0;
}

void SetTimeBindingHooks(TimeBindingHooks* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}

TimeBindingHooks& GetTimeBindingHooks()
{
    return *g_Hooks;
}

ScriptingBindingTable GetTimeBindings()
{
    return {kTimeBindings, int(sizeof(kTimeBindings) / sizeof(kTimeBindings[0]))};
}
