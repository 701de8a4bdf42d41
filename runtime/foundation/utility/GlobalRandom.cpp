/*
 * Keeps one process-wide random state and an optional replacement source for the words drawn from
 * it. NextGlobalRandomWord asks the source first and steps the state only when none is installed.
 */
#include "runtime/foundation/utility/GlobalRandom.h"

#include <ctime>

namespace
{
RandomState g_RandomState;
RandomWordSource g_WordSource = nullptr;
void* g_WordContext = nullptr;

struct SeedAtStartup
{
    SeedAtStartup() { SeedGlobalRandomState(); }
} g_SeedAtStartup;
} // namespace

RandomState& GetGlobalRandomState()
{
    return g_RandomState;
}

void SetGlobalRandomWordSource(RandomWordSource source, void* context)
{
    g_WordSource = source;
    g_WordContext = source != nullptr ? context : nullptr;
}

uint32_t NextGlobalRandomWord()
{
    if (g_WordSource != nullptr)
        return g_WordSource(g_WordContext);
    return NextRandom(g_RandomState);
}

void SeedRandomState(RandomState& state, uint32_t seed)
{
    state.x = seed;
    // The + 1 keeps the state from being all zero, where xorshift would stay forever: seed 0 gives
    // 0, 1, 1812433254 and so on.
    state.y = state.x * 1812433253u + 1u;
    state.z = state.y * 1812433253u + 1u;
    state.w = state.z * 1812433253u + 1u;
}

void SeedGlobalRandomState()
{
    SeedRandomState(g_RandomState, uint32_t(std::time(nullptr)));
}
