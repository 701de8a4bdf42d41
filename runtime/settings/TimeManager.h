#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/ManagerTable.h"

// The clock game time follows, in seconds. The interface's own reads the
// monotonic clock; the player's batch runs install the shell's stepped clock
// in its place, and tests stage frame lengths through one of their own.
class ITimeManagerClock
{
public:
    virtual ~ITimeManagerClock() = default;

    virtual double Now();
};
class TimeManager;
namespace time_manager
{
// The clock in place (see SetTimeManagerClock); never null.
extern ITimeManagerClock* g_Clock;
// The manager whose clocks scripts read straight from its fields while it
// sits in its slot (the time bindings vouch for it on a script's first read
// after any change of the slot); never null, so that an empty slot never
// matches, and cleared by that manager's destruction, so that a later
// object at the same address is vouched for anew.
extern std::atomic<const void*> g_ScriptReadableClocks;
} // namespace time_manager

// The six values that describe the current step of one clock.
struct TimeHolder
{
    double curTime = 0.0;
    double lastTime = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;
    float invDeltaTime = 0.0f;
};

// Owns game time: the frame clock and its delta, the fixed-step clock, the time
// scale, the cap on one frame's delta and the real time since start-up. The
// player loop calls Update once per frame and StepFixedTime until it answers
// false; everything else reads activeTime, so code inside a fixed step sees the
// fixed clock and code outside the frame clock. Main thread only.
class alignas(64) TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager, 5)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 0.33333334f;
    static constexpr float kMinimumFixedTimestep = 0.0001f;
    static constexpr float kMaximumFixedTimestep = 10.0f;
    static constexpr float kMaximumTimeScale = 100.0f;

    TimeManager(MemLabelId label, ObjectCreationMode mode);
    ~TimeManager() override;

    void Reset() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;

    void ResetTime(bool playing);
    // The frame update.
    virtual void Update();
    // Advances the fixed clock by one step when the frame clock is far enough ahead.
    bool StepFixedTime();
    // Accepts 0..100 inclusive; otherwise reports and keeps the old scale.
    void SetTimeScale(float scale);
    void DidFinishLoadingLevel();
    void RequestFirstFrameAfterReset() { m_FirstFrameAfterReset = true; }
    // Inline: fades and timers read real time every frame.
    double GetRealtimeSinceStartup() const { return time_manager::g_Clock->Now() - m_StartupTime; }

    // What scripts and the engine read.
    double GetCurTime() const { return m_ActiveTime.curTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curTime; }
    double GetFrameTime() const { return m_DynamicTime.curTime; }
    float GetFixedDeltaTime() const { return m_FixedTimestep; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    double GetTimeSinceLevelLoad() const { return m_DynamicTime.curTime + m_LevelLoadOffset; }
    double GetUnscaledTime() const { return m_RealtimeSinceStartup; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }

    // Where the clocks scripts read lie in the manager, in bytes from its
    // start: the frame's time (a double), its step (a float), the unscaled
    // time and step (doubles).
    struct ClockOffsets
    {
        uint32_t time, deltaTime, unscaledTime, unscaledDeltaTime;
    };
    ClockOffsets GetClockOffsets() const;

private:
    // Stored values outside what the clocks can run on go back to their
    // defaults (a NaN step would keep the fixed-step loop from ever ending).
    void RepairStoredValues();

    // The clock scripts read comes first, and the class is aligned to a cache
    // line, so that its delta time shares the line of the object's class bits:
    // a script reading the delta time touches one line of the manager, not
    // two, and the work between two such reads evicts both.
    TimeHolder m_ActiveTime;
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFixedFrame = true;
    int32_t m_FrameCount = 0;
    int32_t m_RenderedFrameCount = 0;
    double m_ZeroTime = 0.0;
    double m_StartupTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_RealtimeSinceStartup = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InsideFixedStep = false;
    float m_FixedTimestep = kDefaultFixedTimestep;
    float m_MaximumTimestep = kDefaultMaximumTimestep;
    float m_TimeScale = 1.0f;
};

// The manager in global manager slot 7 when it is of a class derived from
// TimeManager, or null.
TimeManager* GetDerivedTimeManagerPtr(Object* manager);
// The manager in global manager slot 7, or null. Every clock read of a frame
// comes through here (each script's delta time among them), and the slot
// holds a TimeManager itself: the exact class settles that inline, without
// the registry's derived-from table.
inline TimeManager* GetTimeManagerPtr()
{
    Object* manager = GetManagerFromTable(kManagerTimeManager);
    if (manager != nullptr && manager->GetStampedClassID() == TimeManager::kClassID)
        return static_cast<TimeManager*>(manager);
    return GetDerivedTimeManagerPtr(manager);
}
TimeManager& GetTimeManager();

// Installs the clock game time follows; null restores the interface's own
// (the monotonic clock). The caller keeps ownership.
void SetTimeManagerClock(ITimeManagerClock* clock);
