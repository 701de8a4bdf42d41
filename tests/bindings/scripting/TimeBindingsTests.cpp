// The clock natives over the time manager in its slot: its doubles narrowed
// to floats, the scale handed on for the manager to check, a scale of 0
// stopping game time but not real time, and the clocks without a manager.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"
#include "tests/bindings/BindingCalls.h"
#include "tests/support/ReportCapture.h"

namespace TimeBindingsTests
{
namespace
{
using FloatGetter = float (*)();

double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}
class TestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TestClock(); }
};
TestClockTime g_TestClockTime;

// A time manager on a hand-moved clock in its slot while it lives.
class ClockedTimeManager
{
public:
    ClockedTimeManager()
    {
        g_Now = 0.0;
        SetTimeManagerClock(&g_TestClockTime);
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
// As the managed side declares it.
struct ClockPlaces
{
    const void* const* managerSlot;
    const std::atomic<const void*>* readableClocks;
    uint32_t time, deltaTime, unscaledTime, unscaledDeltaTime;
};
using VouchCall = int32_t (*)(ClockPlaces*);

template <typename T> T ReadAt(const void* manager, uint32_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(manager) + offset, sizeof value);
    return value;
}

// A script reads the clocks at the places vouched for: they must be the
// manager's own clocks in every phase of its frame, and the vouching must
// end with the manager (an object later at its address is not vouched for).
TEST(TimeBindings, TheVouchedPlacesAreTheManagersClocksUntilItGoes)
{
    auto vouch =
        Resolve<VouchCall>("TavroEngine.Time::INTERNAL_VouchForClocks(TavroEngine.Time/ClockPlaces*)");
    ClockPlaces places{};
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    EXPECT_EQ(vouch(&places), 0);
    EXPECT_EQ(places.managerSlot, nullptr) << "nothing to vouch for leaves the places untouched";
    EXPECT_EQ(vouch(nullptr), 0);

    const std::atomic<const void*>* readable = nullptr;
    {
        ClockedTimeManager time;
        ASSERT_EQ(vouch(&places), 1);
        readable = places.readableClocks;
        ASSERT_NE(readable, nullptr);
        EXPECT_EQ(*places.managerSlot, static_cast<const void*>(&*time));
        EXPECT_EQ(readable->load(), static_cast<const void*>(&*time));
        auto expectClocks = [&](const char* phase)
        {
            const void* m = *places.managerSlot;
            EXPECT_EQ(ReadAt<double>(m, places.time), time->GetCurTime()) << phase;
            EXPECT_EQ(ReadAt<float>(m, places.deltaTime), time->GetDeltaTime()) << phase;
            EXPECT_EQ(ReadAt<double>(m, places.unscaledTime), time->GetUnscaledTime()) << phase;
            EXPECT_EQ(ReadAt<double>(m, places.unscaledDeltaTime), time->GetUnscaledDeltaTime()) << phase;
        };
        g_Now = 0.25;
        time->Update();
        expectClocks("frame");
        g_Now = 0.5;
        time->Update();
        ASSERT_TRUE(time->StepFixedTime());
        EXPECT_EQ(ReadAt<float>(*places.managerSlot, places.deltaTime), time->GetFixedDeltaTime());
        expectClocks("fixed step");
        while (time->StepFixedTime())
        {
        }
        expectClocks("after the fixed steps");
        time->SetTimeScale(0.0f);
        g_Now = 0.75;
        time->Update();
        expectClocks("stopped");
    }
    EXPECT_NE(readable->load(), nullptr) << "an empty slot must never match";
    ClockedTimeManager next;
    EXPECT_NE(readable->load(), static_cast<const void*>(&*next))
        << "a new manager waits for its own vouching";
    EXPECT_EQ(vouch(&places), 1);
    EXPECT_EQ(readable->load(), static_cast<const void*>(&*next));
}
} // namespace
} // namespace TimeBindingsTests
