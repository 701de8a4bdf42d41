// The player's side of the input and clock natives: the managers in their
// slots answer, a missing manager reads as no input and stopped clocks, and a
// time scale of 0 stops game time but not real time.
#include <gtest/gtest.h>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "runtime/scripting/bindings/TimeBindingHooks.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Time as the test sets it, so that frame lengths do not depend on how fast the machine runs.
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

TEST(PlayerScriptBindingHooks, InputIsTheInputManagersFrameAndNothingWithoutIt)
{
    InputBindingHooks& hooks = GetInputBindingHooks();
    // The slot must be empty at the start, which is why each test here clears it again at its end.
    ASSERT_EQ(GetInputManagerPtr(), nullptr);
    EXPECT_FALSE(hooks.GetKey(323));
    EXPECT_EQ(hooks.GetAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(hooks.GetInputString().empty());
    hooks.SetIMECompositionMode(1); // no manager: nothing to store

    auto* input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
    SetManagerPtrInTable(kManagerInputManager, input);
    input->SetKeyState(323, true);
    input->SetMouseDelta(Vector4f(1, 2, 3, 4));
    input->SetMousePosition(Vector2f(5, 6));
    input->SetInputString(EngineString("ab"));
    EXPECT_TRUE(hooks.GetKey(323));
    EXPECT_TRUE(hooks.GetKeyDown(323));
    EXPECT_FALSE(hooks.GetKeyUp(323));
    EXPECT_TRUE(hooks.IsAnyKeyDown());
    EXPECT_EQ(hooks.GetMouseScrollDelta().x, 3.0f); // the scroll pair, not the movement
    EXPECT_EQ(hooks.GetMouseScrollDelta().y, 4.0f);
    EXPECT_EQ(hooks.GetMousePosition().y, 6.0f);
    EXPECT_EQ(hooks.GetInputString(), "ab");
    // Calls that set something go through to the manager, so the values are read back from the
    // manager itself and not through the hooks.
    hooks.SetIMECompositionMode(2);
    hooks.SetCompositionCursorPos(Vector2f(7, 8));
    EXPECT_EQ(input->GetIMECompositionMode(), 2);
    EXPECT_EQ(input->GetCompositionCursorPos().x, 7.0f);
    // Ending the frame drops the "went down" state but keeps the key held, so GetKey stays true
    // while GetKeyDown turns false.
    input->InputEndOfFrame();
    EXPECT_TRUE(hooks.GetKey(323));
    EXPECT_FALSE(hooks.GetKeyDown(323));
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DeleteObjectLocked(input);
}

TEST(PlayerScriptBindingHooks, AScaleOfZeroStopsGameTimeButNotRealTime)
{
    TimeBindingHooks& hooks = GetTimeBindingHooks();
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    // Without a manager the scale reads as 1, not 0, although the frame delta is 0.
    EXPECT_EQ(hooks.GetTimeScale(), 1.0f);
    EXPECT_EQ(hooks.GetDeltaTime(), 0.0f);

    g_Now = 10.0;
    // The clock is installed before the manager is created and reset, so the manager's times start
    // from 10.0 on the test's clock.
    SetTimeManagerClock(&TestClock);
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, time);
    time->ResetTime(true);
    // Several frames are run so that the delta read below belongs to an ordinary frame and not to
    // the first one after the reset.
    for (int frame = 0; frame < 3; ++frame)
    {
        g_Now += 0.1;
        time->Update();
    }
    EXPECT_NEAR(hooks.GetDeltaTime(), 0.1f, 1e-5f);
    ReportCapture log;
    hooks.SetTimeScale(0.0f);
    hooks.SetTimeScale(100.5f); // refused, the scale stays 0
    // A single report for the two calls shows that 0 is itself within the accepted range.
    EXPECT_EQ(log.CountContaining("Time.timeScale is out of range. Needs to be between 0 and 100."), 1);
    EXPECT_EQ(hooks.GetTimeScale(), 0.0f);
    double before = hooks.GetTime();
    // The clock moves from about 10.3 to 10.4: the scaled delta is 0 and the game time stays put,
    // while the unscaled delta is the full 0.1.
    g_Now += 0.1;
    time->Update();
    EXPECT_EQ(hooks.GetDeltaTime(), 0.0f);
    EXPECT_EQ(hooks.GetTime(), before);
    EXPECT_NEAR(hooks.GetUnscaledDeltaTime(), 0.1, 1e-5);
    EXPECT_NEAR(hooks.GetRealtimeSinceStartup(), hooks.GetUnscaledTime(), 1e-9);

    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(time);
    // The clock is set globally and not on the manager, so deleting the manager does not withdraw
    // it.
    SetTimeManagerClock(nullptr);
}

} // namespace
