/*
 * Checks how log messages are formatted, classified, deduplicated and split into lines. The tests
 * that print compare what the fixture's capture collected from the console. The stack trace type
 * and the once-only set outlive a single test, so the fixture resets both before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "tests/support/ReportCapture.h"

namespace
{
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStackTraceLogType(kStackTraceScriptOnly);
        ClearLogMessageOnceSet();
    }
    // The console forms test ends with stack traces off, which would otherwise carry over into
    // later tests.
    void TearDown() override { SetStackTraceLogType(kStackTraceScriptOnly); }

    ReportCapture m_Capture;
};
} // namespace

TEST_F(LoggingTest, ConsoleFormsFollowErrorNumberModeAndStackTraceType)
{
    struct Case
    {
        int stackTraceType;
        int32_t errorNumber;
        uint32_t mode;
        const char* expected;
    };
    // With stack traces off, a mode 1 message loses its file and line trailer, but mode 512 or a
    // nonzero error number keeps it.
    const Case cases[] = {
        {kStackTraceScriptOnly, 0, 1, "X\n \n(Filename:  Line: 12)\n\n"},
        {kStackTraceNone, 0, 1, "X\n"},
        {kStackTraceNone, 0, 512, "X\n \n(Filename:  Line: 12)\n\n"},
        {kStackTraceNone, 5, 1, "X\n \n(Error: 5 Filename:  Line: 12)\n\n"},
    };
    for (const Case& c : cases)
    {
        m_Capture.Clear();
        SetStackTraceLogType(c.stackTraceType);
        ReportMessage("X", c.errorNumber, "", 12, c.mode, 0);
        EXPECT_EQ(m_Capture.Console(), c.expected) << "mode " << c.mode << " error " << c.errorNumber;
    }
}

TEST_F(LoggingTest, LogTypeAndConsoleTypeCanDisagree)
{
    // 0x804 contains bit 4, which alone gives a plain log; the 0x800 bit makes it an error.
    EXPECT_EQ(LogTypeFromMode(0x804), kLogTypeError);
    EXPECT_EQ(ConsoleTypeFromMode(0x804), 3);
    EXPECT_EQ(LogTypeFromMode(0x20001), kLogTypeException);
    EXPECT_EQ(LogTypeFromMode(4), kLogTypeLog);
    EXPECT_EQ(LogTypeFromMode(512), kLogTypeWarning);
}

TEST_F(LoggingTest, LogMessageOnceKeysOnTextModeAndInstance)
{
    // The second call repeats the first key and prints nothing; changing the instance or the mode
    // makes a new key, hence three lines.
    LogMessageOnce("A", 256, 7);
    LogMessageOnce("A", 256, 7);
    LogMessageOnce("A", 256, 8);
    LogMessageOnce("A", 512, 7);
    std::string console = m_Capture.Console();
    size_t count = 0;
    for (size_t at = console.find("A\n"); at != std::string::npos; at = console.find("A\n", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST_F(LoggingTest, PrintLongTextByLinesSplitsAtBreaksAndLength)
{
    // The leading break yields no blank line, and -1 sets no length limit.
    PrintLongTextByLines("\r\nab\ncd", -1);
    EXPECT_EQ(m_Capture.Console(), "ab\ncd\n");
    m_Capture.Clear();
    PrintLongTextByLines("\r\nab\ncd", 1);
    EXPECT_EQ(m_Capture.Console(), "a\nb\nc\nd\n");
}
