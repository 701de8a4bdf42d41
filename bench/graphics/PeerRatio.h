#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/BenchRatio.h"

// Times a subject and its peer (a flat loop, memcpy, a reference library) in
// the same iterations, one after the other, both alike: an iteration's time is
// the pair's, so that the library, which picks the number of iterations from
// that time, ends the run in its usual seconds however much slower one side
// is than the other. The counters "subject_ns" and "peer_ns" are each side's
// nanoseconds per iteration and "x_peer" the subject's time over the peer's;
// PeerRatio declares the ratio that prints them against their goal.
template <class Subject, class Peer> void RunAgainstPeer(benchmark::State& state, Subject subject, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    double subjectSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        subject();
        benchmark::ClobberMemory();
        Clock::time_point middle = Clock::now();
        peer();
        benchmark::ClobberMemory();
        Clock::time_point end = Clock::now();
        double own = std::chrono::duration<double>(middle - start).count();
        double other = std::chrono::duration<double>(end - middle).count();
        subjectSeconds += own;
        peerSeconds += other;
        state.SetIterationTime(own + other);
    }
    double iterations = state.iterations() > 0 ? double(state.iterations()) : 1;
    state.counters["subject_ns"] = subjectSeconds * 1e9 / iterations;
    state.counters["peer_ns"] = peerSeconds * 1e9 / iterations;
    state.counters["x_peer"] = peerSeconds > 0 ? subjectSeconds / peerSeconds : 0;
}

// The ratio of a run timed by RunAgainstPeer (named as the table names it,
// "SIMDPlanesAgainstScalarLoop/manual_time"): its subject's time over its
// peer's, or the peer's over the subject's for a goal of at least so much faster.
constexpr BenchRatio PeerRatio(const char* title, const char* run, double goal,
                               BenchGoal kind = BenchGoal::kAtMost)
{
    BenchRatio ratio{title, run, "peer_ns", goal, kind};
    ratio.referenceIsCounter = true;
    ratio.measuredCounter = "subject_ns";
    return ratio;
}
