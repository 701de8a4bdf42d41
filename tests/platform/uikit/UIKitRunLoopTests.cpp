/*
 * Runs UIKitRunLoop pass by pass and checks which work is done in each pass and how far the clock
 * has moved. The loop takes its time from a process-wide clock that the fixture installs and
 * removes around each test. RunOnce does what is due or waits for it up to its deadline, and
 * answers whether anything ran. Display links join a loop with AddToRunLoop and call back into
 * counters local to a test, so they are invalidated or destroyed before those go.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitRunLoop.h"

// The run loop and its display links on a hand-stepped clock: waiting moves
// the clock, so nothing here sleeps.
namespace
{
struct ManualClock
{
    double now = 100.0;
    int waits = 0;
};

double Now(void* user)
{
    return static_cast<ManualClock*>(user)->now;
}

// A time already passed leaves the clock alone, so it never runs backwards. Every call is counted,
// which lets a test prove that the loop did not wait at all.
void WaitUntil(void* user, double time)
{
    ManualClock* clock = static_cast<ManualClock*>(user);
    clock->now = std::max(clock->now, time);
    ++clock->waits;
}

class RunLoop : public ::testing::Test
{
protected:
    void SetUp() override { UIKitSetClock(&m_Hooks); }
    void TearDown() override
    {
        // The loop is emptied while the manual clock is still installed; only then is the clock
        // given back, since its hooks live in this fixture.
        m_Loop.Reset();
        UIKitSetClock(nullptr);
    }

    ManualClock m_Clock;
    // Holds the address of m_Clock, and the static functions above cast it back to that type.
    UIKitClock m_Hooks{&Now, &WaitUntil, &m_Clock};
    UIKitRunLoop m_Loop;
};
} // namespace

TEST_F(RunLoop, ALinkFiresOnEveryIntervalthRefreshAndNotWhilePaused)
{
    struct Row
    {
        int interval;
        double period;
    };
    // An interval of 0 behaves as 1. For an interval of 3, three ticks move the clock by 3 * 3/60
    // = 0.15 seconds.
    for (const Row& row : {Row{1, 1.0 / 60.0}, Row{2, 2.0 / 60.0}, Row{3, 3.0 / 60.0}, Row{0, 1.0 / 60.0}})
    {
        int ticks = 0;
        UIKitDisplayLink link([&] { ++ticks; });
        link.SetFrameInterval(row.interval);
        const double start = m_Clock.now;
        link.AddToRunLoop(m_Loop);
        // The deadline is far off, so each pass waits for the next tick and returns after that
        // one.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(m_Loop.RunOnce(start + 100.0));
        EXPECT_EQ(ticks, 3) << row.interval;
        EXPECT_NEAR(m_Clock.now - start, 3 * row.period, 1e-9) << row.interval;
        link.SetPaused(true);
        EXPECT_FALSE(m_Loop.RunOnce(m_Clock.now)); // nothing due, and no wait past the deadline
        EXPECT_EQ(ticks, 3);
        link.Invalidate();
    }
}

TEST_F(RunLoop, ALateTickFiresOnceAndIsNotQueued)
{
    int ticks = 0;
    UIKitDisplayLink link([&] { ++ticks; });
    link.SetFrameInterval(2);
    link.AddToRunLoop(m_Loop);
    // A period is 2/60 of a second, so one second holds thirty of them; the link must fire once
    // for all of these and then be due a full period later.
    m_Clock.now += 1.0; // thirty periods missed
    m_Loop.RunOnce(m_Clock.now);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(m_Loop.RunOnce(m_Clock.now));
    EXPECT_NEAR(link.NextFireTime() - m_Clock.now, 2.0 / 60.0, 1e-9);
}

TEST_F(RunLoop, DeferredWorkRunsInOrderAtTheNextPassAndAPastDeadlineNeverWaits)
{
    std::vector<std::string> ran;
    m_Loop.PerformAfterDelay(0.5, [&] { ran.push_back("later"); });
    m_Loop.PerformAfterDelay(0.0, [&] { ran.push_back("now"); });
    m_Loop.DispatchAsync([&] { ran.push_back("queue"); });
    // The deadline has passed already, but work that is due still runs. The dispatched block comes
    // before the delayed one although it was added last, and "later" stays behind.
    EXPECT_TRUE(m_Loop.RunOnce(m_Clock.now - 1.0));
    EXPECT_EQ(ran, (std::vector<std::string>{"queue", "now"}));
    EXPECT_EQ(m_Clock.waits, 0);
    EXPECT_FALSE(m_Loop.RunOnce(m_Clock.now - 1.0));
    // Now the deadline lies beyond the half second, so the loop waits exactly once and then runs
    // the rest.
    EXPECT_TRUE(m_Loop.RunOnce(m_Clock.now + 10.0));
    EXPECT_EQ(ran.back(), "later");
    EXPECT_EQ(m_Clock.waits, 1);
}

TEST_F(RunLoop, RunEndsAtStopAndWhenNothingIsLeftThatCouldRun)
{
    int passes = 0;
    m_Loop.SetPassObserver([&] { ++passes; });
    m_Loop.DispatchAsync([] {});
    // Returns by itself after one pass, as nothing is left once the empty block has run.
    m_Loop.Run();
    EXPECT_EQ(passes, 1);
    int ticks = 0;
    // An active link always has a next tick, so this second run would go on for ever without the
    // call to Stop.
    UIKitDisplayLink link(
        [&]
        {
            if (++ticks == 4)
                m_Loop.Stop();
        });
    link.AddToRunLoop(m_Loop);
    m_Loop.Run();
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(m_Loop.IsStopped());
}

// The headless player's clock: a frame's wait moves it on by exactly the
// link's interval, never by what the machine took.
TEST(SteppedClock, EachFrameAdvancesItByExactlyTheLinksInterval)
{
    UIKitRunLoop loop;
    std::vector<double> fired;
    {
        // Constructing the clock also installs it, as UIKitNow answers with its time at once.
        UIKitSteppedClock clock(1000.0);
        EXPECT_EQ(UIKitNow(), 1000.0);
        UIKitDisplayLink link([&] { fired.push_back(UIKitNow()); });
        link.SetFrameInterval(2);
        link.AddToRunLoop(loop);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(loop.RunOnce(1e9));
        link.Invalidate();
        // A wait for a time already passed leaves it where it is.
        const double before = clock.Now();
        loop.PerformAfterDelay(0.0, [] {});
        loop.RunOnce(before - 5.0);
        EXPECT_EQ(clock.Now(), before);
        // The loop was declared outside this block and outlives the clock, so it is emptied while
        // the clock is still there.
        loop.Reset();
    }
    ASSERT_EQ(fired.size(), 4u);
    // Only the gaps between ticks are compared, so the test does not fix when the first one comes.
    for (size_t i = 1; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 2.0 / 60.0, 1e-9) << i;
}
