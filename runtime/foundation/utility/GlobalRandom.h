#pragma once

#include <cstdint>

// Marsaglia's xorshift-128 state: four words, in this order.
struct RandomState
{
    uint32_t x, y, z, w;
};
static_assert(sizeof(RandomState) == 16);

// The process-wide state of the scripting interface's random functions, seeded
// from the clock by a static initializer before the engine starts. Main thread only.
RandomState& GetGlobalRandomState();

// The words the scripting draws take: the installed source's when there is
// one (a test scripts the exact draws a behaviour meets), else the next of the
// global state, which the source leaves untouched. Main thread only.
using RandomWordSource = uint32_t (*)(void* context);
void SetGlobalRandomWordSource(RandomWordSource source, void* context);
uint32_t NextGlobalRandomWord();

// x = seed, then each following word = previous * 1812433253 + 1 (mod 2^32).
void SeedRandomState(RandomState& state, uint32_t seed);
// Seeds the global state from the calendar time in seconds.
void SeedGlobalRandomState();

// One xorshift-128 step; returns the new w.
inline uint32_t NextRandom(RandomState& state)
{
    uint32_t s = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ s ^ (s >> 8);
    return state.w;
}
