#pragma once

// Seconds since the first call in this process, from a clock that never goes
// back and does not follow changes of the wall clock. The first call (made on
// the main thread at start-up) returns about 0.
double GetMonotonicTimeSeconds();
