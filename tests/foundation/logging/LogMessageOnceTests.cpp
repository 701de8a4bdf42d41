/*
 * Checks that keyed reports come out once even under thread contention, that a report made during
 * another report's delivery is discarded, that the mode picks the console type, and that a
 * preprocessing hook can supply traces and a position. The tests observe through ReportCapture, a
 * logMessage observer or a raw console hook, and keep what the callbacks saw in file-level
 * globals. Hooks and observers outlive a single call, so the tests install them, report, and then
 * take them out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "tests/support/ReportCapture.h"

TEST(LogMessageOnce, SeveralThreadsReportEachKeyOnce)
{
    ReportCapture capture;
    // Keys left by earlier calls in this process would make a first report here look like a
    // repeat.
    ClearLogMessageOnceSet();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            []
            {
                // Eight threads make 8 * 200 * 10 = 16000 calls for ten keys, all walking the keys
                // in the same order, so first reports are likely to collide.
                for (int round = 0; round < 200; ++round)
                    for (int key = 0; key < 10; ++key)
                        LogMessageOnce(("once " + std::to_string(key)).c_str(), 256, key % 3);
            });
    for (std::thread& thread : threads)
        thread.join();
    // CountContaining matches substrings, so the keys stop at 9: a key 10 would also be counted
    // under "once 1".
    for (int key = 0; key < 10; ++key)
        EXPECT_EQ(capture.CountContaining("once " + std::to_string(key)), 1) << key;
    ClearLogMessageOnceSet();
    // The capture still holds the first "once 1", so a total of 2 shows that clearing lets the key
    // through once more.
    LogMessageOnce("once 1", 256, 1);
    EXPECT_EQ(capture.CountContaining("once 1"), 2);
}

namespace
{
int g_ObserverCalls = 0;
void ReportingObserver(const char*, const char*, int, bool)
{
    ++g_ObserverCalls;
    ReportMessage("from the observer", 0, "", 1, kLogModeError, 0); // dropped: already reporting
}
} // namespace

TEST(ReportMessage, AReportMadeWhileReportingIsDropped)
{
    ReportCapture capture;
    g_ObserverCalls = 0;
    GlobalCallbacks::Get().logMessage.Register(ReportingObserver);
    ReportMessage("outer", 0, "", 1, kLogModeLog, 0);
    GlobalCallbacks::Get().logMessage.Unregister(ReportingObserver);
    // One call means the observer ran for the outer report and the nested one did not re-enter it.
    EXPECT_EQ(g_ObserverCalls, 1);
    EXPECT_EQ(capture.CountContaining("outer"), 1);
    EXPECT_EQ(capture.CountContaining("from the observer"), 0);
    EXPECT_EQ(capture.Console().find("from the observer"), std::string::npos);
}

namespace
{
std::vector<int> g_ConsoleTypes;
int RecordConsoleType(int consoleType, const char*, va_list)
{
    g_ConsoleTypes.push_back(consoleType);
    return 0;
}
} // namespace

TEST(ReportMessage, ConsoleTypeFollowsTheMode)
{
    // Extra bits need not change the type: 0x804 is 4 plus 0x800 and gives 3, just as 4 does.
    const struct
    {
        uint32_t mode;
        int consoleType;
    } rows[] = {{1, 0}, {4, 3},        {0x400, 3}, {0x80, 2},  {0x200, 2},
                {2, 1}, {0x200000, 1}, {0x804, 3}, {0x8011, 0}};
    SetConsoleOutputHook(RecordConsoleType);
    for (const auto& row : rows)
    {
        g_ConsoleTypes.clear();
        ReportMessage("typed", 0, "", 1, row.mode, 0);
        ASSERT_EQ(g_ConsoleTypes.size(), 1u);
        EXPECT_EQ(g_ConsoleTypes[0], row.consoleType) << row.mode;
    }
    g_ConsoleTypes.clear();
    ConsolePrintf("plain %d\n", 1);
    SetConsoleOutputHook(nullptr);
    ASSERT_EQ(g_ConsoleTypes.size(), 1u);
    EXPECT_EQ(g_ConsoleTypes[0], 5);
}

namespace
{
std::string g_ObservedTrace;
void TraceObserver(const char*, const char* stackTrace, int, bool)
{
    g_ObservedTrace = stackTrace;
}
void ScriptHook(const std::string&, std::string& stackTrace, std::string& consoleStackTrace, int32_t,
                std::string& file, int32_t& line, uint32_t, int32_t)
{
    stackTrace = "trace";
    consoleStackTrace = "console trace";
    file = "Script.cs";
    line = 9;
}
class ScriptPreprocessing final : public ILogPreprocessing
{
public:
    void Preprocess(const std::string& message, std::string& stackTrace, std::string& consoleStackTrace,
                    int32_t errorNumber, std::string& file, int32_t& line, uint32_t mode,
                    int32_t instanceID) override
    {
        ScriptHook(message, stackTrace, consoleStackTrace, errorNumber, file, line, mode, instanceID);
    }
};
ScriptPreprocessing g_ScriptPreprocessing;
} // namespace

TEST(ReportMessage, PreprocessingHookSuppliesTracesAndThePositionUnlessTracesAreOff)
{
    const struct
    {
        int stackTraceType;
        const char* console;
        const char* observed;
    } rows[] = {
        {kStackTraceScriptOnly, "X\nconsole trace \n(Filename: Script.cs Line: 9)\n\n", "trace"},
        {kStackTraceFull, "X\nconsole trace \n(Filename: Script.cs Line: 9)\n\n", "trace"},
        {kStackTraceNone, "X\n", ""},
    };
    GlobalCallbacks::Get().logMessage.Register(TraceObserver);
    SetLogPreprocessingHook(&g_ScriptPreprocessing);
    for (const auto& row : rows)
    {
        ReportCapture capture;
        SetStackTraceLogType(row.stackTraceType);
        ReportMessage("X", 0, "", 1, kLogModeError, 0);
        EXPECT_EQ(capture.Console(), row.console) << row.stackTraceType;
        // g_ObservedTrace is not cleared between rows, so the empty expectation holds only if the
        // observer was called again with an empty trace.
        EXPECT_EQ(g_ObservedTrace, row.observed) << row.stackTraceType;
    }
    SetLogPreprocessingHook(nullptr);
    SetStackTraceLogType(kStackTraceScriptOnly);
    GlobalCallbacks::Get().logMessage.Unregister(TraceObserver);
}
