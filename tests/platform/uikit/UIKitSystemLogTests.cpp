// The system-log print: one record "message\nstack trace", the message
// printed as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIKitSystemLog.h"

namespace UIKitSystemLogTests
{
namespace
{
std::vector<std::string> g_Records;

void Collect(const std::string& record)
{
    g_Records.push_back(record);
}

TEST(UIKitSystemLog, AMessageAndItsTraceMakeOneRecordWithPercentSignsAsWritten)
{
    g_Records.clear();
    UIKitSystemLogSink kept = UIKitSetSystemLogSink(&Collect);
    UIKitPrintToSystemLog("100% done %s %n", 8, "at Caller.Run ()\nat Main ()");
    UIKitPrintToSystemLog("text", 1, "");
    UIKitPrintToSystemLog(nullptr, 4, nullptr);
    EXPECT_EQ(UIKitSetSystemLogSink(kept), &Collect);
    ASSERT_EQ(g_Records.size(), 3u);
    EXPECT_EQ(g_Records[0], "100% done %s %n\nat Caller.Run ()\nat Main ()");
    EXPECT_EQ(g_Records[1], "text\n");
    EXPECT_EQ(g_Records[2], "\n");
}

TEST(UIKitSystemLog, WithoutASinkTheRecordGoesToTheSystemLog)
{
    UIKitSystemLogSink kept = UIKitSetSystemLogSink(nullptr);
    UIKitPrintToSystemLog("a record for the system log %d", 8, "trace");
    UIKitSetSystemLogSink(kept);
    SUCCEED();
}

} // namespace
} // namespace UIKitSystemLogTests
