#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The main run loop and its sources: timers, delayed performs, the main
// dispatch queue and display links. Time comes from an injectable clock, so
// tests step it by hand and never sleep; the default clock is the monotonic
// clock and waiting really waits. Main thread only.

// The clock: now() in seconds, and waitUntil(time), which returns once now()
// has reached time (a hand-stepped clock simply moves there).
struct UIKitClock
{
    double (*now)(void* user) = nullptr;
    void (*waitUntil)(void* user, double time) = nullptr;
    void* user = nullptr;
};

// Installs a clock (null restores the monotonic one).
void UIKitSetClock(const UIKitClock* clock);
double UIKitNow();

// A clock that never waits: waiting moves it on to the time waited for. A
// headless run on it advances by exactly what its sources ask (a display
// link's frame interval a frame) however fast or loaded the machine is.
// Installed while it lives.
class UIKitSteppedClock
{
public:
    explicit UIKitSteppedClock(double start);
    ~UIKitSteppedClock();
    UIKitSteppedClock(const UIKitSteppedClock&) = delete;
    UIKitSteppedClock& operator=(const UIKitSteppedClock&) = delete;

    double Now() const { return m_Now; }

private:
    static double NowOf(void* user) { return static_cast<UIKitSteppedClock*>(user)->m_Now; }
    static void WaitUntil(void* user, double time);

    double m_Now;
    UIKitClock m_Hooks;
};

// The display's refresh rate: display links fire on multiples of its period.
constexpr double kUIKitDisplayRefreshRate = 60.0;

class UIKitDisplayLink;

class UIKitRunLoop
{
public:
    static UIKitRunLoop& Main();

    // Runs once, after delay seconds (0: after the current pass).
    void PerformAfterDelay(double delay, std::function<void()> work);
    // The main dispatch queue: runs at the next pass, in order.
    void DispatchAsync(std::function<void()> work);
    // Called after every pass of Run (the host's frame bookkeeping).
    void SetPassObserver(std::function<void()> observer);

    // One pass: whatever is due runs; when nothing is due and the deadline
    // lies ahead, waits for the next source up to the deadline. True when
    // something ran. A deadline in the past never waits.
    bool RunOnce(double deadline);
    // Passes until Stop.
    void Run();
    void Stop();
    bool IsStopped() const { return m_Stopped; }
    // Forgets every source (tests and the end of the application).
    void Reset();

    // Display links register here through UIKitDisplayLink::AddToRunLoop.
    void AddDisplayLink(UIKitDisplayLink* link);
    void RemoveDisplayLink(UIKitDisplayLink* link);

private:
    struct Timed
    {
        double time;
        uint64_t order;
        std::function<void()> work;
    };

    double NextSourceTime() const;

    std::vector<Timed> m_Timed;
    std::vector<std::function<void()>> m_Queue;
    std::vector<UIKitDisplayLink*> m_Links;
    std::function<void()> m_PassObserver;
    uint64_t m_Order = 0;
    bool m_Stopped = false;
};

// A timer fired on the display's refresh: every frameInterval periods of
// the 60 Hz refresh. A late tick is not queued: the link fires once and goes
// on from the next period.
class UIKitDisplayLink
{
public:
    explicit UIKitDisplayLink(std::function<void()> target);
    ~UIKitDisplayLink();
    UIKitDisplayLink(const UIKitDisplayLink&) = delete;
    UIKitDisplayLink& operator=(const UIKitDisplayLink&) = delete;

    void AddToRunLoop(UIKitRunLoop& runLoop);
    void Invalidate();
    // Values below 1 are taken as 1.
    void SetFrameInterval(int interval);
    int GetFrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // When the next tick is due; the run loop fires it.
    double NextFireTime() const { return m_NextFire; }
    void Fire(double now);
    uint64_t GetFireCount() const { return m_FireCount; }

private:
    std::function<void()> m_Target;
    UIKitRunLoop* m_RunLoop = nullptr;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    double m_NextFire = 0.0;
    uint64_t m_FireCount = 0;
};
