#include "bench/support/BenchRatio.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kDefaultRepetitions = 5;

double NanosecondsPerUnit(benchmark::TimeUnit unit)
{
    switch (unit)
    {
    case benchmark::kNanosecond:
        return 1.0;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kSecond:
        return 1e9;
    }
    return 1.0;
}

struct Timing
{
    double real = 0; // nanoseconds per iteration
    double cpu = 0;
    std::map<std::string, double> counters;
};

// The console table as usual; besides, the median of every run (or the single
// measurement when the run was not repeated) is kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
        {
            if (run.error_occurred)
                continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            double scale = NanosecondsPerUnit(run.time_unit);
            Timing timing{run.GetAdjustedRealTime() * scale, run.GetAdjustedCPUTime() * scale, {}};
            for (const auto& [name, counter] : run.counters)
                timing.counters[name] = counter.value;
            m_Timings[run.run_name.str()] = std::move(timing);
        }
    }

    const Timing* Find(const char* name) const
    {
        auto found = m_Timings.find(name);
        return found != m_Timings.end() ? &found->second : nullptr;
    }

private:
    std::map<std::string, Timing> m_Timings;
};

bool HasFlag(int argc, char** argv, const char* flag)
{
    size_t length = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, length) == 0)
            return true;
    return false;
}

void PrintRatios(const RatioReporter& reporter, const BenchRatio* ratios, size_t count)
{
    bool header = false;
    for (size_t i = 0; i < count; ++i)
    {
        const BenchRatio& ratio = ratios[i];
        const Timing* measured = reporter.Find(ratio.measured);
        const Timing* reference = ratio.referenceIsCounter ? measured : reporter.Find(ratio.reference);
        if (measured == nullptr || reference == nullptr)
            continue;
        double m = ratio.time == BenchTime::kReal ? measured->real : measured->cpu;
        double r = ratio.time == BenchTime::kReal ? reference->real : reference->cpu;
        if (ratio.referenceIsCounter)
        {
            auto counter = measured->counters.find(ratio.reference);
            r = counter != measured->counters.end() ? counter->second : 0;
        }
        if (m <= 0 || r <= 0)
            continue;
        if (!header)
        {
            std::printf("\nRatios (medians, real time per iteration unless noted):\n");
            header = true;
        }
        bool faster = ratio.kind == BenchGoal::kAtLeastFaster;
        double value = faster ? r / m : m / r;
        if (ratio.goal <= 0)
        {
            std::printf("  %-58s %7.2fx %s  (no goal)\n", ratio.title, value, faster ? "faster" : "the time");
        }
        else
        {
            bool met = faster ? value >= ratio.goal : value <= ratio.goal;
            std::printf("  %-58s %7.2fx %s  goal %s %.2fx  %s\n", ratio.title, value,
                        faster ? "faster" : "the time", faster ? "at least" : "at most", ratio.goal,
                        met ? "met" : "MISSED");
        }
        if (ratio.referenceIsCounter)
            std::printf("      %s / its %s (timed beside it)\n", ratio.measured, ratio.reference);
        else
            std::printf("      %s / %s%s\n", ratio.measured, ratio.reference,
                        ratio.time == BenchTime::kCpu ? " (cpu time)" : "");
    }
    std::fflush(stdout);
}
} // namespace

int RunBenchmarksWithRatios(int argc, char** argv, const BenchRatio* ratios, size_t count)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only") &&
        !HasFlag(argc, argv, "--benchmark_display_aggregates_only"))
        args.push_back(aggregates.data());
    int count_ = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count_, args.data());
    if (benchmark::ReportUnrecognizedArguments(count_, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, ratios, count);
    benchmark::Shutdown();
    return 0;
}
