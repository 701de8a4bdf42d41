// The class library's generator and the process's tick count.
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"
#include "platform/pravik/Environment.h"
#include "platform/pravik/Random.h"

namespace RandomTests
{
namespace
{
using System::Random;

// Only pravik::ManagedException is caught; any other exception escapes to the test. The name is
// read from the class declaration, not from the exception object.
template <typename F> const char* Raised(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass()->decl.name;
    }
    return "none";
}

// Each call moves the generator on by count draws, so a second call on the same one would return
// later numbers, not the same ones.
std::vector<int32_t> Draws(Random* random, int count, int32_t bound)
{
    std::vector<int32_t> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(random->Next(bound));
    return draws;
}

TEST(Random, OneSeedGivesOneSequenceAndOthersDiffer)
{
    // Each side gets its own new generator, so both sequences start at the first draw.
    EXPECT_EQ(Draws(pravik::New<Random>(42), 64, 1000), Draws(pravik::New<Random>(42), 64, 1000));
    EXPECT_NE(Draws(pravik::New<Random>(42), 64, 1000), Draws(pravik::New<Random>(43), 64, 1000));
    // A negative seed counts as its magnitude, the smallest one as the largest.
    EXPECT_EQ(Draws(pravik::New<Random>(-42), 16, 1000), Draws(pravik::New<Random>(42), 16, 1000));
    // The magnitude of INT32_MIN, 2147483648, is one more than int32_t can hold, so it is taken as
    // 2147483647.
    EXPECT_EQ(Draws(pravik::New<Random>(INT32_MIN), 16, 1000),
              Draws(pravik::New<Random>(INT32_MAX), 16, 1000));
}

TEST(Random, DrawsStayInTheirRangesAndCoverThem)
{
    Random* random = pravik::New<Random>(7);
    std::vector<int> seen(6, 0);
    for (int i = 0; i < 6000; ++i)
    {
        int32_t draw = random->Next(6);
        // These stop the test before a bad draw could index outside seen.
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 6);
        ++seen[static_cast<size_t>(draw)];
    }
    // 6000 draws over 6 values average 1000 each. The seed is fixed at 7, so the counts do not
    // change from run to run.
    for (int count : seen)
    {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
    for (int i = 0; i < 1000; ++i)
    {
        // The upper bound is excluded: the draws run from -5 to 4.
        int32_t draw = random->Next(-5, 5);
        ASSERT_GE(draw, -5);
        ASSERT_LT(draw, 5);
        double unit = random->NextDouble();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
        ASSERT_GE(random->Next(), 0);
        ASSERT_LT(random->Next(), INT32_MAX);
    }
    // An empty range returns its lower bound; only a negative or reversed one raises.
    EXPECT_EQ(random->Next(0), 0);
    EXPECT_EQ(random->Next(3, 3), 3);
    EXPECT_STREQ(Raised([&] { random->Next(-1); }), "ArgumentOutOfRangeException");
    EXPECT_STREQ(Raised([&] { random->Next(2, 1); }), "ArgumentOutOfRangeException");
}

TEST(Environment, TheTickCountDoesNotRunBackwards)
{
    // If the count wraps from INT32_MAX to INT32_MIN between the reads, the unsigned difference is
    // still 1, while a plain comparison would fail.
    int32_t first = System::Environment::get_TickCount();
    int32_t second = System::Environment::get_TickCount();
    // Compared as the class library's users do, modulo 2^32.
    EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(second) - static_cast<uint32_t>(first)), 0);
    // The parameterless generator seeds itself from it and draws.
    Random* random = pravik::New<Random>();
    EXPECT_LT(random->Next(10), 10);
}

} // namespace
} // namespace RandomTests
