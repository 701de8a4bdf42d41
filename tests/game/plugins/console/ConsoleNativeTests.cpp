// The console's print to the system log: one record, message and trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/console/ConsoleNative.h"
#include "platform/uikit/UIKitSystemLog.h"

namespace ConsoleNativeTests
{
namespace
{
std::vector<std::string> g_Records;

void Collect(const std::string& record)
{
    g_Records.push_back(record);
}

TEST(ConsoleNative, PrintWritesOneRecordOfTheMessageANewlineAndTheTraceWithPercentSignsAsWritten)
{
    g_Records.clear();
    UIKitSystemLogSink kept = UIKitSetSystemLogSink(&Collect);
    game::ConsoleNative::Print(System::String::New("50% of %s"), 8,
                               System::String::New("Caller:Run () (at Caller.cs:12)"));
    game::ConsoleNative::Print(System::String::New("\u00e9t\u00e9"), 4, nullptr);
    UIKitSetSystemLogSink(kept);
    ASSERT_EQ(g_Records.size(), 2u);
    EXPECT_EQ(g_Records[0], "50% of %s\nCaller:Run () (at Caller.cs:12)");
    EXPECT_EQ(g_Records[1], "\xc3\xa9t\xc3\xa9\n") << "UTF-8, and an empty trace for none";
}

} // namespace
} // namespace ConsoleNativeTests
