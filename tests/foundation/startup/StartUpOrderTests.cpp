#include <gtest/gtest.h>

#include <string>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "tests/support/ReportCapture.h"

// The rows a program hands to start-up stand in the one order, and what they
// made goes at shutdown, last row first, so that a second start in the same
// process builds everything anew. (In this program start-up always stops at
// the class table, which its misdeclared classes contradict: every step
// before that still runs.)
// Supplies the misdeclared TagManager of this program's other test file again.
void RegisterClassImplementation_TagManager();

namespace StartUpOrderTests
{
std::string g_Steps;
int g_StaticInitializations = 0;

const StaticInitAndCleanupRegistration g_CountedStatics([](void*) { ++g_StaticInitializations; }, nullptr);

EngineLibraryStartUp Row(EngineLibrary library, void (*supply)(), void (*shutdown)())
{
    return EngineLibraryStartUp{library, supply, nullptr, shutdown};
}

const EngineLibraryStartUp kPersistence = Row(
    EngineLibrary::kPersistence, [] { g_Steps += "supply persistence;"; },
    [] { g_Steps += "end persistence;"; });
const EngineLibraryStartUp kScene = Row(
    EngineLibrary::kScene, [] { g_Steps += "supply scene;"; }, [] { g_Steps += "end scene;"; });
const EngineLibraryStartUp kStandIn{[] { g_Steps += "supply stand-in;"; }, nullptr};

bool Start(std::initializer_list<EngineLibraryStartUp> rows)
{
    EngineStartUpOptions options;
    options.libraries = std::span<const EngineLibraryStartUp>(rows.begin(), rows.size());
    return StartEngine(options);
}

TEST(EngineStartUpOrder, RowsOutOfTheOneOrderAreRefusedBeforeAnyRuns)
{
    struct Case
    {
        std::initializer_list<EngineLibraryStartUp> rows;
        const char* message;
    };
    const Case cases[] = {
        {{kScene, kPersistence}, "the row Persistence is listed after Scene"},
        {{kPersistence, kScene, kScene}, "the row Scene is listed after Scene"},
        // An unlisted step does not hide the rows around it.
        {{kScene, kStandIn, kPersistence}, "the row Persistence is listed after Scene"},
    };
    for (const Case& test : cases)
    {
        g_Steps.clear();
        ReportCapture log;
        EXPECT_FALSE(Start(test.rows));
        EXPECT_EQ(log.CountContaining(test.message), 1) << test.message;
        EXPECT_EQ(log.CountContaining("against the engine's one start-up order"), 1) << test.message;
        ShutdownEngine();
        EXPECT_EQ(g_Steps, "") << test.message;
    }
}

TEST(EngineStartUpOrder, RowsInTheOrderRunAndShutDownLastFirst)
{
    g_Steps.clear();
    ReportCapture log;
    // Stopped by the class table, after the rows supplied their classes.
    EXPECT_FALSE(Start({kPersistence, kStandIn, kScene}));
    EXPECT_EQ(log.CountContaining("against the engine's one start-up order"), 0);
    EXPECT_EQ(g_Steps, "supply persistence;supply stand-in;supply scene;");
    g_Steps.clear();
    ShutdownEngine();
    EXPECT_EQ(g_Steps, "end scene;end persistence;");
    // A second shutdown has nothing left to undo.
    g_Steps.clear();
    ShutdownEngine();
    EXPECT_EQ(g_Steps, "");
}

TEST(EngineStartUpOrder, ASecondStartRunsTheStaticInitializationsTheShutdownUndid)
{
    ReportCapture log;
    Start({});
    ShutdownEngine();
    const int once = g_StaticInitializations;
    EXPECT_GE(once, 1);
    Start({});
    EXPECT_EQ(g_StaticInitializations, once + 1);
    ShutdownEngine();
}
TEST(EngineStartUpOrder, AShutdownLetsTheNextStartSupplyItsClassesAgain)
{
    constexpr const char* kLate = "received its implementation after the classes were registered";
    ReportCapture log;
    Start({});
    RegisterClassImplementation_TagManager();
    EXPECT_EQ(log.CountContaining(kLate), 1);
    ShutdownEngine();
    RegisterClassImplementation_TagManager();
    EXPECT_EQ(log.CountContaining(kLate), 1);
}
} // namespace StartUpOrderTests
