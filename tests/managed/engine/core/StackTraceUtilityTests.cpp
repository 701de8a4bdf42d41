// Stack-trace text: frames formatted from the runtime's stack traces, the
// exception chain's message and trace, the post-processing of any text, and
// the unhandled-exception report.
#include <gtest/gtest.h>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/StackTraceUtility.h"
#include "managed/engine/core/TavroException.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace StackTraceTests
{

// Checks how stack-trace text is built, cleaned and reported, with frames and exceptions put
// together by hand so that the expected text is exact. MethodOf looks up a method record, Frame
// and Trace wrap such records as runtime objects, and FormatStackTrace turns them into lines,
// while the post-processing tests start from plain text. This class and GlobalFrames supply names
// to print: one has a namespace and two parameters, the other neither. The project folder is
// static state used by both formatting and post-processing, so a test that changes it must put it
// back.
class Frames final : public pravik::Object
{
    PRAVIK_OBJECT(Frames, pravik::Object)
public:
    // Never called: only its signature matters, which is printed as "(Int32, String)".
    static void Run(int32_t count, System::String* label) { (void)count, (void)label; }
};

namespace
{
pravik::MethodInfo kFramesMethods[] = {PRAVIK_METHOD(Frames, Run, pravik::kMethodPublic)};
}
PRAVIK_DEFINE_CLASS(Frames, {.image = "Tests.dll",
                             .nameSpace = "StackTraceTests",
                             .name = "Frames",
                             .methods = kFramesMethods});

class GlobalFrames final : public pravik::Object
{
    PRAVIK_OBJECT(GlobalFrames, pravik::Object)
public:
    static void Tick() {}
};
namespace
{
pravik::MethodInfo kGlobalMethods[] = {PRAVIK_METHOD(GlobalFrames, Tick, pravik::kMethodPublic)};
}
// Leaves out the namespace, so the formatted frame must begin with the class name and no leading
// dot.
PRAVIK_DEFINE_CLASS(GlobalFrames, {.image = "Tests.dll", .name = "GlobalFrames", .methods = kGlobalMethods});

namespace
{
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;
using TavroEngine::StackTraceUtility;

// Returns a pointer into the class's own method table, or null when no name matches. The first
// match wins, so overloads cannot be told apart, and the callers here pass names that exist.
const pravik::MethodInfo* MethodOf(pravik::ClassInfo* klass, const char* name)
{
    pravik::Linked(klass);
    for (const pravik::MethodInfo& m : klass->decl.methods)
    {
        if (std::string_view(m.name) == name)
            return &m;
    }
    return nullptr;
}

// A null file stands for a frame whose place is unknown; such a frame is formatted without the
// "(from ...)" part.
StackFrame* Frame(const pravik::MethodInfo* method, const char* file, int32_t line)
{
    auto* frame = pravik::New<StackFrame>();
    frame->m_Method = System::Reflection::MethodBase::For(method);
    frame->m_FileName = file ? System::String::New(file) : nullptr;
    frame->m_Line = line;
    return frame;
}

// Allocates without a constructor and sets the frames directly, so the trace holds exactly the
// given frames and nothing of the running stack.
StackTrace* Trace(std::initializer_list<StackFrame*> frames)
{
    auto* trace = static_cast<StackTrace*>(pravik::AllocateObject(pravik::ClassOf<StackTrace>()));
    trace->m_Frames = pravik::Array<StackFrame*>::New(frames);
    return trace;
}

std::string Utf8(System::String* s)
{
    return System::String::ToUtf8(s);
}

TEST(StackTraceText, FramesNameNamespaceClassMethodParametersAndPlace)
{
    const pravik::MethodInfo* run = MethodOf(pravik::ClassOf<Frames>(), "Run");
    const pravik::MethodInfo* tick = MethodOf(pravik::ClassOf<GlobalFrames>(), "Tick");
    const pravik::MethodInfo* log = MethodOf(pravik::ClassOf<TavroEngine::Debug>(), "LogError");
    // Works on a copy, because clearing klass on the record itself would change the class table
    // for other tests. The frame points at this local, which must live until the formatting is
    // done.
    pravik::MethodInfo orphan = *tick;
    orphan.klass = nullptr; // no declaring type
    // Four frames go in and three lines come out: the one without a declaring type is skipped. The
    // LogError frame has a file and a line, yet its place is not printed, while that of Run is.
    EXPECT_EQ(Utf8(StackTraceUtility::FormatStackTrace(Trace({
                  Frame(run, "/src/Frames.cpp", 12),
                  Frame(tick, nullptr, 0),
                  Frame(&orphan, "/src/x.cpp", 1),
                  Frame(log, "/src/Debug.cpp", 40),
              }))),
              "StackTraceTests.Frames:Run (Int32, String) (from /src/Frames.cpp:12)\n"
              "GlobalFrames:Tick ()\n"
              "TavroEngine.Debug:LogError (Object)\n");
}

TEST(StackTraceText, ExtractStackTraceStartsAtItsCaller)
{
    // The real stack differs between builds, so only the absence of the utility's own frame is
    // checked; the trace is printed on failure.
    std::string trace = Utf8(StackTraceUtility::ExtractStackTrace());
    EXPECT_EQ(trace.find("ExtractStackTrace"), std::string::npos) << trace;
}

TEST(StackTraceText, IsSystemFrameTypeTakesOnlyStrings)
{
    // The type name at the start of the text decides: names in TavroEngine and System count as
    // system frames, those in Game do not.
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameType(System::String::New("TavroEngine.Debug:Log (Object)")));
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameType(System::String::New("System.String:Concat ()")));
    EXPECT_FALSE(StackTraceUtility::IsSystemFrameType(System::String::New("Game.Enemy:Update ()")));
    // The parameter is a plain object, so a boxed number fails in the cast. Null gets through a
    // cast and fails only when the string is used.
    EXPECT_EQ(managed_tests::RaisedClass([] { StackTraceUtility::IsSystemFrameType(pravik::Box(1)); }),
              "InvalidCastException");
    EXPECT_EQ(managed_tests::RaisedClass([] { StackTraceUtility::IsSystemFrameType(nullptr); }),
              "NullReferenceException");
}

TEST(StackTraceText, ExceptionChainsNameTheInnermostAndStackItsTraceFirst)
{
    auto* inner = pravik::NewException<System::InvalidOperationException>("inner went wrong");
    inner->m_StackTrace = System::String::New("inner trace");
    auto* outer = pravik::New<System::ArgumentException>();
    // Three spaces, to show that a message of white space counts as no message.
    outer->m_Message = System::String::New("   ");
    // Links the chain by hand. The message comes from the innermost exception, and the trace runs
    // from the inside out, with a "Wrapped by" line before the outer trace.
    outer->m_InnerException = inner;
    outer->m_StackTrace = System::String::New("outer trace");
    System::String* message = nullptr;
    System::String* trace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ(Utf8(message), "InvalidOperationException: inner went wrong");
    // A white-space message names the type alone.
    EXPECT_TRUE(Utf8(trace).starts_with("inner trace\nWrapped by ArgumentException\nouter trace\n"))
        << Utf8(trace);

    // Null and an object that is not an exception are refused in the same way, with an
    // ArgumentException and not a null reference or cast error.
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace); }),
              "ArgumentException");
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] {
                      StackTraceUtility::ExtractStringFromExceptionInternal(System::String::New("x"), message,
                                                                            trace);
                  }),
              "ArgumentException");
}

// Each line kept in these cases comes out trimmed and ends in a newline, even when the input had
// none. Blank lines vanish, backslashes become slashes, and a null input gives empty text, not an
// exception.
TEST(StackTraceText, PostprocessingTakesAnyText)
{
    struct Case
    {
        const char* input; // null: a null string
        // Whether runs of system frames are shortened. Some lines go even when it is false, such
        // as the utility's own frame and the end marker of an inner trace.
        bool strip;
        const char* output;
    };
    // With stripping on, LogError and ScriptLogger:Log form one run: the first is dropped, the
    // second stays without "(from b.cpp:2)", and the game frame keeps its place. A
    // SetupCoroutine:InvokeMoveNext frame ends the text, so Game.C:D below it is lost as well.
    // System.Type:InvokeMember is dropped outright, not kept as the last of its run. A bracket
    // that never closes is left as it is.
    const Case cases[] = {
        {nullptr, true, ""},
        {"", true, ""},
        {"\n\n  \n", false, ""},
        // The runtime's frame text becomes the formatted shape.
        {"  at Game.Enemy.Update (Single) [+0x1c] --> src\\game\\Enemy.cpp:40", false,
         "Game.Enemy.Update (Single) (from src/game/Enemy.cpp:40)\n"},
        {"  at Game.Enemy.Hit () <inlined> [+0x0]", false, "Game.Enemy.Hit ()\n"},
        // A run of system frames keeps its last, without its place.
        {"TavroEngine.Debug:LogError (Object) (from a.cpp:1)\nTavroEngine.ScriptLogger:Log (LogType) (from "
         "b.cpp:2)\n"
         "Game.Enemy:Update () (from c.cpp:3)",
         true, "TavroEngine.ScriptLogger:Log (LogType)\nGame.Enemy:Update () (from c.cpp:3)\n"},
        // Not stripping keeps them all.
        {"TavroEngine.Debug:LogError (Object) (from a.cpp:1)\nGame.Enemy:Update ()", false,
         "TavroEngine.Debug:LogError (Object) (from a.cpp:1)\nGame.Enemy:Update ()\n"},
        {"Game.A:B ()\nTavroEngine.SetupCoroutine:InvokeMoveNext (IEnumerator, IntPtr)\nGame.C:D ()", true,
         "Game.A:B ()\n"},
        {"  --- End of inner exception stack trace ---\nGame.A:B ()", false, "Game.A:B ()\n"},
        {"TavroEngine.StackTraceUtility:ExtractStackTrace ()", false, ""},
        {"System.Type:InvokeMember (String)\nGame.A:B ()", true, "Game.A:B ()\n"},
        {"unterminated [+0x12 bracket", false, "unterminated [+0x12 bracket\n"},
        {"C:\\path\\with\\backslashes", false, "C:/path/with/backslashes\n"},
    };
    for (const Case& c : cases)
    {
        // A null row must reach the utility as a null reference, not as an empty string; the table
        // has a separate row for that.
        System::String* in = c.input ? System::String::New(c.input) : nullptr;
        EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(in, c.strip)), c.output)
            << (c.input ? c.input : "null");
    }
}

TEST(StackTraceText, TheProjectFolderIsCutWhenSet)
{
    // Saved because the folder is static. EXPECT_EQ carries on after a failure, so the restore at
    // the end is still reached.
    System::String* before = StackTraceUtility::s_ProjectFolder;
    // The engine's folder before it sets one: empty, and nothing is replaced.
    StackTraceUtility::SetProjectFolder(System::String::New(""));
    EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(System::String::New("/proj/a.cpp"), false)),
              "/proj/a.cpp\n");
    // The folder includes its final slash, so "/proj/a.cpp:3" becomes "a.cpp:3" with no slash left
    // in front.
    StackTraceUtility::SetProjectFolder(System::String::New("/proj/"));
    EXPECT_EQ(Utf8(StackTraceUtility::PostprocessStacktrace(
                  System::String::New("  at X.Y () [+0x1] --> /proj/a.cpp:3"), true)),
              "X.Y () (from a.cpp:3)\n");
    const pravik::MethodInfo* run = MethodOf(pravik::ClassOf<Frames>(), "Run");
    // The same folder is also cut when frames are formatted, not only when finished text is
    // processed.
    EXPECT_EQ(Utf8(StackTraceUtility::FormatStackTrace(Trace({Frame(run, "/proj/Frames.cpp", 2)}))),
              "StackTraceTests.Frames:Run (Int32, String) (from Frames.cpp:2)\n");
    StackTraceUtility::SetProjectFolder(before);
}

TEST(UnhandledExceptionReport, LogsTheChainThenHandsOverToTheEngine)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    auto* inner = pravik::NewException<System::InvalidOperationException>("deep");
    auto* outer = pravik::New<System::ArgumentException>();
    outer->Ctor(System::String::New("top"), inner);
    TavroEngine::UnhandledExceptionHandler::ReportUnhandledException(
        nullptr, pravik::New<System::UnhandledExceptionEventArgs>(outer, true));
    // Stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(natives.calls.size(), 3u);
    // Only the start is compared, as the logged text may go on after the message. The outer
    // exception is logged first here, the reverse of the order in
    // ExtractStringFromExceptionInternal.
    EXPECT_TRUE(natives.calls[0].starts_with(
        "DebugLogHandler::Internal_Log(0, \"Unhandled exception: System.ArgumentException: top"))
        << natives.calls[0];
    EXPECT_TRUE(natives.calls[1].starts_with(
        "DebugLogHandler::Internal_Log(0, \"Inner exception: System.InvalidOperationException: deep"))
        << natives.calls[1];
    // The hand-over must come last, after both exceptions have been logged.
    EXPECT_EQ(natives.calls[2], "UnhandledExceptionHandler::NativeUnhandledExceptionHandler");

    // Not an exception: nothing logged, still handed over.
    natives.calls.clear();
    // This time the payload is a string and the flag is false; the hand-over still happens.
    TavroEngine::UnhandledExceptionHandler::ReportUnhandledException(
        nullptr, pravik::New<System::UnhandledExceptionEventArgs>(System::String::New("odd"), false));
    EXPECT_EQ(natives.calls,
              std::vector<std::string>{"UnhandledExceptionHandler::NativeUnhandledExceptionHandler"});
    EXPECT_EQ(managed_tests::RaisedClass(
                  [] { TavroEngine::UnhandledExceptionHandler::ReportUnhandledException(nullptr, nullptr); }),
              "NullReferenceException");
}

TEST(UnhandledExceptionReport, RegisteringHooksTheDomainEvent)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // The hook is not removed here, so it stays in place for whatever runs later in the same
    // process.
    TavroEngine::UnhandledExceptionHandler::RegisterUECatcher();
    auto* lost = pravik::NewException<System::InvalidOperationException>("lost");
    // Raises the event through the runtime's own entry point, so the handler is reached only if it
    // was registered. An exception with no inner one gives one log call and then the hand-over,
    // two calls in all.
    EXPECT_TRUE(pravik_raise_unhandled_exception(reinterpret_cast<PravikObject*>(lost), true));
    ASSERT_EQ(natives.calls.size(), 2u);
    EXPECT_EQ(natives.calls[1], "UnhandledExceptionHandler::NativeUnhandledExceptionHandler");
}

TEST(EngineExceptions, CarryTheirHResultAndDefaultMessage)
{
    auto* plain = pravik::New<TavroEngine::TavroException>();
    auto* missing = pravik::New<TavroEngine::MissingObjectException>();
    // The constant is above the int32_t maximum, hence the unsigned literal and the cast; the
    // stored value is -2147467261, the same for both classes.
    EXPECT_EQ(plain->m_HResult, static_cast<int32_t>(0x80004003u));
    EXPECT_EQ(missing->m_HResult, static_cast<int32_t>(0x80004003u));
    // MissingObjectException has the same default message as TavroException, so the text alone
    // cannot tell them apart.
    EXPECT_EQ(Utf8(plain->get_Message()), Utf8(missing->get_Message()));
    auto* wrapped = pravik::New<TavroEngine::TavroException>(System::String::New("m"), plain);
    EXPECT_EQ(wrapped->get_InnerException(), plain);
    // The constructor that takes a message and an inner exception must set the code too, not just
    // the one without arguments.
    EXPECT_EQ(wrapped->m_HResult, static_cast<int32_t>(0x80004003u));
}

} // namespace
} // namespace StackTraceTests
