// The managed clocks over the bridge's own natives: whether read in place or
// through the bindings, they are the time manager's in its slot at the
// moment of the read, through frames, fixed steps, a stopped clock, an
// emptied slot, a swapped manager and one made anew after the last went.
#include <gtest/gtest.h>

#include "managed/engine/core/Time.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"

namespace
{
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

TimeManager* MakeManager()
{
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    time->ResetTime(true);
    return time;
}

class ManagedClocks : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = 0.0;
        SetTimeManagerClock(&g_TestClockTime);
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        for (TimeManager* time : {m_First, m_Second})
            if (time != nullptr)
                DeleteObjectLocked(time);
        SetTimeManagerClock(nullptr);
    }

    // The four clocks as scripts read them, against the manager's own.
    static void ExpectClocksOf(const TimeManager* time, const char* phase)
    {
        using TavroEngine::Time;
        const float expected[] = {
            time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f,
            time != nullptr ? time->GetDeltaTime() : 0.0f,
            time != nullptr ? static_cast<float>(time->GetUnscaledTime()) : 0.0f,
            time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f,
        };
        // Twice: the first read may vouch, the second is in place.
        for (int read = 0; read < 2; ++read)
        {
            EXPECT_EQ(Time::get_time(), expected[0]) << phase << " read " << read;
            EXPECT_EQ(Time::get_deltaTime(), expected[1]) << phase << " read " << read;
            EXPECT_EQ(Time::get_unscaledTime(), expected[2]) << phase << " read " << read;
            EXPECT_EQ(Time::get_unscaledDeltaTime(), expected[3]) << phase << " read " << read;
        }
    }

    TimeManager* m_First = nullptr;
    TimeManager* m_Second = nullptr;
};

TEST_F(ManagedClocks, ReadTheManagerInItsSlotThroughEveryChange)
{
    ExpectClocksOf(nullptr, "no manager");
    m_First = MakeManager();
    SetManagerPtrInTable(kManagerTimeManager, m_First);
    ExpectClocksOf(m_First, "reset");
    EXPECT_TRUE(TavroEngine::Time::ReadsClocksInPlace())
        << "the engine's clocks no longer lie where the managed reads look";

    g_Now = 0.25;
    m_First->Update();
    ExpectClocksOf(m_First, "frame");
    g_Now = 0.5;
    m_First->Update();
    ASSERT_TRUE(m_First->StepFixedTime());
    ExpectClocksOf(m_First, "inside a fixed step");
    while (m_First->StepFixedTime())
    {
    }
    ExpectClocksOf(m_First, "after the fixed steps");
    m_First->SetTimeScale(0.0f);
    g_Now = 0.75;
    m_First->Update();
    ExpectClocksOf(m_First, "stopped");

    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    ExpectClocksOf(nullptr, "emptied slot");

    m_Second = MakeManager();
    g_Now = 1.5;
    m_Second->Update();
    SetManagerPtrInTable(kManagerTimeManager, m_Second);
    ExpectClocksOf(m_Second, "another manager");
    SetManagerPtrInTable(kManagerTimeManager, m_First);
    ExpectClocksOf(m_First, "the first again");

    // Gone, then one made anew (which may take its address).
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(m_First);
    m_First = MakeManager();
    g_Now = 2.0;
    m_First->Update();
    SetManagerPtrInTable(kManagerTimeManager, m_First);
    ExpectClocksOf(m_First, "made anew");
}
} // namespace
