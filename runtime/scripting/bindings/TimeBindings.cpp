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

#define TIME_BINDING(name)                                                                                   \
    {                                                                                                        \
        "TavroEngine.Time::" #name, reinterpret_cast<const void*>(&Time_##name)                              \
    }
const ScriptingBindingEntry kTimeBindings[] = {
    TIME_BINDING(get_time),
    TIME_BINDING(get_deltaTime),
    TIME_BINDING(get_unscaledTime),
    TIME_BINDING(get_unscaledDeltaTime),
    TIME_BINDING(get_maximumDeltaTime),
    TIME_BINDING(get_timeScale),
    TIME_BINDING(set_timeScale),
    TIME_BINDING(get_realtimeSinceStartup),
};
#undef TIME_BINDING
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
