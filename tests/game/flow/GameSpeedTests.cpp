// The stage's pace: speed modes, the slow-motion eases on unscaled time, the
// pitch that follows, the pause toggle, holds, focus loss and the freeze once
// the result is settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "game/audio/GameSound.h"
#include "game/board/CrowdMap.h"
#include "game/board/Route.h"
#include "managed/engine/core/Time.h"
#include "tests/game/flow/StageFlowScene.h"

using game::GameFlowManager;
using TavroEngine::Time;

namespace GameSpeedTests
{
namespace
{
class GameSpeedTest : public StageFlowScene
{
protected:
    // Leaves each test in a running battle with one frame taken, so that an ease started at once
    // has a last unscaled frame time for its first step.
    void SetUp() override
    {
        StageFlowScene::SetUp();
        MakeStage(0, 1);
        StartFlow();
        m_Stage->StartBattle();
        Step(0.05);
    }
};

// The cases run in order on one stage and each inherits the chosen speed of the one before. Mode 0
// stops the clock but keeps the choice, 1 and 2 set it, and the unknown modes 5, 9 and -1 run at 1
// whatever their value while the 3 chosen before them stays.
TEST_F(GameSpeedTest, EachModeSetsItsTimeScale)
{
    struct Case
    {
        int32_t mode;
        float value;
        float scale;
        float chosen;
    };
    const Case cases[] = {
        {0, 1.0f, 0.0f, 1.0f}, {2, 2.0f, 2.0f, 2.0f}, {1, 1.0f, 1.0f, 1.0f},  {2, 3.0f, 3.0f, 3.0f},
        {5, 1.0f, 1.0f, 3.0f}, {9, 4.0f, 1.0f, 3.0f}, {-1, 4.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        const int32_t refreshes = m_Hud->toggleRefreshes;
        // A pitch no mode would set shows whether the call touches it: a stop leaves the 0.5, a
        // scale of 1 or more restores 1.
        game::GameSound::SetPitch(0.5f);
        m_Stage->SetSpeedMode(c.mode, c.value);
        EXPECT_FLOAT_EQ(Time::get_timeScale(), c.scale) << c.mode;
        EXPECT_FLOAT_EQ(m_Stage->get_ChosenSpeed(), c.chosen) << c.mode;
        EXPECT_FLOAT_EQ(game::GameSound::GetPitch(), c.scale >= 1.0f ? 1.0f : 0.5f) << c.mode;
        EXPECT_EQ(m_Hud->toggleRefreshes, refreshes + 1) << c.mode;
    }
}

// Below normal speed the pitch is 0.6 + 0.4 x scale, so 0.2 gives 0.68 and a stop 0.6; from 1
// upwards it stays at 1.
TEST_F(GameSpeedTest, ThePitchFollowsTheScaleBelowNormalSpeed)
{
    for (auto [scale, pitch] :
         {std::pair{0.2f, 0.68f}, {0.5f, 0.8f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {0.0f, 0.6f}})
        EXPECT_NEAR(GameFlowManager::PitchForScale(scale), pitch, 1e-6f) << scale;
}

// Mode 3 eases to 0.2 within a second, passed here at 1.1 s. Mode 4 eases back within 0.3 s to the
// speed chosen before, 2, and not to the 1 passed with it.
TEST_F(GameSpeedTest, SlowMotionEasesInOverASecondAndOutToTheChosenSpeed)
{
    m_Stage->SetSpeedMode(2, 2.0f);
    m_Stage->SetSpeedMode(3, 1.0f);
    EXPECT_TRUE(m_Stage->get_SlowMotion());
    RunFor(0.5, 0.05);
    const float halfway = Time::get_timeScale();
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 2.0f);
    RunFor(0.6, 0.05);
    EXPECT_FLOAT_EQ(Time::get_timeScale(), 0.2f);
    EXPECT_NEAR(game::GameSound::GetPitch(), 0.68f, 1e-6f);

    m_Stage->SetSpeedMode(4, 1.0f);
    EXPECT_FALSE(m_Stage->get_SlowMotion());
    RunFor(0.4, 0.05);
    EXPECT_FLOAT_EQ(Time::get_timeScale(), 2.0f);
    EXPECT_FLOAT_EQ(game::GameSound::GetPitch(), 1.0f);
}

// SetSpeedMode takes the ease's first step itself, with the last unscaled frame time, so the scale
// has moved before the next frame. Where the start already equals the target, the step leaves it
// unchanged.
TEST_F(GameSpeedTest, ASwitchTakesItsFirstStepAtOnceFromTheScaleInForce)
{
    // Slow motion on and off from a speed of 2, and each again once its
    // ease is through (the scale then stays exactly as it is).
    struct Case
    {
        int32_t mode;
        bool settleSlowMotionFirst;
        float target;
        float seconds;
    };
    const Case cases[] = {
        {3, false, 0.2f, 1.0f},
        {3, true, 0.2f, 1.0f},
        {4, true, 2.0f, 0.3f},
        {4, false, 2.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        m_Stage->SetSpeedMode(2, 2.0f);
        if (c.settleSlowMotionFirst)
        {
            m_Stage->SetSpeedMode(3, 1.0f);
            RunFor(1.2, 0.05);
        }
        const float start = Time::get_timeScale();
        const float dt = Time::get_unscaledDeltaTime();
        game::GameSound::SetPitch(0.5f);
        const int32_t refreshes = m_Hud->toggleRefreshes;
        m_Stage->SetSpeedMode(c.mode, 1.0f);
        // 1.57 is just under half of pi, so the nested sines run from 0 to almost 1. With a frame
        // of 0.05 s, slow motion from 2 has h of about 0.123 and lands near 1.78; leaving it from
        // 0.2 over 0.3 s has h of about 0.395 and lands near 0.91.
        const float h = std::sin(std::sin(std::min(dt, c.seconds) / c.seconds * 1.57f) * 1.57f);
        const float expected = start + h * (c.target - start);
        // Compared exactly, so the formula above must keep the order of operations and the single
        // precision of the ease it mirrors.
        EXPECT_EQ(Time::get_timeScale(), expected) << c.mode << " " << c.settleSlowMotionFirst;
        EXPECT_FLOAT_EQ(game::GameSound::GetPitch(),
                        expected >= 1.0f ? 1.0f : GameFlowManager::PitchForScale(expected))
            << c.mode << " " << c.settleSlowMotionFirst;
        EXPECT_EQ(m_Hud->toggleRefreshes, refreshes + 1);
        // The ease runs to its end and refreshes the toggle there.
        RunFor(c.seconds + 0.2, 0.05);
        EXPECT_FLOAT_EQ(Time::get_timeScale(), c.target) << c.mode << " " << c.settleSlowMotionFirst;
        EXPECT_GT(m_Hud->toggleRefreshes, refreshes + 1);
    }
}

// StartTimeEaseFrom must end in the same state as setting the ease's fields by hand and taking one
// StepTimeEaseFrom. The grid includes durations of zero and below, and a step of negative zero,
// where a shortcut for an empty step could differ.
TEST_F(GameSpeedTest, AnEaseStartedWithAStepOfNoTimeLeavesWhatItsFirstStepLeaves)
{
    // Each start against the same ease's general step from its start, bit
    // for bit: the scale answered and in force, the pitch and the ease.
    struct Outcome
    {
        uint32_t answered, inForce, pitch, elapsed;
        bool running;
        int32_t refreshes; // the HUD toggle's refreshes it made
    };
    // Bits tell +0 from -0, which compare equal as floats, and let two identical NaNs match, which
    // as floats would not.
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    auto outcome = [&](float answered, int32_t refreshesBefore)
    {
        return Outcome{bits(answered),
                       bits(Time::get_timeScale()),
                       bits(game::GameSound::GetPitch()),
                       bits(m_Stage->timeEaseElapsed),
                       m_Stage->timeEaseRunning,
                       m_Hud->toggleRefreshes - refreshesBefore};
    };
    for (float now : {2.0f, 1.0f, 0.2f, 0.0f})
        for (float target : {0.2f, 2.0f, 1.0f, 100.0f})
            for (float seconds : {1.0f, 0.3f, 0.0f, -1.0f})
                for (float step : {0.0f, -0.0f})
                {
                    Time::set_timeScale(now);
                    game::GameSound::SetPitch(0.5f);
                    int32_t refreshes = m_Hud->toggleRefreshes;
                    // The ease starts while the argument is evaluated, so outcome reads the clock,
                    // pitch and fields after it has run.
                    const Outcome started =
                        outcome(m_Stage->StartTimeEaseFrom(now, target, seconds, step), refreshes);

                    // The first run has changed the clock and the pitch; both go back so that the
                    // second starts from the same state.
                    Time::set_timeScale(now);
                    game::GameSound::SetPitch(0.5f);
                    refreshes = m_Hud->toggleRefreshes;
                    m_Stage->timeEaseStart = now;
                    m_Stage->timeEaseTarget = target;
                    m_Stage->timeEaseSeconds = seconds;
                    m_Stage->timeEaseElapsed = 0.0f;
                    m_Stage->timeEaseRunning = true;
                    const Outcome stepped = outcome(m_Stage->StepTimeEaseFrom(step, now), refreshes);
                    const std::string name = std::to_string(now) + " to " + std::to_string(target) +
                                             " over " + std::to_string(seconds) +
                                             (std::signbit(step) ? " -0" : " +0");
                    EXPECT_EQ(started.answered, stepped.answered) << name;
                    EXPECT_EQ(started.inForce, stepped.inForce) << name;
                    EXPECT_EQ(started.pitch, stepped.pitch) << name;
                    EXPECT_EQ(started.elapsed, stepped.elapsed) << name;
                    EXPECT_EQ(started.running, stepped.running) << name;
                    EXPECT_EQ(started.refreshes, stepped.refreshes) << name;
                }
}

// The second after the stop outlasts what is left of the ease, so an ease still running would have
// moved the scale off 0.
TEST_F(GameSpeedTest, ANewModeStopsAnEaseInProgress)
{
    m_Stage->SetSpeedMode(3, 1.0f);
    RunFor(0.3, 0.05);
    m_Stage->SetSpeedMode(0, 1.0f);
    RunFor(1.0, 0.05);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
}

// While the clock stands, mode 3 records slow motion without easing. The resume then goes straight
// to 0.2 and sets the chosen speed to 1, which is why leaving slow motion ends at 1 and not at the
// earlier 3.
TEST_F(GameSpeedTest, ResumingFromAPauseReturnsToNormalOrSlowMotion)
{
    m_Stage->SetSpeedMode(2, 3.0f);
    m_Stage->TogglePause();
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_EQ(m_Hud->drawerToggles, 1);
    m_Stage->SetSpeedMode(3, 1.0f); // the build menu opened while paused
    RunFor(1.2, 0.05);
    EXPECT_EQ(Time::get_timeScale(), 0.0f) << "only the flag changes while stopped";
    m_Stage->TogglePause();
    EXPECT_FLOAT_EQ(Time::get_timeScale(), 0.2f);
    EXPECT_FLOAT_EQ(m_Stage->get_ChosenSpeed(), 1.0f) << "the fast speed is lost on resume";
    m_Stage->SetSpeedMode(4, 1.0f);
    RunFor(0.4, 0.05);
    EXPECT_FLOAT_EQ(Time::get_timeScale(), 1.0f);
}

TEST_F(GameSpeedTest, AHoldStopsTheStageAndItsReleaseResumes)
{
    m_Stage->SetPaused(true);
    EXPECT_TRUE(m_Stage->get_Paused());
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    m_Stage->TogglePause();
    EXPECT_EQ(Time::get_timeScale(), 0.0f) << "the toggle does nothing while held";
    m_Stage->SetPaused(false);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
}

// Losing focus must not act as a toggle, or a second loss would set a stopped game running.
// Regaining focus does not resume it either.
TEST_F(GameSpeedTest, LosingFocusPausesOnlyARunningGame)
{
    m_Stage->OnApplicationFocus(false);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_TRUE(m_Hud->get_PausedByButton());

    m_Hud->SetPausedByButton(false);
    m_Stage->OnApplicationFocus(false);
    EXPECT_EQ(Time::get_timeScale(), 0.0f) << "a stopped game stays stopped";
    m_Stage->OnApplicationFocus(true);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
}

// The requests cover a stop, the pause toggle and slow motion; the unchanged refresh count shows
// that they return before reaching the HUD.
TEST_F(GameSpeedTest, ASettledStageIgnoresEverySpeedRequest)
{
    m_Stage->SetSpeedMode(2, 3.0f);
    m_Waves->allWavesDone = true;
    Step(0.05);
    ASSERT_TRUE(m_Stage->get_StageEnded());
    EXPECT_EQ(Time::get_timeScale(), 1.0f) << "the clear resets the speed first";
    const int32_t refreshes = m_Hud->toggleRefreshes;
    m_Stage->SetSpeedMode(0, 1.0f);
    m_Stage->TogglePause();
    m_Stage->SetSpeedMode(3, 1.0f);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_EQ(m_Hud->toggleRefreshes, refreshes);
}

TEST_F(GameSpeedTest, LeavingTheStageResetsTheClockRoutesAndSounds)
{
    m_Stage->SetSpeedMode(0, 1.0f);
    game::Route::s_Counter = 5;
    // A crowd the battle left: a member, a frame's report read.
    game::CrowdMap::Reset();
    game::CrowdMap::Join(0.5f, 0.5f);
    game::CrowdMap::ReportPosition(0.1f, 0.5f, 0.5f);
    // The swap turns the report just made into the one ReadCount sees; without it there would be
    // nothing for the reset to clear.
    GameFlowManager::SwapFrameCounters();
    ASSERT_EQ(game::CrowdMap::ReadCount(), 1);
    const int32_t stops = game::GameSound::stopAllCount;
    const int32_t resumes = game::GameSound::resumeCount;
    GameFlowManager::ResetForExit();
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_EQ(game::Route::s_Counter, 0);
    EXPECT_EQ(game::CrowdMap::ReadCount(), 0);
    EXPECT_EQ(game::GameSound::stopAllCount, stops + 1);
    EXPECT_EQ(game::GameSound::resumeCount, resumes + 1);
}
} // namespace
} // namespace GameSpeedTests
