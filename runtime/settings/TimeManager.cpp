/*
 * Turns clock readings into the frame, fixed-step and unscaled times the engine reads. Update
 * moves the frame clock, then StepFixedTime is repeated to let the fixed clock catch up with it.
 * Both copy the clock they moved into m_ActiveTime, and the last, refused fixed step puts the
 * frame clock back there. m_ZeroTime ties game time to the real clock and is rebased as frames
 * advance, so capped or scaled time is not made up later.
 */
#include "runtime/settings/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

namespace
{
constexpr float kFirstFrameAfterResetStep = 0.02f;
constexpr float kMinimumFrameStep = 0.00001f;
constexpr float kUnitScaleTolerance = 0.000001f;
constexpr float kSmoothingDecay = 0.8f;
constexpr float kSmoothingGain = 0.2f;

} // namespace

double ITimeManagerClock::Now()
{
    return GetMonotonicTimeSeconds();
}

namespace time_manager
{
namespace
{
ITimeManagerClock g_MonotonicClock;
}
ITimeManagerClock* g_Clock = &g_MonotonicClock;
namespace
{
// Only the address matters: it stands for no manager and cannot equal the address of a live one.
const char kNoReadableClocks = 0;
}
std::atomic<const void*> g_ScriptReadableClocks{&kNoReadableClocks};
} // namespace time_manager
using time_manager::g_Clock;

namespace
{
double Now()
{
    return g_Clock->Now();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(TimeManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    ResetTime(IsPlayModeActive());
}

TimeManager::~TimeManager()
{
    const void* self = static_cast<const Object*>(this);
    // Clears the entry only if it still names this manager; another manager's entry stays.
    time_manager::g_ScriptReadableClocks.compare_exchange_strong(self, &time_manager::kNoReadableClocks);
}

TimeManager::ClockOffsets TimeManager::GetClockOffsets() const
{
    const char* base = reinterpret_cast<const char*>(static_cast<const Object*>(this));
    auto at = [base](const void* field)
    { return static_cast<uint32_t>(static_cast<const char*>(field) - base); };
    return {at(&m_ActiveTime.curTime), at(&m_ActiveTime.deltaTime), at(&m_RealtimeSinceStartup),
            at(&m_UnscaledDeltaTime)};
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTimestep = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
}

void TimeManager::RepairStoredValues()
{
    // Non-finite values go first because NaN passes through std::clamp and std::max unchanged.
    if (!std::isfinite(m_FixedTimestep))
        m_FixedTimestep = kDefaultFixedTimestep;
    if (!std::isfinite(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumTimestep;
    if (!std::isfinite(m_TimeScale) || m_TimeScale < 0.0f || m_TimeScale > kMaximumTimeScale)
        m_TimeScale = 1.0f;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    RepairStoredValues();
    m_FixedTimestep = std::clamp(m_FixedTimestep, kMinimumFixedTimestep, kMaximumFixedTimestep);
    // Uses the step clamped just above: a stored step of 0.5 raises a maximum of 0.333 to 0.5, so
    // one frame can cover a whole step.
    m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTimestep);
}

void TimeManager::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Nothing runs CheckConsistency on a manager read at start-up, and a step
    // the clocks cannot run on must never reach StepFixedTime.
    CheckConsistency();
    m_FixedTime.deltaTime = m_FixedTimestep;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTimestep;
    m_FixedTime.smoothDeltaTime = m_FixedTimestep;
}

void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime.curTime = 0.0;
    m_DynamicTime.lastTime = 0.0;
    m_DynamicTime.deltaTime = playing ? kFirstFrameAfterResetStep : 0.0f;
    m_DynamicTime.invDeltaTime = playing ? 1.0f / kFirstFrameAfterResetStep : 0.0f;
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.curTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.deltaTime = m_FixedTimestep;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTimestep;

    m_ActiveTime = m_DynamicTime;

    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
    m_FirstFixedFrame = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;

    m_ZeroTime = Now();
    m_StartupTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
    m_RealtimeSinceStartup = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    double now = Now();
    double sample = now - m_StartupTime;
    // Must precede the next assignment, which overwrites the previous sample.
    m_UnscaledDeltaTime = sample - m_RealtimeSinceStartup;
    m_RealtimeSinceStartup = sample;

    // The first frame only takes the real-time sample; game time stays put, and the next frame
    // advances by the nominal 0.02 step.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    double cur = m_DynamicTime.curTime;
    double t;
    if (m_FirstFrameAfterReset)
    {
        t = cur + double(m_TimeScale * kFirstFrameAfterResetStep);
    }
    else
    {
        // Real time since the last rebase. With a maximum of 0.333 and scale 1, a one-second stall
        // advances game time by 0.333. At unit scale the clock difference is used directly, which
        // avoids rounding through float.
        double d = (now - m_ZeroTime) - cur;
        if (d > double(m_MaximumTimestep))
            t = cur + double(m_TimeScale * m_MaximumTimestep);
        else if (d < double(kMinimumFrameStep))
            t = cur + double(m_TimeScale * kMinimumFrameStep);
        else if (std::fabs(m_TimeScale - 1.0f) <= kUnitScaleTolerance)
            t = now - m_ZeroTime;
        else
            t = cur + double(m_TimeScale * float(d));
    }

    m_DynamicTime.lastTime = cur;
    m_DynamicTime.curTime = t;
    m_DynamicTime.deltaTime = float(t - cur);
    m_DynamicTime.invDeltaTime =
        m_DynamicTime.deltaTime > kMinimumFrameStep ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    // The weight corrects the average while it has few samples: from 0 it becomes 0.2, so k is 1
    // and the first delta is taken whole; next it is 0.36 and k about 0.56, settling towards 0.2.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * kSmoothingDecay + kSmoothingGain;
    float k = kSmoothingGain / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    // Rebasing makes the next frame measure from here, dropping time cut off by the cap or scale.
    m_ZeroTime = now - t;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        // The nominal step was no measurement, so the next real delta replaces it in the average.
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedTime.curTime + double(m_FixedTimestep);
    // With a 0.02 step and frame time 0.05, the steps run at 0, 0.02 and 0.04; 0.06 lies ahead and
    // ends the loop. The first step runs unconditionally and does not advance the clock.
    if (next > m_DynamicTime.curTime && !m_FirstFixedFrame)
    {
        m_ActiveTime = m_DynamicTime;
        m_InsideFixedStep = false;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.curTime;
    if (!m_FirstFixedFrame)
        m_FixedTime.curTime = next;
    m_ActiveTime = m_FixedTime;
    m_InsideFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN fails both comparisons and so is reported as well.
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
    {
        m_TimeScale = scale;
        return;
    }
    ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::DidFinishLoadingLevel()
{
    // Cancels the current frame time, so time since level load restarts at zero while game time
    // runs on.
    m_LevelLoadOffset = -m_DynamicTime.curTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
}

TimeManager* GetDerivedTimeManagerPtr(Object* manager)
{
    return dynamic_object_cast<TimeManager>(manager);
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

void SetTimeManagerClock(ITimeManagerClock* clock)
{
    g_Clock = clock != nullptr ? clock : &time_manager::g_MonotonicClock;
}
