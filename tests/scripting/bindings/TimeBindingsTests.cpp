// The clock natives: the time manager's doubles narrowed to floats, the
// scale handed on for the manager to check, and the clocks without a
// manager.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/scripting/bindings/TimeBindingHooks.h"
#include "tests/scripting/bindings/BindingCalls.h"

namespace
{
using FloatGetter = float (*)();

class FakeClock : public TimeBindingHooks
{
public:
    double GetTime() override { return 1.0 + 1e-12; }
    float GetDeltaTime() override { return 0.25f; }
    double GetUnscaledTime() override { return 16777217.0; } // not a float
    double GetUnscaledDeltaTime() override { return 0.1; }
    double GetRealtimeSinceStartup() override { return 3.0000000001; }
    void SetTimeScale(float scale) override { scales.push_back(scale); }
    std::vector<float> scales;
};

TEST(TimeBindings, DoublesAreNarrowedAndTheScaleGoesToTheManagerUnchanged)
{
    FakeClock clock;
    SetTimeBindingHooks(&clock);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_time()")(), 1.0f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_deltaTime()")(), 0.25f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_unscaledTime()")(), 16777216.0f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_unscaledDeltaTime()")(), 0.1f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_realtimeSinceStartup()")(), 3.0f);
    auto setScale = Resolve<void (*)(float)>("TavroEngine.Time::set_timeScale(System.Single)");
    setScale(100.5f);
    setScale(NAN);
    ASSERT_EQ(clock.scales.size(), 2u);
    EXPECT_EQ(clock.scales[0], 100.5f);
    EXPECT_TRUE(std::isnan(clock.scales[1]));
    SetTimeBindingHooks(nullptr);

    // No time manager: clocks at 0, the scale at 1.
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_time()")(), 0.0f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_timeScale()")(), 1.0f);
    setScale(0.5f);
    EXPECT_EQ(Resolve<FloatGetter>("TavroEngine.Time::get_timeScale()")(), 1.0f);
}

} // namespace
