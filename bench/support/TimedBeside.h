#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <type_traits>

// The preparation of a side that needs none: its stretch is timed as one.
struct NothingToPrepare
{
    void operator()() const {}
};

// Times a measured piece of work and its reference beside each other in one
// thread: a stretch of each side in turn, the side that goes first
// alternating. This machine's processors do not all run at one speed, and two
// separate runs can land on different ones; timed alternately, both sides see
// the same processor at the same moment. Each side runs stretch times in a
// row; an iteration's (manual) time is the measured side's stretch divided by
// units, and the reference's time over as many units, in nanoseconds, is the
// counter named counter (a BenchRatio whose referenceIsCounter is set reads it).
//
// A side may have a preparation that runs, untimed, before each of its runs
// (to reset the state the work consumes, or to leave the caches as the other
// side finds them); only the runs themselves are timed then.
template <class PrepareMeasured, class Measured, class PrepareReference, class Reference>
void RunBesidePrepared(benchmark::State& state, int stretch, int units, const char* counter,
                       PrepareMeasured prepareMeasured, Measured measured, PrepareReference prepareReference,
                       Reference reference)
{
    auto timeStretch = [stretch](auto& prepare, auto& work)
    {
        using Clock = std::chrono::steady_clock;
        if constexpr (std::is_same_v<std::decay_t<decltype(prepare)>, NothingToPrepare>)
        {
            auto start = Clock::now();
            for (int i = 0; i < stretch; ++i)
                work();
            return std::chrono::duration<double>(Clock::now() - start).count();
        }
        else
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
    };
    double referenceSeconds = 0;
    bool referenceFirst = true;
    for (auto _ : state)
    {
        double own;
        if (referenceFirst)
        {
            referenceSeconds += timeStretch(prepareReference, reference);
            own = timeStretch(prepareMeasured, measured);
        }
        else
        {
            own = timeStretch(prepareMeasured, measured);
            referenceSeconds += timeStretch(prepareReference, reference);
        }
        referenceFirst = !referenceFirst;
        state.SetIterationTime(own / units);
    }
    state.counters[counter] = referenceSeconds * 1e9 / units / double(state.iterations());
}

template <class Measured, class Reference>
void RunBeside(benchmark::State& state, int stretch, int units, const char* counter, Measured measured,
               Reference reference)
{
    RunBesidePrepared(state, stretch, units, counter, NothingToPrepare{}, measured, NothingToPrepare{},
                      reference);
}
