/*
 * Checks how the command line is stored and queried: switches, their values, and the stack trace
 * setting that one of them changes. Each test replaces the process-wide arguments through a helper
 * and then asks the query functions. The fixture puts arguments and stack trace type back
 * afterwards, so that no test sees what another one left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/system/CommandLine.h"

namespace
{
// Takes the vector by value, so putting the program name in front leaves the caller's case table
// unchanged. The pointer array is gone once this returns, so later queries depend on
// SetupCommandLine having kept its own copy.
void UseArguments(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "prog");
    SetupCommandLine(int(arguments.size()), arguments.data());
}

class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetStackTraceLogType(kStackTraceScriptOnly); }
    void TearDown() override
    {
        // Leaves "prog" as the only argument, which turns every switch off again.
        UseArguments({});
        SetStackTraceLogType(kStackTraceScriptOnly);
    }
};
} // namespace

TEST_F(CommandLineTest, SwitchesMatchWithoutLetterCaseButNeedOneDash)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batchMode;
        bool automated;
        bool interactive;
        bool nativeTests;
    };
    const Case cases[] = {
        {{}, false, false, true, false},
        {{"-BatchMode"}, true, false, false, false},
        {{"-BATCHMODE"}, true, false, false, false},
        {{"--batchmode"}, false, false, true, false},
        {{"batchmode"}, false, false, true, false},
        {{"-automated"}, false, true, false, false},
        {{"-runnativetests", "-x"}, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        UseArguments(c.arguments);
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        EXPECT_EQ(IsBatchMode(), c.batchMode);
        EXPECT_EQ(IsAutomated(), c.automated);
        EXPECT_EQ(IsInteractiveSession(), c.interactive);
        EXPECT_EQ(IsRunNativeTests(), c.nativeTests);
    }
}

TEST_F(CommandLineTest, StackTraceLogTypeTakesOnlyKnownValues)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int expected;
    };
    // The switch name matches in any letter case, but its value must match exactly, so "full"
    // changes nothing. "-Full" begins with a dash and is not accepted as a value either.
    const Case cases[] = {
        {{"-stackTraceLogType", "Full"}, kStackTraceFull},
        {{"-stacktracelogtype", "None"}, kStackTraceNone},
        {{"-stackTraceLogType", "ScriptOnly"}, kStackTraceScriptOnly},
        {{"-stackTraceLogType"}, kStackTraceScriptOnly},
        {{"-stackTraceLogType", "-Full"}, kStackTraceScriptOnly},
        {{"-stackTraceLogType", "full"}, kStackTraceScriptOnly},
    };
    for (const Case& c : cases)
    {
        // Without this reset a rejected value would show the type set by the case before it.
        SetStackTraceLogType(kStackTraceScriptOnly);
        UseArguments(c.arguments);
        EXPECT_EQ(GetStackTraceLogType(), c.expected)
            << (c.arguments.size() > 1 ? c.arguments[1] : "(no value)");
    }
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextSwitch)
{
    UseArguments({"-a", "1", "2", "-b", "3"});
    EngineStringList values = GetCommandLineArgumentValues("a");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "1");
    EXPECT_EQ(values[1], "2");
    EXPECT_EQ(GetCommandLineArgumentValue("B"), "3");
    EXPECT_EQ(GetCommandLineArgumentValue("c"), "");
    EXPECT_TRUE(GetCommandLineArgumentValues("c").empty());
    EXPECT_TRUE(HasCommandLineArgument("A"));
    EXPECT_FALSE(HasCommandLineArgument("1"));
    // The program name counts too: "prog" and the five arguments make 6, so index 6 is the first
    // one out of range and gives null.
    EXPECT_EQ(GetCommandLineArgumentCount(), 6);
    EXPECT_STREQ(GetCommandLineArgument(0), "prog");
    EXPECT_EQ(GetCommandLineArgument(6), nullptr);
}

TEST_F(CommandLineTest, StoredArgumentsOutliveTheCallersArray)
{
    {
        // The inner block ends the life of both the string and the pointer array before the
        // lookup, so the value has to come from a stored copy.
        std::string value = "transient";
        const char* arguments[] = {"prog", "-name", value.c_str()};
        SetupCommandLine(3, arguments);
        value.assign("overwritten");
    }
    EXPECT_EQ(GetCommandLineArgumentValue("name"), "transient");
}
