// Logging: the default logger's filter, the text of a message and the road
// to the engine's log.
#include <gtest/gtest.h>

#include "managed/engine/core/Debug.h"
#include "tests/managed/engine/RecordingNatives.h"

namespace LoggingTests
{
namespace
{
using namespace TavroEngine;
// The native engine's type of the same name may be declared in the same unit.
using TavroEngine::LogType;

// Sends log calls through the managed logger to recording natives and compares the exact text of
// the engine calls, so a wrong type number, text or context fails a test just as a missing or
// extra call does. The logger is the shared default one, so its enabled flag and its limit outlive
// a test; the fixture sets both again before and after each test. In the recorded text the first
// number is the log type: 0 for an error, 2 for a warning, 3 for a plain log.
class Logging : public testing::Test
{
protected:
    void SetUp() override
    {
        // The cast is unchecked: it holds only while the default logger really is a ScriptLogger.
        logger = static_cast<ScriptLogger*>(Debug::get_defaultLogger());
        logger->set_enabled(true);
        logger->set_maxLogType(LogType::Log);
    }
    // Reuses SetUp as the reset, so a limit such as Warning or 9 does not reach later tests that
    // log through the same logger.
    void TearDown() override { SetUp(); }
    ScriptLogger* logger = nullptr;
};

TEST_F(Logging, MaxLogTypeFiltersAllButExceptions)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // A lower number is more severe. With the limit at 2, the plain log (3) is dropped, while the
    // warning (2) and the error (0) pass; the exception takes its own native and ignores the
    // limit.
    logger->set_maxLogType(LogType::Warning);
    Debug::Log(System::String::New("quiet"));
    Debug::LogWarning(System::String::New("careful"));
    Debug::LogError(System::String::New("bad"));
    Debug::LogException(pravik::NewException<System::InvalidOperationException>("thrown"));
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "DebugLogHandler::Internal_Log(2, \"careful\", null)",
                                 "DebugLogHandler::Internal_Log(0, \"bad\", null)",
                                 "DebugLogHandler::Internal_LogException(thrown, null)",
                             }));
}

TEST_F(Logging, DisabledLoggerPrintsNothingNotEvenExceptions)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // Unlike the limit, this flag also stops exceptions.
    logger->set_enabled(false);
    Debug::Log(System::String::New("a"));
    Debug::LogError(System::String::New("b"));
    Debug::LogException(pravik::NewException<System::InvalidOperationException>("c"));
    EXPECT_TRUE(natives.calls.empty());
}

TEST_F(Logging, MessagesBecomeTextWithTheirContext)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    auto* context = pravik::New<TavroEngine::Object>();
    // Set by hand so that the recorder prints "id 12"; a call without a context prints null.
    context->m_InstanceID = 12;
    Debug::Log(nullptr);
    Debug::LogWarning(pravik::Box(1.5f), context);
    Debug::LogError(System::String::New("{0} stays"), context); // the text is an argument, not a format
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "DebugLogHandler::Internal_Log(3, \"Null\", null)",
                                 "DebugLogHandler::Internal_Log(2, \"1.5\", id 12)",
                                 "DebugLogHandler::Internal_Log(0, \"{0} stays\", id 12)",
                             }));
}

TEST_F(Logging, TypesOutsideTheEnumerationFilterByNumber)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // The limit is still 3 from SetUp, so 7 is dropped; once it is 9, the same 7 passes. The -1
    // passes too, which shows a signed comparison: read as unsigned it would be far above 9.
    logger->Log(static_cast<LogType>(7), System::String::New("high"));
    logger->set_maxLogType(static_cast<LogType>(9));
    logger->Log(static_cast<LogType>(7), System::String::New("allowed"));
    logger->Log(static_cast<LogType>(-1), System::String::New("negative"));
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "DebugLogHandler::Internal_Log(7, \"allowed\", null)",
                                 "DebugLogHandler::Internal_Log(-1, \"negative\", null)",
                             }));
}

// The bridge's native draws nothing.
TEST_F(Logging, DrawCallsRaiseNothing)
{
    // An exception here would fail the test; returning at all is the whole check.
    Debug::DrawRay(Vector3(0, 0, 0), Vector3(1, 0, 0), Color(1, 0, 0, 1), 0.0f, true);
    SUCCEED();
}

} // namespace
} // namespace LoggingTests
