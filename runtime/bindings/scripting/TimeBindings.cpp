// Natives of the managed TavroEngine.Time: the time manager's clocks, the
// double-precision ones narrowed to floats for scripts. Without a time
// manager every clock reads 0 and the scale 1, and setting the scale changes
// nothing.
#include <atomic>
#include <cstdint>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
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

// Where a script reads the frame's clocks in place: the time manager's slot,
// the manager vouched for, and the clocks' offsets in it. Scripts read the
// frame's step once per behaviour per frame; read in place it costs them no
// call. The managed side declares the same layout.
struct ClockPlaces
{
    Object* const* managerSlot;
    const std::atomic<const void*>* readableClocks;
    uint32_t time, deltaTime, unscaledTime, unscaledDeltaTime;
};

// Vouches for the manager in the slot when it is the time manager the
// getters above would read, at the address the slot holds: 1 with `places`
// filled, else 0 (no manager, or one the slot holds at another address)
// with `places` untouched.
int32_t Time_INTERNAL_VouchForClocks(ClockPlaces* places)
{
    TimeManager* time = GetTimeManagerPtr();
    Object* held = GetManagerFromTable(kManagerTimeManager);
    if (time == nullptr || places == nullptr || static_cast<Object*>(time) != held)
        return 0;
    const TimeManager::ClockOffsets offsets = time->GetClockOffsets();
    places->managerSlot = &manager_table::g_Table.managers[kManagerTimeManager];
    places->readableClocks = &time_manager::g_ScriptReadableClocks;
    places->time = offsets.time;
    places->deltaTime = offsets.deltaTime;
    places->unscaledTime = offsets.unscaledTime;
    places->unscaledDeltaTime = offsets.unscaledDeltaTime;
    time_manager::g_ScriptReadableClocks.store(held, std::memory_order_release);
    return 1;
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
    TAVRO_BINDING(Time, INTERNAL_VouchForClocks),
};
} // namespace

ScriptingBindingTable GetTimeBindings()
{
    return {kTimeBindings, int(sizeof(kTimeBindings) / sizeof(kTimeBindings[0]))};
}
