// Logging through the bridge's own natives and the engine's log: the
// default logger's filter, the log mode of a warning, and the managed stack
// trace the engine puts under the message.
#include <gtest/gtest.h>

#include "managed/engine/core/Debug.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace SceneTests
{

// A managed caller, so that the trace has a frame of a script's method.
class Caller final : public pravik::Object
{
    PRAVIK_OBJECT(Caller, pravik::Object)
public:
    [[gnu::noinline]] static void LogBoth();
};

void Caller::LogBoth()
{
    TavroEngine::Debug::Log(System::String::New("quiet message"));
    TavroEngine::Debug::LogWarning(System::String::New("loud message"));
    asm volatile("" ::: "memory");
}

namespace
{
pravik::MethodInfo kCallerMethods[] = {PRAVIK_METHOD(Caller, LogBoth, pravik::kMethodPublic)};
}
PRAVIK_DEFINE_CLASS(
    Caller, {.image = "Tests.dll", .nameSpace = "SceneTests", .name = "Caller", .methods = kCallerMethods});

namespace
{
using namespace TavroEngine;

TEST_F(SceneTest, WithMaxLogTypeTwoLogIsSilentAndAWarningLogsWithItsMode)
{
    auto* logger = static_cast<ScriptLogger*>(Debug::get_defaultLogger());
    logger->set_maxLogType(TavroEngine::LogType::Warning);
    // The loaded script manager has the engine's log ask the managed side for
    // the stack under each message.
    ReportCapture capture;
    Caller::LogBoth();
    logger->set_maxLogType(TavroEngine::LogType::Log);

    std::vector<ReportCapture::Report> reports = capture.Reports();
    ASSERT_EQ(reports.size(), 1u);
    for (auto& r : reports)
        printf("[%s] [%s]\n", r.message.c_str(), capture.Console().c_str());
    EXPECT_EQ(reports[0].mode, 0x4200u);
    EXPECT_EQ(reports[0].message.substr(0, 12), "loud message");
    EXPECT_EQ(reports[0].file, "artifacts/generated/common/runtime/TavroEngineDebugBindings.gen");
    EXPECT_EQ(reports[0].line, 37);
    EXPECT_FALSE(capture.Contains("quiet message"));
    // The trace starts at the script's frame: the logging classes' own frames
    // are cut as system frames.
    std::string console = capture.Console();
    size_t frame = console.find("SceneTests.Caller:LogBoth () (from ");
    ASSERT_NE(frame, std::string::npos) << console;
    EXPECT_NE(console.find("SceneLoggingTests.cpp:", frame), std::string::npos) << console;
    EXPECT_EQ(console.find("StackTraceUtility"), std::string::npos) << console;
}

} // namespace
} // namespace SceneTests
