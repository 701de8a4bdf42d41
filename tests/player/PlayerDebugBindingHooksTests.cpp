/*
 * Checks that the debug binding hooks take the debug flag from the current build settings at each
 * call, and that ending on an unhandled exception kills the process with SIGILL.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scripting/bindings/DebugBindingHooks.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
// The player's start-up (the tests' own) installed its hooks.
TEST(PlayerDebugBindingHooks, TheDebugFlagIsTheBuildSettingsAndFalseWithoutThem)
{
    ASSERT_EQ(GetBuildSettingsPtr(), nullptr);
    EXPECT_FALSE(GetDebugBindingHooks().IsDebugBuild());

    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    SetManagerPtrInTable(kManagerBuildSettings, &settings);
    // Freshly constructed build settings count as a debug build.
    EXPECT_TRUE(GetDebugBindingHooks().IsDebugBuild());
    settings.isDebugBuild = false;
    EXPECT_FALSE(GetDebugBindingHooks().IsDebugBuild());
    // The settings live on the stack, so the slot is emptied before they go.
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
}

TEST(PlayerDebugBindingHooksDeathTest, AnUnhandledExceptionEndsTheProcessAbnormally)
{
    // This style runs the death test in a re-executed test binary instead of carrying on from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto end = []
    {
        rlimit noCore{0, 0}; // the trap leaves no core file behind
        setrlimit(RLIMIT_CORE, &noCore);
        GetDebugBindingHooks().EndOnUnhandledException();
    };
    EXPECT_EXIT(end(), testing::KilledBySignal(SIGILL), "");
}
} // namespace
