#include "managed/engine/core/Time.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<float()> s_GetTime("TavroEngine.Time::get_time()");
Binding<float()> s_GetDeltaTime("TavroEngine.Time::get_deltaTime()");
Binding<float()> s_GetUnscaledTime("TavroEngine.Time::get_unscaledTime()");
Binding<float()> s_GetUnscaledDeltaTime("TavroEngine.Time::get_unscaledDeltaTime()");
Binding<float()> s_GetMaximumDeltaTime("TavroEngine.Time::get_maximumDeltaTime()");
Binding<float()> s_GetTimeScale("TavroEngine.Time::get_timeScale()");
Binding<void(float)> s_SetTimeScale("TavroEngine.Time::set_timeScale(System.Single)");
Binding<float()> s_GetRealtimeSinceStartup("TavroEngine.Time::get_realtimeSinceStartup()");

pravik::MethodInfo kTimeMethods[] = {
    PRAVIK_METHOD(Time, get_time, kStaticAccessor),
    PRAVIK_METHOD(Time, get_deltaTime, kStaticAccessor),
    PRAVIK_METHOD(Time, get_unscaledTime, kStaticAccessor),
    PRAVIK_METHOD(Time, get_unscaledDeltaTime, kStaticAccessor),
    PRAVIK_METHOD(Time, get_maximumDeltaTime, kStaticAccessor),
    PRAVIK_METHOD(Time, get_timeScale, kStaticAccessor),
    PRAVIK_METHOD(Time, set_timeScale, kStaticAccessor),
    PRAVIK_METHOD(Time, get_realtimeSinceStartup, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(Time, {.image = kEngineImage,
                           .nameSpace = "TavroEngine",
                           .name = "Time",
                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                           .methods = kTimeMethods});

float Time::get_time()
{
    return s_GetTime();
}

float Time::get_deltaTime()
{
    return s_GetDeltaTime();
}

float Time::get_unscaledTime()
{
    return s_GetUnscaledTime();
}

float Time::get_unscaledDeltaTime()
{
    return s_GetUnscaledDeltaTime();
}

float Time::get_maximumDeltaTime()
{
    return s_GetMaximumDeltaTime();
}

float Time::get_timeScale()
{
    return s_GetTimeScale();
}

void Time::set_timeScale(float value)
{
    s_SetTimeScale(value);
}

float Time::get_realtimeSinceStartup()
{
    return s_GetRealtimeSinceStartup();
}

} // namespace TavroEngine
