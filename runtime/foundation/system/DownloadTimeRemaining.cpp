#include "runtime/foundation/system/DownloadTimeRemaining.h"

#include "runtime/foundation/threads/MonotonicClock.h"

namespace
{
// A rate measured over less time than this says nothing yet.
constexpr double kShortestElapsedSeconds = 0.1;
} // namespace

double EstimateDownloadTimeRemaining(int32_t received, int32_t expected, double start)
{
    return EstimateDownloadTimeRemainingAt(received, expected, start, GetMonotonicTimeSeconds());
}

double EstimateDownloadTimeRemainingAt(int32_t received, int32_t expected, double start, double now)
{
    // The difference wraps as 32-bit arithmetic does rather than overflow.
    int32_t remaining = int32_t(uint32_t(expected) - uint32_t(received));
    if (remaining < 0)
        remaining = 0;
    double elapsed = now - start;
    if (elapsed < kShortestElapsedSeconds)
        elapsed = kShortestElapsedSeconds;
    double rate = double(received) / elapsed;
    return double(remaining) / rate;
}
