/*
 * Pins the random generator bit for bit, so that a seed keeps giving the same sequence: first the
 * seeding and its outputs, then one step worked out by hand, then the global state.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/utility/GlobalRandom.h"

TEST(GlobalRandom, SeedsGiveTheirKnownStatesAndSequences)
{
    // Known values of the generator: the seeded words, then its first four outputs.
    const struct
    {
        uint32_t seed;
        // Each word follows from the one before it. Seed 0 gives 1 as its second word and from
        // there repeats the words of seed 1, which also keeps its state from being all zero, a
        // state xorshift cannot leave.
        RandomState state;
        uint32_t outputs[4];
    } rows[] = {
        {1, {0x1, 0x6c078966, 0x714acb3f, 0xdbffe6dc}, {0xdbfff5aa, 0x8be31b0a, 0xacd72a7a, 0x883af03a}},
        {0, {0x0, 0x1, 0x6c078966, 0x714acb3f}, {0x714ac516, 0x714ac336, 0x215638c0, 0x06621ce6}},
        {20261215,
         {0x0135295f, 0x22b6297c, 0xa075b9ed, 0x606d2f82},
         {0xc8ba8d01, 0x5bd4a0a3, 0x5663c0e5, 0x5f7be494}},
        {0xffffffff,
         {0xffffffff, 0x93f8769c, 0x66c4478d, 0x0695afa2},
         {0x0695a888, 0x56897250, 0x1235af23, 0xb976fa78}},
    };
    for (const auto& row : rows)
    {
        RandomState state;
        SeedRandomState(state, row.seed);
        EXPECT_EQ(state.x, row.state.x) << row.seed;
        EXPECT_EQ(state.y, row.state.y) << row.seed;
        EXPECT_EQ(state.z, row.state.z) << row.seed;
        EXPECT_EQ(state.w, row.state.w) << row.seed;
        // Outputs are drawn in order from one state. For seed 1 the first is 0xdbffe6dc ^ 0x1b7f ^
        // 0x801 ^ 0x8 = 0xdbfff5aa.
        for (uint32_t expected : row.outputs)
            EXPECT_EQ(NextRandom(state), expected) << row.seed;
    }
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
    // Seeded from some time: its words are the seeding of its first word.
    const RandomState& state = GetGlobalRandomState();
    RandomState expected;
    // Rebuilds the other words from x. This works while nothing has drawn from the global state,
    // because one draw moves y into x and breaks the relation.
    SeedRandomState(expected, state.x);
    EXPECT_EQ(state.y, expected.y);
    EXPECT_EQ(state.z, expected.z);
    EXPECT_EQ(state.w, expected.w);
}
