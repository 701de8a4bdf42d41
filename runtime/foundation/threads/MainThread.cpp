/*
 * Holds one thread identity: the thread that ran static initialization, until SetMainThreadID
 * replaces it.
 */
#include "runtime/foundation/threads/MainThread.h"

namespace
{
pthread_t g_MainThread = pthread_self();
}

void SetMainThreadID(pthread_t thread)
{
    g_MainThread = thread;
}

pthread_t GetMainThreadID()
{
    return g_MainThread;
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThread) != 0;
}
