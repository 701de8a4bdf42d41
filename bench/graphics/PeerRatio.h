#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Times a subject and its peer (a flat loop, memcpy, a reference library) in
// the same iterations: the benchmark's time is the subject's, and the counter
// "x_peer" is the subject's time over the peer's.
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
        double seconds = std::chrono::duration<double>(middle - start).count();
        subjectSeconds += seconds;
        peerSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["x_peer"] = peerSeconds > 0 ? subjectSeconds / peerSeconds : 0;
}
