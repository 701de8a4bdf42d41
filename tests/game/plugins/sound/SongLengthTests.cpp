// The sequencer's song-end test: the bound it compares the samples left with
// answers exactly as the float quotient it stands for, at the bound, around
// it and at the ends of the range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/plugins/sound/SongLength.h"

namespace SongLengthTests
{

struct Case
{
    int32_t frequency;
    float seconds;
};

TEST(SongLength, TheBoundOnSamplesLeftAnswersAsTheQuotient)
{
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    const float inf = std::numeric_limits<float>::infinity();
    // Rates and fade lengths of songs (5 s, the shortened 3.00 s, a 10.01 s
    // song's fade, none), a rate whose quotients round, and the extremes.
    const Case cases[] = {
        {44100, 5.0f}, {44100, 3.0f}, {8000, 10.01f}, {8000, 0.0f},      {8000, -0.0f},  {48000, 0.1f},
        {22050, 2.5f}, {7, 1.0f / 3}, {1, 1e-30f},    {44100, -4.0f},    {44100, 1e30f}, {1, 3e9f},
        {44100, inf},  {44100, -inf}, {kMost, 1e-9f}, {3, 715827882.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.seconds << " s");
        int32_t largest = 0;
        const bool any = SoundDeck::SongLength::LargestLeft(c.frequency, c.seconds, largest);
        auto bound = [&](int32_t left) { return any && left <= largest; };
        std::vector<int64_t> lefts = {kLeast, kLeast + 1, -1, 0, 1, kMost - 1, kMost};
        if (any)
            for (int64_t step = -3; step <= 3; ++step)
                lefts.push_back(int64_t(largest) + step);
        for (int64_t left : lefts)
        {
            if (left < kLeast || left > kMost)
                continue;
            EXPECT_EQ(bound(int32_t(left)),
                      SoundDeck::SongLength::LeftAtMost(int32_t(left), c.frequency, c.seconds))
                << left << " samples left";
        }
    }
}

TEST(SongLength, ANaNLengthHoldsForNoCount)
{
    int32_t largest = 0;
    EXPECT_FALSE(SoundDeck::SongLength::LargestLeft(44100, std::nanf(""), largest));
    EXPECT_FALSE(SoundDeck::SongLength::LeftAtMost(0, 44100, std::nanf("")));
}

} // namespace SongLengthTests
