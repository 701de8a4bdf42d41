// Random and WallClock over recording natives: the managed additions
// to their bindings (the integer Range, the zeroed disc point, the epoch).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/Random.h"
#include "managed/engine/core/WallClock.h"
#include "platform/pravik/Pravik.h"

namespace RandomTests
{
namespace
{
using namespace TavroEngine;

// Replaces two Random natives with functions that log their arguments, so a test sees both what
// the managed side passes down and what it makes of the answer. Register must run before the
// Random calls: it installs the functions once and empties the record. The WallClock test needs
// neither.
std::vector<std::string> g_Calls;

// Answers with a value that shows its origin: for 3 and 1 it gives 4, which is neither bound.
int32_t RangeInt(int32_t min, int32_t max)
{
    g_Calls.push_back("RandomRangeInt(" + std::to_string(min) + ", " + std::to_string(max) + ")");
    return min + 1;
}
// Records the point as it arrives and writes only x, so the y of the result is what the caller put
// there.
void UnitCircle(Vector2& output)
{
    g_Calls.push_back("GetRandomUnitCircle(" + std::to_string(int(output.x)) + ", " +
                      std::to_string(int(output.y)) + ")");
    output.x = 0.5f;
}

void Register()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        pravik_add_internal_call("TavroEngine.Random::RandomRangeInt",
                                 reinterpret_cast<const void*>(&RangeInt));
        pravik_add_internal_call("TavroEngine.Random::GetRandomUnitCircle",
                                 reinterpret_cast<const void*>(&UnitCircle));
    }
    g_Calls.clear();
}

TEST(Random, TheIntegerRangeIsTheBindingsAndTheDiscPointStartsAtZero)
{
    Register();
    // The bounds go down as given, neither swapped nor refused when the minimum is larger.
    EXPECT_EQ(Random::Range(3, 1), 4);
    Vector2 point = Random::get_pointInUnitCircle();
    EXPECT_EQ(point.x, 0.5f);
    EXPECT_EQ(point.y, 0.0f);
    const std::vector<std::string> expected = {"RandomRangeInt(3, 1)", "GetRandomUnitCircle(0, 0)"};
    EXPECT_EQ(g_Calls, expected);
}

TEST(WallClock, TheEpochIsTheStartOf1970InUtcAndNowIsLocal)
{
    System::DateTime now = WallClock::get_now();
    // Ticks are 100 ns counted from year 1: 719162 days of 864000000000 ticks each.
    EXPECT_EQ(WallClock::s_Epoch.get_Ticks(), 621355968000000000ll);
    EXPECT_EQ(WallClock::s_Epoch.get_Kind(), System::DateTimeKind::Utc);
    EXPECT_EQ(now.get_Kind(), System::DateTimeKind::Local);
    EXPECT_GT(now.get_Ticks(), WallClock::s_Epoch.get_Ticks());
}

} // namespace
} // namespace RandomTests
