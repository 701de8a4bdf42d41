#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// The preparation of a side that needs none: its stretch is timed as one.
struct NothingToPrepare
{
    void operator()() const {}
};

namespace timed_beside
{
using Clock = std::chrono::steady_clock;

// Seconds taken by stretch runs of work in a row.
template <class Work> double TimeStretch(int stretch, Work& work)
{
    auto start = Clock::now();
    for (int i = 0; i < stretch; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds taken by stretch runs of work, each after an untimed preparation.
template <class Prepare, class Work> double TimeStretch(int stretch, Prepare& prepare, Work& work)
{
    Clock::duration total{};
    for (int i = 0; i < stretch; ++i)
    {
        prepare();
        auto start = Clock::now();
        work();
        total += Clock::now() - start;
    }
    return std::chrono::duration<double>(total).count();
}

template <class Work> double TimeStretch(int stretch, NothingToPrepare&, Work& work)
{
    return TimeStretch(stretch, work);
}

// The alternation: timeMeasured and timeReference each time one stretch of
// their side and return its seconds.
template <class TimeMeasured, class TimeReference>
void Alternate(benchmark::State& state, int units, const char* counter, TimeMeasured timeMeasured,
               TimeReference timeReference)
{
    double referenceSeconds = 0;
    bool referenceFirst = true;
    for (auto _ : state)
    {
        double own;
        if (referenceFirst)
        {
            referenceSeconds += timeReference();
            own = timeMeasured();
        }
        else
        {
            own = timeMeasured();
            referenceSeconds += timeReference();
        }
        referenceFirst = !referenceFirst;
        state.SetIterationTime(own / units);
    }
    state.counters[counter] = referenceSeconds * 1e9 / units / double(state.iterations());
}
} // namespace timed_beside

// Times a measured piece of work and its reference beside each other in one
// thread: a stretch of each side in turn, the side that goes first
// alternating. This machine's processors do not all run at one speed, and two
// separate runs can land on different ones; timed alternately, both sides see
// the same processor at the same moment. Each side runs stretch times in a
// row; an iteration's (manual) time is the measured side's stretch divided by
// units, and the reference's time over as many units, in nanoseconds, is the
// counter named counter (a BenchRatio whose referenceIsCounter is set reads it).
//
// Each side's stretch is timed by a function of its own, not by one loop that
// chooses: folded into one, the loop around a batch of a few nanoseconds
// (the temporary stack's) was compiled less tightly and read a third slower.
template <class Measured, class Reference>
void RunBeside(benchmark::State& state, int stretch, int units, const char* counter, Measured measured,
               Reference reference)
{
    timed_beside::Alternate(
        state, units, counter, [&] { return timed_beside::TimeStretch(stretch, measured); },
        [&] { return timed_beside::TimeStretch(stretch, reference); });
}

// As RunBeside, where a side may have a preparation that runs, untimed, before
// each of its runs (to reset the state the work consumes, or to leave the
// caches as the other side finds them); only the runs themselves are timed then.
template <class PrepareMeasured, class Measured, class PrepareReference, class Reference>
void RunBesidePrepared(benchmark::State& state, int stretch, int units, const char* counter,
                       PrepareMeasured prepareMeasured, Measured measured, PrepareReference prepareReference,
                       Reference reference)
{
    timed_beside::Alternate(
        state, units, counter, [&] { return timed_beside::TimeStretch(stretch, prepareMeasured, measured); },
        [&] { return timed_beside::TimeStretch(stretch, prepareReference, reference); });
}
