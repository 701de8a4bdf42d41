#include "runtime/foundation/threads/MonotonicClock.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace
{
// The counter is the monotonic clock in nanoseconds; the scale turns counter
// ticks into seconds. Both are set once, by the first call.
std::atomic<uint64_t> g_StartStamp{0};
std::atomic<double> g_Scale{0.0};

uint64_t ReadCounter()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}
} // namespace

double GetMonotonicTimeSeconds()
{
    if (g_StartStamp.load(std::memory_order_acquire) == 0)
    {
        timespec resolution;
        if (clock_getres(CLOCK_MONOTONIC, &resolution) == 0)
            g_Scale.store(double(1) * 1e-9 / double(1), std::memory_order_relaxed);
        g_StartStamp.store(ReadCounter(), std::memory_order_release);
    }
    uint64_t start = g_StartStamp.load(std::memory_order_acquire);
    return double(int64_t(ReadCounter() - start)) * g_Scale.load(std::memory_order_relaxed);
}
