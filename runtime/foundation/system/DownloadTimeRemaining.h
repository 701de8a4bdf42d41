#pragma once

#include <cstdint>

// Seconds a download still needs: the bytes still missing over the average
// rate since the request was made at start (GetMonotonicTimeSeconds). Bytes
// beyond what was expected count as none missing; with nothing received yet
// the rate is 0 and the estimate positive infinity.
double EstimateDownloadTimeRemaining(int32_t received, int32_t expected, double start);
// The same with the clock reading given.
double EstimateDownloadTimeRemainingAt(int32_t received, int32_t expected, double start, double now);
