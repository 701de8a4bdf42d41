#include <gtest/gtest.h>

#include <vector>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/ModuleRegistration.h"
#include "tests/support/ReportCapture.h"

namespace ModuleRegistrationTests
{
namespace
{
std::vector<int> g_Calls;
} // namespace

TEST(EngineModulesWithNullHooks, FirstRunRegistersNineModulesInOrderAndRunsTheOnceArray)
{
    ASSERT_TRUE(SetEngineModuleCallbacks(
        kModuleAudio, [] { g_Calls.push_back(1); }, [] { g_Calls.push_back(-1); }));
    ASSERT_TRUE(SetEngineModuleCallbacks(
        kModuleIMGUI, [] { g_Calls.push_back(8); }, nullptr));
    StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
    callbacks.once.Register([] { g_Calls.push_back(100); });

    RunStaticModuleCallbacks();
    RunStaticModuleCallbacks();
    EXPECT_TRUE(callbacks.done);
    EXPECT_EQ(g_Calls, std::vector<int>({100})) << "the once array runs a single time";
    EXPECT_EQ(callbacks.create.Count(), kEngineModuleCount);
    EXPECT_EQ(callbacks.unused.Count(), kEngineModuleCount);
    EXPECT_EQ(callbacks.destroy.Count(), kEngineModuleCount);

    g_Calls.clear();
    callbacks.create.Invoke();
    callbacks.destroy.Invoke();
    EXPECT_EQ(g_Calls, std::vector<int>({1, 8, -1}));
    EXPECT_STREQ(GetEngineModuleName(kModuleAnimation), "Animation");
    EXPECT_STREQ(GetEngineModuleName(kModuleIMGUI), "IMGUI");
    ReportCapture log;
    EXPECT_FALSE(SetEngineModuleCallbacks(kEngineModuleCount, nullptr, nullptr));
    EXPECT_EQ(log.CountContaining("Engine module 9 does not exist"), 1);
}
} // namespace ModuleRegistrationTests
