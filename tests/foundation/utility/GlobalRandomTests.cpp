#include <gtest/gtest.h>

#include "runtime/foundation/utility/GlobalRandom.h"

TEST(GlobalRandom, SeedingFollowsTheMultiplierChain)
{
    RandomState state;
    SeedRandomState(state, 1);
    EXPECT_EQ(state.x, 1u);
    EXPECT_EQ(state.y, 1812433254u);
    EXPECT_EQ(state.z, 1812433254u * 1812433253u + 1u);
    EXPECT_EQ(state.w, state.z * 1812433253u + 1u);
}

TEST(GlobalRandom, XorshiftStepShiftsTheWords)
{
    RandomState state = {1, 2, 3, 4};
    // s = 1 ^ (1 << 11) = 0x801; w = 4 ^ (4 >> 19) ^ 0x801 ^ (0x801 >> 8) = 4 ^ 0x801 ^ 8.
    EXPECT_EQ(NextRandom(state), 0x80Du);
    EXPECT_EQ(state.x, 2u);
    EXPECT_EQ(state.y, 3u);
    EXPECT_EQ(state.z, 4u);
    EXPECT_EQ(state.w, 0x80Du);
}

TEST(GlobalRandom, GlobalStateIsSeededBeforeUse)
{
    const RandomState& state = GetGlobalRandomState();
    EXPECT_EQ(state.y, state.x * 1812433253u + 1u);
}
