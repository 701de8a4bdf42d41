#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <type_traits>

// Times a measured piece of work and its reference beside each other in one
// thread: a stretch of each side in turn, the side that goes first
// alternating. This machine's processors do not all run at one speed, and two
// separate runs can land on different ones; timed alternately, both sides see
// the same processor at the same moment. Each side runs stretch times in a
// row; an iteration's (manual) time is the measured side's stretch divided by
// units, and the reference's time over as many units, in nanoseconds, is the
// counter named counter (a BenchRatio whose referenceIsCounter is set reads it).
//
// The overload with tidy runs it, untimed, after each call of the measured
// work (to free what that call made before the next one).
template <class Measured, class Reference, class Tidy>
void RunBeside(benchmark::State& state, int stretch, int units, const char* counter, Measured measured,
               Reference reference, Tidy tidy)
{
    using Clock = std::chrono::steady_clock;
    auto timeStretch = [stretch](auto& work)
    {
        auto start = Clock::now();
        for (int i = 0; i < stretch; ++i)
            work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto timeMeasured = [&]
    {
        if constexpr (std::is_same_v<Tidy, std::nullptr_t>)
        {
            return timeStretch(measured);
        }
        else
        {
            double seconds = 0;
            for (int i = 0; i < stretch; ++i)
            {
                auto start = Clock::now();
                measured();
                seconds += std::chrono::duration<double>(Clock::now() - start).count();
                tidy();
            }
            return seconds;
        }
    };
    double referenceSeconds = 0;
    bool referenceFirst = true;
    for (auto _ : state)
    {
        double own;
        if (referenceFirst)
        {
            referenceSeconds += timeStretch(reference);
            own = timeMeasured();
        }
        else
        {
            own = timeMeasured();
            referenceSeconds += timeStretch(reference);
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
    RunBeside(state, stretch, units, counter, measured, reference, nullptr);
}
