/*
 * Runs the selected benchmarks once and then works out the requested ratios from results kept
 * while the table was being printed. The command line, extended with default flags, goes to the
 * benchmark library, which hands finished runs to the reporter. The reporter files each usable run
 * under its name, either as a timing or as an error message. PrintRatios looks both sides up by
 * those names, so it can only run after the benchmarks have finished. Times are converted to
 * nanoseconds when stored, so runs shown in different units can be divided.
 */
#include "bench/support/BenchRatio.h"

#include <unistd.h>

#include <cmath>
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
    // Kept as the run reports them, not scaled by its time unit as the two times are.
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
            // A failed run leaves a message and no timing, which lets PrintRatios say why a ratio
            // is missing.
            if (run.error_occurred)
            {
                m_Errors[run.run_name.str()] = run.error_message;
                continue;
            }
            // With five repetitions the library also reports aggregates such as mean and stddev;
            // only the median passes. A run made once has no median, so its one measurement is
            // taken instead.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            // The adjusted times are per iteration in the run's own unit: 3 ms becomes 3 * 1e6 ns.
            double scale = NanosecondsPerUnit(run.time_unit);
            Timing timing{run.GetAdjustedRealTime() * scale, run.GetAdjustedCPUTime() * scale, {}};
            for (const auto& [name, counter] : run.counters)
                timing.counters[name] = counter.value;
            // run_name carries no aggregate suffix, so the median is found under the plain name
            // that a BenchRatio gives.
            m_Timings[run.run_name.str()] = std::move(timing);
        }
    }

    const Timing* Find(const char* name) const
    {
        auto found = m_Timings.find(name);
        return found != m_Timings.end() ? &found->second : nullptr;
    }

    // Why the run stopped, when it ended in an error.
    const std::string* Error(const char* name) const
    {
        auto found = m_Errors.find(name);
        return found != m_Errors.end() ? &found->second : nullptr;
    }

private:
    std::map<std::string, Timing> m_Timings;
    std::map<std::string, std::string> m_Errors;
};

// Compares only the flag's length, so "--benchmark_repetitions" also matches
// "--benchmark_repetitions=3".
bool HasFlag(int argc, char** argv, const char* flag)
{
    size_t length = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, length) == 0)
            return true;
    return false;
}

// A counter of the run in nanoseconds per iteration; 0 when it has none.
double CounterOf(const Timing& timing, const char* name)
{
    // The 0 for a missing counter makes PrintRatios leave the ratio out instead of dividing by it.
    auto counter = timing.counters.find(name);
    return counter != timing.counters.end() ? counter->second : 0;
}

void PrintHeader(bool& header)
{
    if (!header)
        std::printf("\nRatios (medians, real time per iteration unless noted):\n");
    header = true;
}

// Every line of a ratio reads "title  value x ...  goal ... verdict" (or
// "(no goal)", or "not measured: why"), the form scripts/bench-all gathers.
void PrintRatios(const RatioReporter& reporter, const BenchRatio* ratios, size_t count)
{
    bool header = false;
    for (size_t i = 0; i < count; ++i)
    {
        const BenchRatio& ratio = ratios[i];
        // A counter lives in the measured run, so that run is looked up for both sides; the
        // counter's own name would match no run.
        const char* reference = ratio.referenceIsCounter ? ratio.measured : ratio.reference;
        const std::string* error = reporter.Error(ratio.measured);
        if (error == nullptr)
            error = reporter.Error(reference);
        if (error != nullptr)
        {
            PrintHeader(header);
            std::printf("  %-58s not measured: %s\n", ratio.title, error->c_str());
            continue;
        }
        const Timing* measuredTiming = reporter.Find(ratio.measured);
        const Timing* referenceTiming = reporter.Find(reference);
        // A side that did not run, for instance because a filter excluded it, drops the ratio
        // without a line.
        if (measuredTiming == nullptr || referenceTiming == nullptr)
            continue;
        double m = ratio.time == BenchTime::kReal ? measuredTiming->real : measuredTiming->cpu;
        double r = ratio.time == BenchTime::kReal ? referenceTiming->real : referenceTiming->cpu;
        if (ratio.measuredCounter != nullptr)
            m = CounterOf(*measuredTiming, ratio.measuredCounter);
        if (ratio.referenceIsCounter)
            r = CounterOf(*measuredTiming, ratio.reference);
        if (m <= 0 || r <= 0)
            continue;
        PrintHeader(header);
        bool faster = ratio.kind == BenchGoal::kAtLeastFaster;
        // With 50 ns measured and 200 ns for the reference, the first form gives 4.00x faster and
        // the second 0.25x the time.
        double value = faster ? r / m : m / r;
        // Small ratios keep two significant digits. The verdict reads the
        // ratio as printed: "1.00x" against a goal of 1.00x is met.
        int decimals = value < 0.1 ? 4 : 2;
        // Has to follow decimals, or the verdict would read another figure than the one printed:
        // 0.01234 becomes 123.4, rounds to 123 and is judged as 0.0123.
        double scale = decimals == 4 ? 1e4 : 1e2;
        double shown = std::round(value * scale) / scale;
        if (ratio.goal <= 0)
        {
            std::printf("  %-58s %7.*fx %s  (no goal)\n", ratio.title, decimals, value,
                        faster ? "faster" : "the time");
        }
        else
        {
            bool met = faster ? shown >= ratio.goal : shown <= ratio.goal;
            std::printf("  %-58s %7.*fx %s  goal %s %.2fx  %s\n", ratio.title, decimals, value,
                        faster ? "faster" : "the time", faster ? "at least" : "at most", ratio.goal,
                        met ? "met" : "MISSED");
        }
        if (ratio.measuredCounter != nullptr)
            std::printf("      %s: its %s / its %s (in the same iterations)\n", ratio.measured,
                        ratio.measuredCounter, ratio.reference);
        else if (ratio.referenceIsCounter)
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
    // args holds pointers into this string and the next, so both must outlive the library's use of
    // args.
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only") &&
        !HasFlag(argc, argv, "--benchmark_display_aggregates_only"))
        args.push_back(aggregates.data());
    // Counted before the closing null is added, so that the null ends the array without being
    // taken for an argument.
    int count_ = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count_, args.data());
    // Initialize has removed the flags it knows and lowered count_; anything left besides the
    // program name ends the run here, before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(count_, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, ratios, count);
    benchmark::Shutdown();
    return 0;
}
