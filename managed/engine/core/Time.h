#pragma once
// TavroEngine.Time: the engine's clocks for scripts, in seconds. Every member
// is a binding of the time manager; the frame's time and step, scaled and
// unscaled, are read in place in the manager while the engine vouches for it.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/pravik/Registration.h"

namespace TavroEngine
{

class Time final : public pravik::Object
{
    PRAVIK_OBJECT(Time, pravik::Object)
public:
    static float get_time() // game time of the frame
    {
        const char* clocks = ClocksInPlace();
        return clocks != nullptr ? static_cast<float>(Read<double>(clocks, kTimeOffset)) : ReadTime();
    }
    static float get_deltaTime() // game-time step of the frame (0 while the scale is 0)
    {
        const char* clocks = ClocksInPlace();
        return clocks != nullptr ? Read<float>(clocks, kDeltaTimeOffset) : ReadDeltaTime();
    }
    static float get_unscaledTime() // the same without the time scale
    {
        const char* clocks = ClocksInPlace();
        return clocks != nullptr ? static_cast<float>(Read<double>(clocks, kUnscaledTimeOffset))
                                 : ReadUnscaledTime();
    }
    static float get_unscaledDeltaTime()
    {
        const char* clocks = ClocksInPlace();
        return clocks != nullptr ? static_cast<float>(Read<double>(clocks, kUnscaledDeltaTimeOffset))
                                 : ReadUnscaledDeltaTime();
    }
    static float get_maximumDeltaTime(); // the cap on one frame's step
    static float get_timeScale();
    static void set_timeScale(float value);  // 0..100; the engine refuses anything else
    static float get_realtimeSinceStartup(); // real seconds since the player started

    // Where the engine says the clocks lie (its native fills it).
    struct ClockPlaces
    {
        const void* const* managerSlot;
        const std::atomic<const void*>* readableClocks;
        uint32_t time, deltaTime, unscaledTime, unscaledDeltaTime;
    };
    static int32_t INTERNAL_VouchForClocks(ClockPlaces* places);
    // True once a read has found the clocks where this class reads them in
    // place; a layout of the engine's that no longer matches keeps every
    // read on the bindings, correct but slower.
    static bool ReadsClocksInPlace() { return s_ManagerSlot.load(std::memory_order_acquire) != &kNoSlot; }

private:
    // The clocks' offsets in the engine's time manager, as its native gives
    // them; a read in place happens only after they matched.
    static constexpr uint32_t kTimeOffset = 40;
    static constexpr uint32_t kDeltaTimeOffset = 56;
    static constexpr uint32_t kUnscaledTimeOffset = 176;
    static constexpr uint32_t kUnscaledDeltaTimeOffset = 184;

    // The manager when the slot holds the one the engine vouched for, else
    // null (no manager, another one, or none vouched for yet).
    static const char* ClocksInPlace()
    {
        const void* held = *s_ManagerSlot.load(std::memory_order_acquire);
        const void* readable =
            s_ReadableClocks.load(std::memory_order_acquire)->load(std::memory_order_acquire);
        return held == readable ? static_cast<const char*>(held) : nullptr;
    }
    template <typename T> static T Read(const char* clocks, uint32_t offset)
    {
        T value;
        std::memcpy(&value, clocks + offset, sizeof value);
        return value;
    }
    // The bindings; each first asks the engine to vouch for the manager.
    static float ReadTime();
    static float ReadDeltaTime();
    static float ReadUnscaledTime();
    static float ReadUnscaledDeltaTime();
    static void Vouch();

    // Before anything is vouched for, the slot reads null and the readable
    // manager a value no slot holds, so no read is in place.
    static constexpr const void* kNoSlot = nullptr;
    static const std::atomic<const void*> kNoReadableClocks;
    static inline std::atomic<const void* const*> s_ManagerSlot{&kNoSlot};
    static std::atomic<const std::atomic<const void*>*> s_ReadableClocks;
};

} // namespace TavroEngine
