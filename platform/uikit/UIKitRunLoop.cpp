#include "platform/uikit/UIKitRunLoop.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace
{
double MonotonicNow(void*)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void MonotonicWait(void*, double time)
{
    double seconds = time - MonotonicNow(nullptr);
    if (seconds <= 0.0)
        return;
    timespec wait;
    wait.tv_sec = time_t(seconds);
    wait.tv_nsec = long((seconds - double(wait.tv_sec)) * 1e9);
    nanosleep(&wait, nullptr);
}

UIKitClock g_Clock = {&MonotonicNow, &MonotonicWait, nullptr};

void WaitUntil(double time)
{
    g_Clock.waitUntil(g_Clock.user, time);
}
} // namespace

void UIKitSetClock(const UIKitClock* clock)
{
    g_Clock = clock != nullptr ? *clock : UIKitClock{&MonotonicNow, &MonotonicWait, nullptr};
}

UIKitSteppedClock::UIKitSteppedClock(double start) : m_Now(start), m_Hooks{&NowOf, &WaitUntil, this}
{
    UIKitSetClock(&m_Hooks);
}

UIKitSteppedClock::~UIKitSteppedClock()
{
    UIKitSetClock(nullptr);
}

void UIKitSteppedClock::WaitUntil(void* user, double time)
{
    auto* clock = static_cast<UIKitSteppedClock*>(user);
    if (time > clock->m_Now)
        clock->m_Now = time;
}

double UIKitNow()
{
    return g_Clock.now(g_Clock.user);
}

UIKitRunLoop& UIKitRunLoop::Main()
{
    static UIKitRunLoop runLoop;
    return runLoop;
}

void UIKitRunLoop::PerformAfterDelay(double delay, std::function<void()> work)
{
    m_Timed.push_back(Timed{UIKitNow() + std::max(delay, 0.0), m_Order++, std::move(work)});
}

void UIKitRunLoop::DispatchAsync(std::function<void()> work)
{
    m_Queue.push_back(std::move(work));
}

void UIKitRunLoop::SetPassObserver(std::function<void()> observer)
{
    m_PassObserver = std::move(observer);
}

double UIKitRunLoop::NextSourceTime() const
{
    double next = HUGE_VAL;
    if (!m_Queue.empty())
        return -HUGE_VAL;
    for (const Timed& timed : m_Timed)
        next = std::min(next, timed.time);
    for (const UIKitDisplayLink* link : m_Links)
    {
        if (!link->IsPaused())
            next = std::min(next, link->NextFireTime());
    }
    return next;
}

bool UIKitRunLoop::RunOnce(double deadline)
{
    double now = UIKitNow();
    double next = NextSourceTime();
    if (next > now)
    {
        if (deadline <= now)
            return false;
        double until = std::min(next, deadline);
        if (std::isinf(until))
            return false;
        WaitUntil(until);
        now = UIKitNow();
    }
    bool ran = false;
    // The queue first, as it stood when the pass began.
    std::vector<std::function<void()>> queue;
    queue.swap(m_Queue);
    for (std::function<void()>& work : queue)
    {
        work();
        ran = true;
    }
    // Due performs, earliest first; those they schedule wait for the next pass.
    std::vector<Timed> due;
    for (size_t i = 0; i < m_Timed.size();)
    {
        if (m_Timed[i].time <= now)
        {
            due.push_back(std::move(m_Timed[i]));
            m_Timed.erase(m_Timed.begin() + long(i));
        }
        else
            ++i;
    }
    std::sort(due.begin(), due.end(),
              [](const Timed& a, const Timed& b)
              { return a.time != b.time ? a.time < b.time : a.order < b.order; });
    for (Timed& timed : due)
    {
        timed.work();
        ran = true;
    }
    std::vector<UIKitDisplayLink*> links = m_Links;
    for (UIKitDisplayLink* link : links)
    {
        if (std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end())
            continue;
        if (!link->IsPaused() && link->NextFireTime() <= now)
        {
            link->Fire(now);
            ran = true;
        }
    }
    return ran;
}

void UIKitRunLoop::Run()
{
    m_Stopped = false;
    while (!m_Stopped)
    {
        if (!RunOnce(HUGE_VAL) && std::isinf(NextSourceTime()))
            break; // nothing left that could ever run
        if (m_PassObserver)
            m_PassObserver();
    }
}

void UIKitRunLoop::Stop()
{
    m_Stopped = true;
}

void UIKitRunLoop::Reset()
{
    m_Timed.clear();
    m_Queue.clear();
    for (UIKitDisplayLink* link : m_Links)
        link->Invalidate();
    m_Links.clear();
    m_PassObserver = nullptr;
    m_Stopped = false;
}

void UIKitRunLoop::AddDisplayLink(UIKitDisplayLink* link)
{
    if (std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end())
        m_Links.push_back(link);
}

void UIKitRunLoop::RemoveDisplayLink(UIKitDisplayLink* link)
{
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
}

UIKitDisplayLink::UIKitDisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}

UIKitDisplayLink::~UIKitDisplayLink()
{
    Invalidate();
}

void UIKitDisplayLink::AddToRunLoop(UIKitRunLoop& runLoop)
{
    m_RunLoop = &runLoop;
    // The first tick is the next refresh that the interval allows.
    m_NextFire = UIKitNow() + double(m_FrameInterval) / kUIKitDisplayRefreshRate;
    runLoop.AddDisplayLink(this);
}

void UIKitDisplayLink::Invalidate()
{
    if (m_RunLoop != nullptr)
    {
        UIKitRunLoop* runLoop = m_RunLoop;
        m_RunLoop = nullptr;
        runLoop->RemoveDisplayLink(this);
    }
}

void UIKitDisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

void UIKitDisplayLink::Fire(double now)
{
    const double period = double(m_FrameInterval) / kUIKitDisplayRefreshRate;
    m_NextFire += period;
    if (m_NextFire <= now)
        m_NextFire = now + period; // late: skipped ticks are not queued
    ++m_FireCount;
    if (m_Target)
        m_Target();
}
