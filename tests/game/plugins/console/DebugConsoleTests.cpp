// The debug console: tagged messages printed with their trace in a
// development build, tags ignored and activated, the viewer's filters and
// counts, the engine-log forwarder; nothing outside development builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/console/DebugConsole.h"
#include "managed/engine/core/Application.h"
#include "platform/uikit/UIKitSystemLog.h"
#include "runtime/bindings/scripting/DebugPlatform.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace ConsoleTests
{

// A managed caller, so that the trace has a frame of its own below the
// console's.
class ConsoleCaller final : public pravik::Object
{
    PRAVIK_OBJECT(ConsoleCaller, pravik::Object)
public:
    static void Run(System::String* tag, System::String* text)
    {
        game::DebugConsole::Log(tag, text, nullptr);
    }
};

namespace
{
pravik::MethodInfo kCallerMethods[] = {
    PRAVIK_METHOD(ConsoleCaller, Run, game::kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ConsoleCaller, {.image = game::kGameImage,
                                    .nameSpace = "ConsoleTests",
                                    .name = "ConsoleCaller",
                                    .methods = kCallerMethods});

namespace
{
using game::ConsoleLog;
using game::ConsoleLogType;
using game::DebugConsole;

std::vector<std::string> g_Records;

void Collect(const std::string& record)
{
    g_Records.push_back(record);
}

class DevelopmentFlag final : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return development; }
    [[noreturn]] void EndOnUnhandledException() override { std::abort(); }
    bool development = true;
};

System::String* Str(const char* text)
{
    return System::String::New(text);
}

class Console : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        SetDebugPlatform(&m_Flag);
        m_Sink = UIKitSetSystemLogSink(&Collect);
        g_Records.clear();
        DebugConsole::instance = nullptr;
        game::LogForwarder::instance = nullptr;
        game::LogForwarder::LogReceived = nullptr;
    }
    void TearDown() override
    {
        UIKitSetSystemLogSink(m_Sink);
        SetDebugPlatform(nullptr);
        DebugConsole::instance = nullptr;
        game::LogForwarder::LogReceived = nullptr;
        GameSceneTest::TearDown();
    }

    static std::vector<std::string> TagNames()
    {
        std::vector<std::string> names;
        for (game::ConsoleTag* tag : *DebugConsole::get_Instance()->tags)
            names.push_back(System::String::ToUtf8(tag->get_name()) +
                            (tag->get_ignore() ? " (ignored)" : ""));
        return names;
    }
    // An entry of the store, as a viewer that keeps one would add it.
    static void Store(int32_t type, int32_t count = 1)
    {
        DebugConsole* console = DebugConsole::get_Instance();
        for (int32_t i = 0; i < count; ++i)
        {
            ConsoleLog entry{};
            entry.id = console->allLogs->get_Count() + 1;
            entry.type = type;
            entry.message = Str("stored");
            console->allLogs->Add(entry);
        }
    }

    DevelopmentFlag m_Flag;
    UIKitSystemLogSink m_Sink = nullptr;
};

TEST_F(Console, ALogPrintsOneRecordOfTheTextANewlineAndTheTraceBelowTheConsolesOwnFrames)
{
    ConsoleCaller::Run(Str("Net"), Str("50% done"));
    ConsoleCaller::Run(Str("Net"), Str("again"));
    ASSERT_EQ(g_Records.size(), 2u);
    const std::string& record = g_Records[0];
    ASSERT_EQ(record.rfind("50% done\n", 0), 0u) << record;
    std::string trace = record.substr(std::string("50% done\n").size());
    EXPECT_EQ(trace.rfind("ConsoleCaller:Run (String, String)", 0), 0u) << trace;
    EXPECT_EQ(trace.find("DebugConsole:"), std::string::npos) << trace;
    EXPECT_NE(trace.find("DebugConsoleTests.cpp:"), std::string::npos)
        << "the caller's file and line: " << trace;
    EXPECT_NE(trace.back(), '\n');
    EXPECT_EQ(TagNames(), std::vector<std::string>{"Net"}) << "a second message under a tag adds none";
    EXPECT_EQ(DebugConsole::get_Instance()->allLogs->get_Count(), 0) << "entries are printed, not stored";
}

TEST_F(Console, IgnoredTagsPrintNothingUntilActivatedAndOnlyIgnoringMakesATag)
{
    DebugConsole::ActivateTag(Str("Never"));
    EXPECT_TRUE(TagNames().empty()) << "activating an unused tag makes none";

    DebugConsole::IgnoreTag(Str("Audio"));
    EXPECT_EQ(TagNames(), std::vector<std::string>{"Audio (ignored)"});
    DebugConsole::Log(Str("Audio"), Str("dropped"), nullptr);
    EXPECT_TRUE(g_Records.empty()) << "ignored before its first message";
    DebugConsole::ActivateTag(Str("Audio"));
    DebugConsole::LogWarning(Str("Audio"), Str("heard"), nullptr);
    ASSERT_EQ(g_Records.size(), 1u);
    EXPECT_EQ(g_Records[0].rfind("heard\n", 0), 0u);

    // An empty tag answers to the default tag's switch but files under "".
    DebugConsole::IgnoreTag(Str(DebugConsole::kDefaultTag));
    DebugConsole::LogError(Str(""), Str("dropped too"), nullptr);
    EXPECT_EQ(g_Records.size(), 1u);
    DebugConsole::ActivateTag(Str(DebugConsole::kDefaultTag));
    DebugConsole::LogException(Str(""), Str("kept"), nullptr);
    EXPECT_EQ(g_Records.size(), 2u);
    EXPECT_EQ(TagNames(), (std::vector<std::string>{"Audio", "Default", ""}));
}

TEST_F(Console, OutsideADevelopmentBuildNothingIsPrintedButTagsStillChange)
{
    m_Flag.development = false;
    DebugConsole::Log(Str("Net"), Str("hidden"), nullptr);
    DebugConsole::DrawRay(Str("Net"), {0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, 0.0f, true);
    EXPECT_TRUE(g_Records.empty());
    EXPECT_TRUE(TagNames().empty());
    DebugConsole::IgnoreTag(Str("Net"));
    EXPECT_EQ(TagNames(), std::vector<std::string>{"Net (ignored)"});
    EXPECT_TRUE(DebugConsole::get_Instance()->IsIgnored(Str("Other")));
}

TEST_F(Console, FiltersRebuildOnlyOnAChangeAndCountsOverflowAtAThousand)
{
    DebugConsole* console = DebugConsole::get_Instance();
    Store(int32_t(ConsoleLogType::Log), 999);
    Store(int32_t(ConsoleLogType::Warning));
    Store(int32_t(ConsoleLogType::Assert));
    console->Rebuild();
    EXPECT_EQ(System::String::ToUtf8(console->get_logCountText()), "999");
    EXPECT_EQ(System::String::ToUtf8(console->get_warningCountText()), "1");
    EXPECT_EQ(System::String::ToUtf8(console->get_errorCountText()), "1")
        << "an assertion counts as an error";
    EXPECT_EQ(console->visibleLogs->get_Count(), 1001);

    // A selection survives setting a filter to what it is; a change rebuilds.
    console->selectedLog.id = 7;
    console->set_showWarnings(true);
    EXPECT_EQ(console->selectedLog.id, 7);
    console->set_showErrors(false);
    EXPECT_EQ(console->selectedLog.id, 0);
    EXPECT_EQ(console->typeMask, DebugConsole::kAllTypes & ~DebugConsole::kErrorTypes);
    EXPECT_EQ(console->visibleLogs->get_Count(), 1000) << "hidden, yet still counted";
    EXPECT_EQ(console->get_errorCount(), 1);

    Store(int32_t(ConsoleLogType::Log));
    console->set_showLogs(false);
    EXPECT_EQ(System::String::ToUtf8(console->get_logCountText()), DebugConsole::kOverflowCountText);
    EXPECT_EQ(console->visibleLogs->get_Count(), 1);
    EXPECT_EQ(console->typeMask, 0xFF & ~0x13 & ~8);

    DebugConsole::ClearConsole();
    EXPECT_EQ(console->allLogs->get_Count(), 0);
    EXPECT_EQ(System::String::ToUtf8(console->get_logCountText()), "0");
}

TEST_F(Console, EngineMessagesReachTheConsoleOnceUnderTheDefaultTagWithTheirTypeMapped)
{
    const std::pair<TavroEngine::LogType, ConsoleLogType> kTypes[] = {
        {TavroEngine::LogType::Error, ConsoleLogType::Error},
        {TavroEngine::LogType::Assert, ConsoleLogType::Assert},
        {TavroEngine::LogType::Warning, ConsoleLogType::Warning},
        {TavroEngine::LogType::Log, ConsoleLogType::Log},
        {TavroEngine::LogType::Exception, ConsoleLogType::Exception},
        {static_cast<TavroEngine::LogType>(9), ConsoleLogType::Assert},
    };
    for (auto [engine, console] : kTypes)
        EXPECT_EQ(game::ConsoleLogTypeOf(engine), console) << int(engine);

    game::LogForwarder::Initialise();
    game::LogForwarder::Initialise();
    DebugConsole::RegisterWithForwarder();
    DebugConsole::RegisterWithForwarder();
    ASSERT_NE(game::LogForwarder::instance, nullptr);
    EXPECT_EQ(int32_t(game::LogForwarder::instance->get_hideFlags()), 61);
    TavroEngine::Application::CallLogCallback(Str("from the engine"), Str("trace"), TavroEngine::LogType::Log,
                                              true);
    ASSERT_EQ(g_Records.size(), 1u) << "each handler registered once";
    EXPECT_EQ(g_Records[0].rfind("from the engine\n", 0), 0u);
    EXPECT_EQ(TagNames(), std::vector<std::string>{DebugConsole::kDefaultTag});
    TavroEngine::Application::remove_messageLogged(
        pravik::NewDelegate<TavroEngine::Application::LogMessageCallback, &game::LogForwarder::HandleLog>());
}

TEST_F(Console, TheDemoWritesFourEngineMessagesAndFourTaggedOnes)
{
    ReportCapture reports;
    MakeGameObject("Demo")->AddComponent<game::ConsoleLogDemo>()->Start();
    EXPECT_EQ(reports.CountContaining("engine log message"), 4);
    EXPECT_EQ(g_Records.size(), 4u);
    EXPECT_EQ(TagNames().size(), 4u) << "each under its own tag";
}

TEST_F(Console, ANullMessageIsANullReference)
{
    EXPECT_THROW(DebugConsole::Log(Str("Net"), nullptr, nullptr), pravik::ManagedException);
    EXPECT_TRUE(g_Records.empty());
}

} // namespace
} // namespace ConsoleTests
