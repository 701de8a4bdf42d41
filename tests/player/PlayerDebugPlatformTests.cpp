/*
 * Checks that the debug platform follows the build settings as they are published and changed, and
 * that its unhandled-exception exit is a SIGILL rather than a normal return.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
// The player's start-up (the tests' own) installed its hooks.
TEST(PlayerDebugPlatform, TheDebugFlagIsTheBuildSettingsAndFalseWithoutThem)
{
    // Settings left in the table by another test would make the check below meaningless, so the
    // test stops here.
    ASSERT_EQ(GetBuildSettingsPtr(), nullptr);
    EXPECT_FALSE(GetDebugPlatform().IsDebugBuild());

    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    SetManagerPtrInTable(kManagerBuildSettings, &settings);
    EXPECT_TRUE(GetDebugPlatform().IsDebugBuild());
    // The flag changes in place, without publishing again, so an answer remembered from the call
    // above would fail.
    settings.isDebugBuild = false;
    EXPECT_FALSE(GetDebugPlatform().IsDebugBuild());
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
}

TEST(PlayerDebugPlatformDeathTest, AnUnhandledExceptionEndsTheProcessAbnormally)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto end = []
    {
        rlimit noCore{0, 0}; // the trap leaves no core file behind
        setrlimit(RLIMIT_CORE, &noCore);
        GetDebugPlatform().EndOnUnhandledException();
    };
    // The limit is lowered inside the child process, so the test runner keeps its own.
    EXPECT_EXIT(end(), testing::KilledBySignal(SIGILL), "");
}
} // namespace
