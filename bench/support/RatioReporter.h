#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console reporter that also keeps each run's processor time (the machine
// may be shared, and waiting is no cost of the code measured), so that a
// benchmark program can print the ratio of a run to its peer after the runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                m_Time[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // "ratio <what>: <measured / peer> (...)"; nothing when either did not run.
    void PrintRatio(const char* what, const char* measured, const char* peer) const
    {
        auto m = m_Time.find(measured);
        auto p = m_Time.find(peer);
        if (m == m_Time.end() || p == m_Time.end() || p->second <= 0)
            return;
        std::printf("ratio %s: %.2f (%s %.2f, %s %.2f, in the runs' time unit)\n", what,
                    m->second / p->second, measured, m->second, peer, p->second);
    }

private:
    std::map<std::string, double> m_Time;
};
