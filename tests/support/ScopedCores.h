#pragma once
// Limits the calling thread to its first `cores` allowed processors while it
// lives; threads it makes meanwhile, and processes it starts, inherit the
// limit. Threads that already run keep the processors they had, and a library
// that counted the processors before (Mesa counts them once a process) keeps
// its count. The processors allowed before come back at the end.
#include <sched.h>

class ScopedCores
{
public:
    explicit ScopedCores(int cores)
    {
        m_Valid = sched_getaffinity(0, sizeof(m_Previous), &m_Previous) == 0;
        if (!m_Valid)
            return;
        cpu_set_t limited;
        CPU_ZERO(&limited);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        {
            if (CPU_ISSET(cpu, &m_Previous))
            {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        }
        m_Cores = taken;
        m_Applied = taken > 0 && sched_setaffinity(0, sizeof(limited), &limited) == 0;
    }
    ~ScopedCores()
    {
        if (m_Valid)
            sched_setaffinity(0, sizeof(m_Previous), &m_Previous);
    }
    ScopedCores(const ScopedCores&) = delete;
    ScopedCores& operator=(const ScopedCores&) = delete;

    // The processors the limit names (those allowed, up to the number asked).
    int Cores() const { return m_Cores; }
    // Whether the calling thread now runs on those processors only.
    bool Applied() const { return m_Applied; }

private:
    cpu_set_t m_Previous;
    bool m_Valid = false;
    bool m_Applied = false;
    int m_Cores = 0;
};
