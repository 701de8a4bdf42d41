// The random natives over the global xorshift state: the float's ends, the
// integer spans taken unsigned, the equal bounds that draw nothing, and the
// unit disc, and the word source a test installs in place of the state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "tests/bindings/BindingCalls.h"

namespace
{
using FloatRange = float (*)(float, float);
using IntRange = int32_t (*)(int32_t, int32_t);

// Keeps the process's state as it was for the other tests.
class RandomBindings : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGlobalRandomState(); }
    void TearDown() override
    {
        SetGlobalRandomWordSource(nullptr, nullptr);
        GetGlobalRandomState() = m_Saved;
    }
    RandomState m_Saved;
    FloatRange m_Range = Resolve<FloatRange>("TavroEngine.Random::Range(System.Single,System.Single)");
    IntRange m_RangeInt = Resolve<IntRange>("TavroEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
};

TEST_F(RandomBindings, TheFloatReachesBothBoundsInEitherOrder)
{
    // With x = 0 the next word is w ^ (w >> 19): 0 gives 0 (f = 0, the
    // second bound) and 0x7ffff0 gives 0x7fffff (f = 1, the first bound).
    GetGlobalRandomState() = {0, 0, 0, 0};
    EXPECT_EQ(m_Range(1.0f, 2.0f), 2.0f);
    GetGlobalRandomState() = {0, 0, 0, 0x7ffff0};
    EXPECT_EQ(m_Range(1.0f, 2.0f), 1.0f);
    GetGlobalRandomState() = {0, 0, 0, 0x7ffff0};
    EXPECT_EQ(m_Range(2.0f, 1.0f), 2.0f);

    SeedRandomState(GetGlobalRandomState(), 12345);
    for (int i = 0; i < 1000; ++i)
    {
        float value = m_Range(-3.0f, 5.0f);
        ASSERT_GE(value, -3.0f);
        ASSERT_LE(value, 5.0f);
    }
}

TEST_F(RandomBindings, IntegerSpansExcludeTheSecondBoundAndEqualBoundsDrawNothing)
{
    SeedRandomState(GetGlobalRandomState(), 7);
    RandomState before = GetGlobalRandomState();
    EXPECT_EQ(m_RangeInt(5, 5), 5);
    EXPECT_EQ(GetGlobalRandomState().w, before.w);
    EXPECT_EQ(GetGlobalRandomState().x, before.x);

    struct Case
    {
        int32_t min, max;
        int64_t low, high; // the values that may come back, inclusive
    };
    const Case cases[] = {
        {0, 1, 0, 0},
        {3, 1, 2, 3},
        {10, 0, 1, 10},
        {-5, 5, -5, 4},
        // The span does not fit an int32: it is taken as uint32.
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX, INT_MIN, int64_t(INT_MIN) + 1, INT_MAX},
    };
    for (const Case& c : cases)
    {
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i)
        {
            int32_t value = m_RangeInt(c.min, c.max);
            ASSERT_GE(value, c.low) << c.min << " " << c.max;
            ASSERT_LE(value, c.high) << c.min << " " << c.max;
            seen.insert(value);
        }
        if (c.high - c.low < 20)
        {
            EXPECT_EQ(int64_t(seen.size()), c.high - c.low + 1) << c.min << " " << c.max;
        }
    }

    // min + (word mod span), the word being the state's next.
    GetGlobalRandomState() = {0, 0, 0, 1000};
    EXPECT_EQ(m_RangeInt(-10, 10), -10 + 1000 % 20);
    GetGlobalRandomState() = {0, 0, 0, 1000};
    EXPECT_EQ(m_RangeInt(10, -10), 10 - 1000 % 20);
}

TEST_F(RandomBindings, UnitCirclePointsLieInTheDiscAndReachItsEdge)
{
    auto unitCircle =
        Resolve<void (*)(Vector2f*)>("TavroEngine.Random::GetRandomUnitCircle(TavroEngine.Vector2&)");
    // f1 = 0 and f2 = 0: the angle is 2 pi and the radius 1.
    GetGlobalRandomState() = {0, 0, 0, 0};
    Vector2f edge;
    unitCircle(&edge);
    EXPECT_NEAR(edge.x, 1.0f, 1e-6f);
    EXPECT_NEAR(edge.y, 0.0f, 1e-6f);

    SeedRandomState(GetGlobalRandomState(), 99);
    for (int i = 0; i < 1000; ++i)
    {
        Vector2f point;
        unitCircle(&point);
        ASSERT_LE(point.x * point.x + point.y * point.y, 1.0f + 1e-6f);
    }
}

TEST_F(RandomBindings, AnInstalledWordSourceFeedsEveryDrawAndLeavesTheStateAsItWas)
{
    struct Script
    {
        std::vector<uint32_t> words;
        size_t next = 0;
        static uint32_t Word(void* self)
        {
            auto* script = static_cast<Script*>(self);
            return script->words[script->next++ % script->words.size()];
        }
    } script{{40u, 99u, 0x7fffffu}};
    SeedRandomState(GetGlobalRandomState(), 7);
    const RandomState before = GetGlobalRandomState();
    SetGlobalRandomWordSource(&Script::Word, &script);
    EXPECT_EQ(m_RangeInt(0, 100), 40);
    EXPECT_EQ(m_RangeInt(0, 3), 0);       // 99 % 3
    EXPECT_EQ(m_Range(1.0f, 2.0f), 1.0f); // all 23 low bits set: the first bound
    EXPECT_EQ(m_RangeInt(5, 5), 5);       // equal bounds take no word
    EXPECT_EQ(script.next, 3u);
    EXPECT_EQ(std::memcmp(&before, &GetGlobalRandomState(), sizeof before), 0);

    SetGlobalRandomWordSource(nullptr, &script);
    RandomState expected = before;
    const uint32_t word = NextRandom(expected);
    EXPECT_EQ(m_RangeInt(0, 1000), int32_t(word % 1000u)); // the state's own words again
    EXPECT_EQ(script.next, 3u);
}

} // namespace
