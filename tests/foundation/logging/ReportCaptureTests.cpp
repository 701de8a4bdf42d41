/*
 * Checks that nested captures behave like a stack: a report goes to the innermost live capture,
 * and leaving a scope puts back the hooks that were in place before it. The callbacks are read
 * before the first capture is built and compared after the last one is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "tests/support/ReportCapture.h"

// Tests capture inside fixtures that capture too: the inner capture must not
// swallow what the outer one is owed, nor leave its hooks behind.
TEST(ReportCapture, NestedCapturesCollectInTheInnermostAndGiveBackTheHooksTheyFound)
{
    LogMessageCallback callbackBefore = GetLogMessageCallback();
    ConsoleOutputHook hookBefore = GetConsoleOutputHook();
    {
        ReportCapture outer;
        ReportMessage("first\nsecond line", 0, "", 1, kLogModeError, 7);
        {
            ReportCapture inner;
            ReportMessage("inner", 0, "", 1, kLogModeLog, 0);
            EXPECT_EQ(inner.Count(), 1u);
            EXPECT_TRUE(inner.ConsoleContains("inner"));
        }
        // The inner capture is gone here, so this report reaches outer only if the hooks were
        // handed back to it.
        ReportMessage("last", 0, "", 1, kLogModeWarningWithPosition, 0);
        std::vector<ReportCapture::Report> reports = outer.Reports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].message, "first\nsecond line");
        EXPECT_EQ(reports[0].mode, uint32_t(kLogModeError));
        EXPECT_EQ(reports[0].instanceID, 7);
        EXPECT_EQ(reports[1].message, "last");
        EXPECT_EQ(outer.CountContaining("second line"), 1);
        EXPECT_FALSE(outer.ConsoleContains("inner"));
    }
    EXPECT_EQ(GetLogMessageCallback(), callbackBefore);
    EXPECT_EQ(GetConsoleOutputHook(), hookBefore);
}
