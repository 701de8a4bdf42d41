/*
 * Drives a TimeManager with a clock that stands still until a test moves it, so frame times, fixed
 * steps and repaired settings can be compared with exact numbers. The fixture installs that clock,
 * creates a manager and resets it; Frame then moves the clock and updates the manager, and
 * FixedSteps runs the fixed steps that have become due. Two updates after a reset are special: the
 * first advances nothing and the second advances one set step, so most tests spend these before
 * they measure. Tests that reach the manager through the manager table put it in its slot and take
 * it out again before the fixture deletes it.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// The clock the tests move by hand.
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

// The three stored values of a time manager record.
struct StoredTime
{
    // Plain floats can carry NaN, infinity or an out-of-range scale into a file, which
    // SetTimeScale would refuse to take.
    float fixed, maximum, scale;
    static const char* GetTypeString() { return "TimeManager"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(fixed, "Fixed Timestep");
        transfer.Transfer(maximum, "Maximum Allowed Timestep");
        transfer.Transfer(scale, "m_TimeScale");
    }
};

class TimeManagerTest : public ::testing::Test
{
protected:
    // Starting at 100 instead of 0 makes a time counted from clock zero, and not from the reset,
    // come out wrong by 100. The clock is installed before ResetTime, so the reset already runs on
    // it.
    void SetUp() override
    {
        g_Now = 100.0;
        SetTimeManagerClock(&g_TestClockTime);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        ASSERT_NE(m_Time, nullptr);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        // The manager is deleted while its clock is still installed, and the clock is withdrawn
        // afterwards.
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
    }
    // One frame that took the given real time.
    void Frame(double seconds)
    {
        // The clock moves before Update, so the update sees these seconds as the time since the
        // update before it. Frame(0.0) is therefore a full frame that took no time.
        g_Now += seconds;
        m_Time->Update();
    }
    // Runs until StepFixedTime returns false, which also leaves the manager outside a fixed step.
    // A test that wants to look inside a step calls StepFixedTime once itself.
    int FixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* m_Time = nullptr;
};
TEST_F(TimeManagerTest, TheShaderRuntimeReadsItsTimeFromTheManager)
{
    Object* previous = GetManagerFromTable(kManagerTimeManager);
    SetManagerPtrInTable(kManagerTimeManager, m_Time);
    Frame(0.0);
    Frame(0.01);
    Frame(0.03);
    EXPECT_EQ(GetShaderTime().currentTime, float(m_Time->GetTimeSinceLevelLoad()));
    // Rules out that the comparison above holds just because both sides are 0.
    EXPECT_GT(GetShaderTime().currentTime, 0.0f);
    EXPECT_EQ(GetShaderTime().deltaTime, m_Time->GetDeltaTime());
    EXPECT_EQ(GetShaderTime().smoothDeltaTime, m_Time->GetSmoothDeltaTime());
    // With the slot empty the shader time falls back to 0 instead of keeping the last values read.
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    EXPECT_EQ(GetShaderTime().currentTime, 0.0f);
    EXPECT_EQ(GetShaderTime().deltaTime, 0.0f);
    SetManagerPtrInTable(kManagerTimeManager, previous);
}
} // namespace

// The second update ignores the real 0.5 seconds: at scale 2.5 it advances 2.5 * 0.02 = 0.05. The
// product is taken in float and then widened, because the comparison is exact.
TEST_F(TimeManagerTest, TheFirstFrameAdvancesNothingAndTheSecondOneStepOfTheScale)
{
    for (float scale : {1.0f, 2.5f})
    {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        // The second pass expects a frame count of 1 again, so this reset has to restart the
        // counters while keeping the scale set just before.
        m_Time->ResetTime(true);
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
        Frame(0.5);
        EXPECT_EQ(m_Time->GetFrameTime(), 0.0);
        EXPECT_EQ(m_Time->GetFrameCount(), 1);
        Frame(0.5);
        EXPECT_EQ(m_Time->GetFrameTime(), double(scale * 0.02f));
        EXPECT_EQ(m_Time->GetDeltaTime(), scale * 0.02f);
        EXPECT_EQ(m_Time->GetFrameCount(), 2);
        EXPECT_EQ(m_Time->GetRenderedFrameCount(), 2);
    }
}

// The frames advance 0, 0.02, 0.03, 0.33333334 and 0.05, about 0.43333 in all.
TEST_F(TimeManagerTest, WithScaleOneGameTimeIsRealTimeLessWhatWasClamped)
{
    Frame(0.0);
    Frame(0.01); // first frame after the reset: exactly 0.02
    Frame(0.03);
    Frame(2.0); // clamped to the maximum step
    Frame(0.05);
    double clamped = 2.0 - double(m_Time->GetMaximumDeltaTime());
    // This is negative, 0.01 - 0.02 = -0.01, so subtracting it below adds the 0.01 that the first
    // step gave beyond real time.
    double shiftedByFirstStep = 0.01 - double(0.02f);
    EXPECT_NEAR(m_Time->GetFrameTime(), 0.01 + 0.03 + 2.0 + 0.05 - clamped - shiftedByFirstStep, 1e-12);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.05f, 1e-6);
    // Unscaled time is neither clamped nor given the set first step: 0.01 + 0.03 + 2.0 + 0.05 =
    // 2.09.
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 2.09, 1e-12);
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.05, 1e-12);
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 2.09, 1e-12);
}

TEST_F(TimeManagerTest, ALongFrameIsCappedAndItsFixedStepsCoverTheAdvance)
{
    Frame(0.0);
    Frame(0.02);
    EXPECT_EQ(FixedSteps(), 2); // the first one at fixed time 0, then 0.02
    double before = m_Time->GetFrameTime();
    Frame(2.0);
    // A few floats widened to double add up without rounding, so the difference can be tested for
    // equality.
    EXPECT_EQ(m_Time->GetFrameTime() - before, double(0.33333334f));
    int steps = FixedSteps();
    // 0.33333334 / 0.02 is about 16.7, so either 16 or 17 steps can cover the advance, depending
    // on where the fixed clock stood.
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetFrameTime());
    // Together with the line above: the fixed clock never passes the frame clock and trails it by
    // less than one step, as in 0.34 <= 0.3533 < 0.36.
    EXPECT_GT(m_Time->GetFixedTime() + double(m_Time->GetFixedDeltaTime()), m_Time->GetFrameTime());
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFrameTime());
}

TEST_F(TimeManagerTest, InsideAFixedStepEverythingReadsTheFixedClock)
{
    Frame(0.0);
    Frame(0.02);
    // An advance of 0.05 differs from the fixed step of 0.02, so the delta read below shows which
    // clock answered.
    Frame(0.05);
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(GetDelayedCallClock().GetCurrentTime(), 0.0); // no manager in slot 7
}

TEST_F(TimeManagerTest, FramesCloserThanTheSmallestStepAdvanceByItTimesTheScale)
{
    m_Time->SetTimeScale(3.0f);
    Frame(0.0);
    // Spends the set step that follows a reset; the next frame is the first one measured by the
    // clock.
    Frame(0.0);
    double before = m_Time->GetFrameTime();
    // One microsecond is below the smallest step of 0.00001, so the advance is 3 * 0.00001 =
    // 0.00003 and its inverse about 33333.
    Frame(0.000001);
    EXPECT_EQ(m_Time->GetFrameTime() - before, double(3.0f * 0.00001f));
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0f / (3.0f * 0.00001f));
}

// The first fixed step is due at time 0, where a stopped clock stands, so it still runs once. The
// next would be due at 0.02, which is never reached. The inverse delta reads 1, since a delta of 0
// has no inverse.
TEST_F(TimeManagerTest, AStoppedClockRunsOneFirstFixedStepAndThenNone)
{
    m_Time->SetTimeScale(0.0f);
    Frame(0.0);
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(0.1);
        EXPECT_EQ(m_Time->GetFrameTime(), 0.0);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        EXPECT_EQ(FixedSteps(), frame == 0 ? 1 : 0);
    }
}

TEST_F(TimeManagerTest, TheScaleMustLieBetweenZeroAndOneHundred)
{
    struct Row
    {
        float scale;
        bool accepted;
    };
    // Both ends of the range are accepted. NaN needs its own row because its comparisons are
    // false, so a test for "below 0 or above 100" would let it through.
    const Row rows[] = {{100.0f, true},         {0.0f, true},
                        {100.5f, false},        {-0.1f, false},
                        {std::nanf(""), false}, {std::numeric_limits<float>::infinity(), false}};
    for (const Row& row : rows)
    {
        m_Time->SetTimeScale(7.0f);
        // Created after the scale of 7 is set, so it counts just the reports of the call under
        // test.
        ReportCapture log;
        m_Time->SetTimeScale(row.scale);
        EXPECT_EQ(m_Time->GetTimeScale(), row.accepted ? row.scale : 7.0f) << row.scale;
        EXPECT_EQ(log.CountContaining("Time.timeScale is out of range. Needs to be between 0 and 100."),
                  row.accepted ? 0 : 1)
            << row.scale;
    }
}

// The time since the load counts from the 0.06 or so reached here, while the frame time itself
// goes on from that value.
TEST_F(TimeManagerTest, ALevelLoadRestartsTheFrameTimingAndTheTimeSinceTheLoad)
{
    Frame(0.0);
    Frame(0.02);
    Frame(0.04);
    double atLoad = m_Time->GetFrameTime();
    m_Time->DidFinishLoadingLevel();
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    Frame(0.5); // cleared first-frame flag, no advance
    EXPECT_EQ(m_Time->GetFrameTime(), atLoad);
    Frame(0.5); // then exactly one 0.02 step
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), double(0.02f));
}

// Unlike after a level load, the very next frame already advances 0.02. Without the request, the
// 30 seconds would count as a capped step of 0.33333334.
TEST_F(TimeManagerTest, PausingCountsTheResumedFrameAsOneShortStep)
{
    Frame(0.0);
    Frame(0.02);
    double before = m_Time->GetFrameTime();
    m_Time->RequestFirstFrameAfterReset();
    Frame(30.0); // the time spent paused
    EXPECT_EQ(m_Time->GetFrameTime() - before, double(0.02f));
}

TEST_F(TimeManagerTest, StoredValuesTheClocksCannotRunOnAreRepairedOnLoad)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float fixed, maximum, scale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    // A fixed step that is not finite becomes 0.02, and others are held between 0.0001 and 10. The
    // maximum is then compared with the repaired step: a stored 20 and 0.1 give 10 and 10, not 20.
    // A scale outside 0 to 100 becomes 1.
    const Row rows[] = {
        {0.02f, 0.33333334f, 1.0f, 0.02f, 0.33333334f, 1.0f}, // stored as made
        {nan, 0.1f, 1.0f, 0.02f, 0.1f, 1.0f},
        {inf, 0.1f, 1.0f, 0.02f, 0.1f, 1.0f},
        {-inf, 0.1f, 1.0f, 0.02f, 0.1f, 1.0f},
        {0.0f, 0.1f, 1.0f, 0.0001f, 0.1f, 1.0f},
        {20.0f, 0.1f, 1.0f, 10.0f, 10.0f, 1.0f},
        {0.05f, nan, 2.0f, 0.05f, 0.33333334f, 2.0f},
        {0.05f, 0.01f, 2.0f, 0.05f, 0.05f, 2.0f},
        {0.02f, 0.1f, nan, 0.02f, 0.1f, 1.0f},
        {0.02f, 0.1f, -1.0f, 0.02f, 0.1f, 1.0f},
        {0.02f, 0.1f, 200.0f, 0.02f, 0.1f, 1.0f},
    };
    TemporaryFolder folder;
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(i);
        // The values as a file stores them, read back through the persistent manager.
        StoredTime stored{row.fixed, row.maximum, row.scale};
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        // The record takes the manager's class ID and type name but the plain values of
        // StoredTime, so loading it creates a real TimeManager that has to repair them.
        writer.AddValue(1, TimeManager::kClassID, "TimeManager", stored);
        std::string path = folder / ("time" + std::to_string(i));
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        CreatePathNamePersistentManager();
        int32_t id = GetPersistentManager().InstanceIDForPathAndLocalID(path.c_str(), 1);
        TimeManager* loaded = dynamic_object_cast<TimeManager>(InstanceIDToObject(id));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetFixedDeltaTime(), row.expectedFixed);
        EXPECT_EQ(loaded->GetMaximumDeltaTime(), row.expectedMaximum);
        EXPECT_EQ(loaded->GetTimeScale(), row.expectedScale);
        // The inverse must come from the repaired step: a stored 0 gives 1 / 0.0001 = 10000, not
        // infinity.
        EXPECT_FLOAT_EQ(loaded->GetFixedTimeHolder().invDeltaTime, 1.0f / row.expectedFixed);

        // The fixed-step loop of a long frame ends.
        loaded->ResetTime(true);
        // The first two updates use up the special frames after the reset, so the 5 seconds below
        // are capped by the loaded maximum.
        g_Now += 1.0;
        loaded->Update();
        g_Now += 1.0;
        loaded->Update();
        g_Now += 5.0;
        loaded->Update();
        int steps = 0;
        // The bound turns a loop that would not end into a failure. The smallest step needs about
        // 0.1 / 0.0001 = 1000 steps for the long frame, far below it.
        while (loaded->StepFixedTime() && steps < 1000000)
            ++steps;
        EXPECT_LT(steps, 1000000);
        DeleteObjectLocked(loaded);
        DestroyPersistentManager();
    }
}

TEST_F(TimeManagerTest, TheDelayedCallsReadTheClocksOfTheManagerInItsSlot)
{
    SetManagerPtrInTable(kManagerTimeManager, m_Time);
    Frame(0.0);
    Frame(0.02);
    Frame(0.03);
    DelayedCallClock& clock = GetDelayedCallClock();
    EXPECT_EQ(clock.GetFrameTime(), m_Time->GetFrameTime());
    EXPECT_EQ(clock.GetFrameCount(), 3);
    // Once inside a fixed step, the current time of the delayed calls switches from the frame
    // clock to the fixed clock.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(clock.GetCurrentTime(), m_Time->GetFixedTime());
    EXPECT_EQ(clock.GetFixedTime(), m_Time->GetFixedTime());
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
}

TEST_F(TimeManagerTest, ResetRestoresTheThreeStoredDefaults)
{
    // Moves the scale off its default first, so that the 1 expected below can only come from
    // Reset.
    m_Time->SetTimeScale(4.0f);
    m_Time->Reset();
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1.0f);
}
