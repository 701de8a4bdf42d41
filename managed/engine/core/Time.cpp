/*
 * Serves the engine clocks through bindings and decides when the header's inline getters may read
 * them straight from the time manager's memory instead. A getter that can't read in place lands in
 * one of the Read methods, which calls Vouch and then answers through its binding. Vouch publishes
 * two pointers, s_ReadableClocks and s_ManagerSlot, which ClocksInPlace compares on later reads.
 */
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
Binding<int32_t(Time::ClockPlaces*)>
    s_VouchForClocks("TavroEngine.Time::INTERNAL_VouchForClocks(TavroEngine.Time/ClockPlaces*)");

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

// Both pointers are constant-initialised, so a clock read made from another file's static
// initialiser already finds them set.
const std::atomic<const void*> Time::kNoReadableClocks{&Time::kNoReadableClocks};
std::atomic<const std::atomic<const void*>*> Time::s_ReadableClocks{&Time::kNoReadableClocks};

int32_t Time::INTERNAL_VouchForClocks(ClockPlaces* places)
{
    return s_VouchForClocks(places);
}

// A read that was not in place: the manager changed, went, or was never
// vouched for. Once the engine vouches for one whose clocks lie where the
// inline reads look, later reads stay in place for as long as it holds.
void Time::Vouch()
{
    ClockPlaces places{};
    // ClocksInPlace dereferences both pointers without a check, so a null one must be turned away
    // before it is published.
    if (INTERNAL_VouchForClocks(&places) == 0 || places.managerSlot == nullptr ||
        places.readableClocks == nullptr)
        return;
    // All four offsets must match, since one pair of pointers opens all four inline reads. A
    // mismatch leaves the earlier pointers as they were.
    if (places.time != kTimeOffset || places.deltaTime != kDeltaTimeOffset ||
        places.unscaledTime != kUnscaledTimeOffset || places.unscaledDeltaTime != kUnscaledDeltaTimeOffset)
        return;
    // This order mirrors ClocksInPlace, which loads the slot first: a reader that acquires the new
    // slot also sees the readableClocks stored before it.
    s_ReadableClocks.store(places.readableClocks, std::memory_order_release);
    s_ManagerSlot.store(places.managerSlot, std::memory_order_release);
}

// The current read still goes through the binding even when Vouch succeeds; the next get_time can
// be in place.
float Time::ReadTime()
{
    Vouch();
    return s_GetTime();
}

float Time::ReadDeltaTime()
{
    Vouch();
    return s_GetDeltaTime();
}

float Time::ReadUnscaledTime()
{
    Vouch();
    return s_GetUnscaledTime();
}

float Time::ReadUnscaledDeltaTime()
{
    Vouch();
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
