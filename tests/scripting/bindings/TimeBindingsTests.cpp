// The clock natives over the time manager in its slot: its doubles narrowed
// to floats, the scale handed on for the manager to check, a scale of 0
// stopping game time but not real time, and the clocks without a manager.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"
#include "tests/scripting/bindings/BindingCalls.h"
#include "tests/support/ReportCapture.h"

namespace
{
using FloatGetter = float (*)();

double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

// A time manager on a hand-moved clock in its slot while it lives.
class ClockedTimeManager
{
public:
    ClockedTimeManager()
    {
        g_Now = 0.0;
        SetTimeManagerClock(&TestClock);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
    }
    ~ClockedTimeManager()
    {
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
    }
    TimeManager& operator*() const { return *m_Time; }
    TimeManager* operator->() const { return m_Time; }

private:
    TimeManager* m_Time = nullptr;
};

float Get(const char* signature)
{
    return Resolve<FloatGetter>(signature)();
}

TEST(TimeBindings, DoublesAreNarrowedAndTheScaleGoesToTheManagerUnchanged)
{
    auto setScale = Resolve<void (*)(float)>("TavroEngine.Time::set_timeScale(System.Single)");
    {
        ClockedTimeManager time;
        g_Now = 0.1;
        time->Update();
        EXPECT_EQ(Get("TavroEngine.Time::get_unscaledDeltaTime()"), 0.1f);
        g_Now = 16777217.0; // not a float
        time->Update();
        EXPECT_EQ(Get("TavroEngine.Time::get_unscaledTime()"), 16777216.0f);
        g_Now = 3.0000000001;
        EXPECT_EQ(Get("TavroEngine.Time::get_realtimeSinceStartup()"), 3.0f);
        EXPECT_EQ(Get("TavroEngine.Time::get_time()"), static_cast<float>(time->GetCurTime()));
        EXPECT_EQ(Get("TavroEngine.Time::get_deltaTime()"), time->GetDeltaTime());
        EXPECT_EQ(Get("TavroEngine.Time::get_maximumDeltaTime()"), time->GetMaximumDeltaTime());
        // Only the manager refuses: a value the binding clamped or dropped
        // would not reach its error.
        ReportCapture log;
        setScale(100.5f);
        setScale(NAN);
        EXPECT_EQ(log.CountContaining("Time.timeScale is out of range. Needs to be between 0 and 100."), 2);
        setScale(0.5f);
        EXPECT_EQ(time->GetTimeScale(), 0.5f);
    }

    // No time manager: clocks at 0, the scale at 1.
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    EXPECT_EQ(Get("TavroEngine.Time::get_time()"), 0.0f);
    EXPECT_EQ(Get("TavroEngine.Time::get_deltaTime()"), 0.0f);
    EXPECT_EQ(Get("TavroEngine.Time::get_timeScale()"), 1.0f);
    setScale(0.5f);
    EXPECT_EQ(Get("TavroEngine.Time::get_timeScale()"), 1.0f);
}

TEST(TimeBindings, AScaleOfZeroStopsGameTimeButNotRealTime)
{
    auto setScale = Resolve<void (*)(float)>("TavroEngine.Time::set_timeScale(System.Single)");
    ClockedTimeManager time;
    g_Now = 10.0;
    time->ResetTime(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        g_Now += 0.1;
        time->Update();
    }
    EXPECT_NEAR(Get("TavroEngine.Time::get_deltaTime()"), 0.1f, 1e-5f);
    ReportCapture log;
    setScale(0.0f);
    setScale(100.5f); // refused, the scale stays 0
    EXPECT_EQ(log.CountContaining("Time.timeScale is out of range. Needs to be between 0 and 100."), 1);
    EXPECT_EQ(Get("TavroEngine.Time::get_timeScale()"), 0.0f);
    const float before = Get("TavroEngine.Time::get_time()");
    g_Now += 0.1;
    time->Update();
    EXPECT_EQ(Get("TavroEngine.Time::get_deltaTime()"), 0.0f);
    EXPECT_EQ(Get("TavroEngine.Time::get_time()"), before);
    EXPECT_NEAR(Get("TavroEngine.Time::get_unscaledDeltaTime()"), 0.1f, 1e-5f);
    EXPECT_NEAR(Get("TavroEngine.Time::get_realtimeSinceStartup()"),
                Get("TavroEngine.Time::get_unscaledTime()"), 1e-6f);
}
} // namespace
