#pragma once

#include <pthread.h>

// The one process-wide main-thread identity: recorded during static construction
// and again by start-up, compared wherever code must know whether it runs on the
// main thread.
void SetMainThreadID(pthread_t thread);
pthread_t GetMainThreadID();
bool CurrentThreadIsMainThread();
