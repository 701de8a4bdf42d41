// Managed calls from native code, their exceptions in the log and the managed
// stack traces the log hook adds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "tests/scripting/ScriptingTestSupport.h"

namespace
{
// A report's message without the managed trace the log hook appends.
std::string FirstLine(const std::string& text)
{
    // With no newline, find gives npos and substr then returns the whole text, so a one-line
    // message comes back unchanged.
    return text.substr(0, text.find('\n'));
}

// With the project's manager loaded, so that the engine assembly is searched.
class ManagedCalls : public ScriptingFileTest
{
protected:
    // The base set-up has to run first: it creates the persistent manager and maps
    // "globalgamemanagers", which both the write and the load below rely on. A failed ASSERT here
    // also keeps the test body from running.
    void SetUp() override
    {
        ScriptingFileTest::SetUp();
        ASSERT_TRUE(WriteManagers({kEngineAssemblyName, kGameAssemblyName}));
        ASSERT_NE(LoadManagers(), nullptr);
        // Whatever loading reported is dropped, so the tests can compare report counts with exact
        // numbers.
        m_Log.Clear();
    }
    ScriptingMethodPtr ScorerMethod(const char* name)
    {
        // This helper returns a value, so it can't use ASSERT. A failed lookup is recorded under
        // the method's name and the null still reaches the caller.
        ScriptingMethodPtr method = ScriptingFindMethodByNames(kGameAssemblyName, "", "Scorer", name);
        EXPECT_NE(method, nullptr) << name;
        return method;
    }
};

TEST_F(ManagedCalls, ArgumentsBeyondTheParametersAreDroppedOnlyWhenAdjusted)
{
    ScriptingInvocation invocation(ScorerMethod("Add"));
    invocation.AddInt(40);
    invocation.AddInt(2);
    invocation.AddInt(99);
    // Three arguments for a two-parameter method fail the check. Adjusting cuts from the end, so
    // 99 goes and 40 + 2 gives 42.
    EXPECT_FALSE(invocation.Check());
    invocation.AdjustArgumentsToMethod();
    EXPECT_EQ(invocation.Arguments().GetCount(), 2);
    EXPECT_TRUE(invocation.Check());
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.InvokeInt(&exception), 42);
    EXPECT_EQ(exception, nullptr);
    // Adjusting never adds what is missing.
    ScriptingInvocation shortOne(ScorerMethod("Add"));
    shortOne.AddInt(1);
    shortOne.AdjustArgumentsToMethod();
    // One argument for two parameters stays one after adjusting, so the check still fails and
    // InvokeChecked gives null instead of a result.
    EXPECT_FALSE(shortOne.Check());
    EXPECT_EQ(InvokeChecked(shortOne), nullptr);
}

TEST_F(ManagedCalls, AnEleventhArgumentIsRefusedAndTheCallNoLongerChecks)
{
    ScriptingInvocation invocation(ScorerMethod("Add"));
    for (int i = 0; i < 11; ++i)
        invocation.AddInt(i);
    // The block is already full after ten of the eleven integers, so this string is the second
    // argument to be refused.
    invocation.AddString("twelfth");
    EXPECT_EQ(invocation.Arguments().GetCount(), 10);
    EXPECT_TRUE(invocation.Arguments().Overflowed());
    invocation.AdjustArgumentsToMethod();
    // Trimming to two parameters would make the count fit, but the overflow is remembered. A call
    // that lost arguments can't become valid by dropping more of them.
    EXPECT_FALSE(invocation.Check());
    // Two additions were refused, yet only one report is expected for the block.
    EXPECT_EQ(m_Log.CountContaining("at most 10 arguments"), 1);
}

TEST_F(ManagedCalls, ValuesReferencesAndTargetsReachTheMethod)
{
    auto* scorer = pravik::New<game::Scorer>();
    scorer->m_Base = 10;
    ScriptingInvocation invocation(FromPravik(pravik::ClassOf<game::Scorer>()), "Bonus");
    // Bonus runs on an instance and reads its arguments beside it, so the target is set apart from
    // the argument list and doesn't count as an argument.
    invocation.SetTarget(FromPravik(scorer));
    invocation.AddFloat(2.5f);
    invocation.AddString("abc");
    ASSERT_TRUE(invocation.Check());
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.InvokeInt(&exception), 28);

    // With conversion the arguments are boxed values the runtime converts.
    ScriptingInvocation converted(ScorerMethod("Add"));
    int32_t a = 5;
    double b = 6;
    converted.AddObject(ScriptingBoxValue(FromPravik(pravik::ClassOf<int32_t>()), &a));
    converted.AddObject(ScriptingBoxValue(FromPravik(pravik::ClassOf<double>()), &b));
    // The second parameter turns conversion on. The boxed double 6 doesn't match Add's integer
    // parameter and has to be converted before 5 + 6 can give 11.
    EXPECT_EQ(converted.InvokeInt(&exception, true), 11);

    ScriptingInvocation positive(ScorerMethod("IsPositive"));
    positive.AddInt(3);
    EXPECT_TRUE(positive.InvokeBool(&exception));
}

TEST_F(ManagedCalls, MethodInvokeRunsABlocksArgumentsAndHandsBackWhatWasThrown)
{
    ManagedCallArguments sum;
    sum.AddInt(40);
    sum.AddInt(2);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(ScorerMethod("Add"), nullptr, sum, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The result comes back boxed, so the integer is read through the unboxed pointer; the ASSERT
    // above stops the test before a null could be followed.
    EXPECT_EQ(*static_cast<const int32_t*>(ScriptingUnboxValue(result)), 42);

    // A reference left from an earlier call is overwritten, not kept.
    ManagedCallArguments none;
    ScriptingExceptionPtr thrown = nullptr;
    EXPECT_EQ(ScriptingMethodInvoke(ScorerMethod("Fails"), nullptr, none, &thrown), nullptr);
    ASSERT_NE(thrown, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(thrown)), "InvalidOperationException");
    // The bare invoke only hands the exception back. Logging is done by ScriptingInvocation, which
    // does it unless told not to.
    EXPECT_EQ(m_Log.Count(), 0u) << "nothing is reported by the call itself";
    ScriptingExceptionPtr stale = thrown;
    // The block from the first call is passed again, so an invoke has to leave its arguments
    // usable.
    EXPECT_NE(ScriptingMethodInvoke(ScorerMethod("Add"), nullptr, sum, &stale), nullptr);
    EXPECT_EQ(stale, nullptr);
}

TEST(ManagedArrays, TheLengthIsTheElementCountAndZeroForNull)
{
    // The element size passed below is 4, so a length given in bytes would show up as 28 for seven
    // elements.
    ScriptingClassPtr ints = FromPravik(pravik::ClassOf<int32_t>());
    const struct
    {
        uint32_t length;
    } cases[] = {{0}, {1}, {7}};
    for (const auto& c : cases)
        EXPECT_EQ(ScriptingArrayLength(ScriptingNewArray(ints, 4, c.length)), c.length) << c.length;
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
}

TEST_F(ManagedCalls, AnExceptionComesBackThroughTheOutArgumentAndIsLoggedOnlyWhenAsked)
{
    ScriptingInvocation quiet(ScorerMethod("Fails"));
    quiet.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    // False is also what a method returning false would give, so a caller has to look at the
    // exception to tell the two apart.
    EXPECT_FALSE(quiet.InvokeBool(&exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(quiet.GetLastException(), exception);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "InvalidOperationException");
    // With logging off, the exception is still available from the out argument and from
    // GetLastException, but no report is made.
    EXPECT_EQ(m_Log.Count(), 0u);

    ScriptingInvocation logged(ScorerMethod("Fails"));
    // Logging is left at its default here, which is on. The identifier set here must turn up in
    // the report, tying it to an object.
    logged.SetObjectInstanceIDContextForException(-4242);
    EXPECT_EQ(logged.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 1u);
    // The text is class name, message and post-processed trace. It ends there, so the log hook
    // added no second trace to a report that already carries one.
    EXPECT_EQ(reports[0].message, "InvalidOperationException: no score\n[post] at Thrower.Run ()");
    EXPECT_EQ(reports[0].mode, 0x20104u);
    EXPECT_EQ(reports[0].instanceID, -4242);
    // An exception has no native source position, so the report holds a fixed text and line -1
    // instead.
    EXPECT_EQ(reports[0].file, "currently not available on pravik");
    EXPECT_EQ(reports[0].line, -1);
    // The console shows the raw trace.
    EXPECT_TRUE(m_Log.ConsoleContains("no score\nat Thrower.Run ()"));
}

TEST_F(ManagedCalls, AnUnreadableExceptionIsReportedAndStillLoggedEmpty)
{
    // This switch lives in state shared by all tests. ScriptingFileTest resets it before and after
    // each one, so it can't leak into the next.
    TavroEngine::CurrentStackTraceBehaviour().exceptionTextThrows = true;
    ScriptingInvocation invocation(ScorerMethod("Fails"));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // The failure to read the exception is reported first, as an ordinary message the hook may
    // extend, hence only its first line is compared.
    EXPECT_EQ(FirstLine(reports[0].message),
              "Couldn't extract exception string from exception (another exception of class "
              "'ArgumentException' was thrown while processing the stack trace)");
    EXPECT_EQ(reports[0].instanceID, 0);
    // The exception itself is still logged afterwards, with its usual mode but no text, so a
    // failing conversion doesn't swallow the event.
    EXPECT_EQ(reports[1].message, "");
    EXPECT_EQ(reports[1].mode, 0x20104u);
}

TEST_F(ManagedCalls, APrefixGoesInFrontOfTheMessageAndAFailingPostprocessKeepsTheRawTrace)
{
    ScriptingInvocation invocation(ScorerMethod("Fails"));
    // With logging off, the single report counted below can only come from the direct
    // LogScriptingException call.
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    TavroEngine::CurrentStackTraceBehaviour().postprocessThrows = true;
    LogScriptingException(exception, 7, "While starting: ");
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 1u);
    // The trace lacks the "[post]" mark seen after a successful post-processing; the prefix stands
    // directly before the class name with nothing added between.
    EXPECT_EQ(reports[0].message, "While starting: InvalidOperationException: no score\nat Thrower.Run ()");
    EXPECT_TRUE(m_Log.ConsoleContains("Failed to postprocess stacktrace\n"));
    // The project folder is handed over once per process, before the first post-processing.
    EXPECT_EQ(TavroEngine::StackTraceUtility::s_ProjectFolderCalls, 1);
}

TEST_F(ManagedCalls, ANullMethodIsNeverCalled)
{
    ScriptingInvocation missing(kGameAssemblyName, "", "Scorer", "NoSuchMethod");
    EXPECT_FALSE(missing.GetMethod());
    EXPECT_FALSE(missing.Check());
    // The value 1 is no real exception and must not be followed. It shows that Invoke clears the
    // out argument even when there is nothing to call.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    EXPECT_EQ(missing.Invoke(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    // Neither the failed lookup in the constructor nor the refused call reports anything, unlike
    // the OrLog lookups.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ManagedCalls, TheLoggingLookupsNameWhatIsMissing)
{
    EXPECT_EQ(ScriptingFindClassOrLog("TavroEngine.dll", "TavroEngine", "NoSuchClass"), nullptr);
    EXPECT_EQ(ScriptingFindMethodOrLog("TavroEngine.dll", "TavroEngine", "EngineStartup", "NoSuchMethod"),
              nullptr);
    // A successful lookup must stay silent, so the count below remains at the two failures.
    EXPECT_NE(ScriptingFindClassOrLog("mscorlib.dll", "System", "String"), nullptr);
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(FirstLine(reports[0].message), "Unable to find type [TavroEngine.dll]TavroEngine.NoSuchClass");
    EXPECT_EQ(FirstLine(reports[1].message),
              "Unable to find method NoSuchMethod in [TavroEngine.dll]TavroEngine.EngineStartup");
    EXPECT_EQ(reports[0].mode, uint32_t(kLogModeError));
}

// The log hook, installed by the manager's load.
class LogHook : public ManagedCalls
{
protected:
    std::string Logged(uint32_t mode)
    {
        // Clearing first makes the last report belong to this call, even when a test logs several
        // times.
        m_Log.Clear();
        ReportMessage("hello", 0, "Game.cpp", 12, mode, 0);
        std::vector<ReportCapture::Report> reports = m_Log.Reports();
        return reports.empty() ? "<none>" : reports.back().message;
    }
};

TEST_F(LogHook, MessagesGetTheManagedTraceByModeAndThread)
{
    struct Case
    {
        uint32_t mode;
        const char* expected;
    };
    // Each expected text is the whole message: the original, then the trace, then the position
    // suffix where the mode allows one.
    const Case cases[] = {
        {kLogModeLog, "hello\n[post] at Game.Update ()\n[Game.cpp line 12]"},
        {0x4400, "hello\n[post] at Game.Update ()"},  // from a script: no position suffix
        {0x40000 | kLogModeLog, "hello"},             // no trace at all
        {0x24000, "hello\n[post] at Game.Update ()"}, // a script's exception
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logged(c.mode), c.expected) << std::hex << c.mode;

    // A thread the runtime does not know gets none.
    m_Log.Clear();
    // Joining before the log is read guarantees the report has arrived. On the test's own thread
    // the same mode would add a trace and a position.
    std::thread([] { ReportMessage("elsewhere", 0, "", 3, kLogModeLog, 0); }).join();
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(m_Log.Reports()[0].message, "elsewhere");
}

TEST_F(LogHook, ALogFromInsideTheHookGetsNoTraceAndFailuresFallBackToTheConsole)
{
    TavroEngine::CurrentStackTraceBehaviour().reportFromInside = "inner";
    m_Log.Clear();
    ReportMessage("outer", 0, "", 1, kLogModeLog, 0);
    std::vector<ReportCapture::Report> reports = m_Log.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // The inner message is stored first, since the outer one is finished only after the hook
    // returns. Giving the inner one no trace also keeps the hook from calling itself without end.
    EXPECT_EQ(reports[0].message, "inner");
    // An empty file name still yields the suffix, with the space before "line" left in place.
    EXPECT_EQ(reports[1].message, "outer\n[post] at Game.Update ()\n[ line 1]");

    TavroEngine::CurrentStackTraceBehaviour() = TavroEngine::StackTraceBehaviour();
    TavroEngine::CurrentStackTraceBehaviour().extractThrows = true;
    // When extraction fails the message is kept but loses the position suffix along with the
    // trace; the failure itself goes to the console.
    EXPECT_EQ(Logged(kLogModeLog), "hello");
    EXPECT_TRUE(m_Log.ConsoleContains("Failed to extract pravik stacktrace from Log message\n"));

    TavroEngine::CurrentStackTraceBehaviour().extractThrows = false;
    TavroEngine::CurrentStackTraceBehaviour().trace = "";
    // An empty trace leaves the message untouched, with neither a trailing newline nor a position.
    EXPECT_EQ(Logged(kLogModeLog), "hello");
}

TEST_F(LogHook, TheHookLeavesWithTheManager)
{
    // This proves the hook is active first; otherwise the plain "hello" after the destruction
    // would prove nothing.
    EXPECT_NE(Logged(kLogModeLog), "hello");
    DestroyObjectUnchecked(GetPravikManagerPtr());
    EXPECT_EQ(GetPravikManagerPtr(), nullptr);
    EXPECT_EQ(Logged(kLogModeLog), "hello");
}

} // namespace
