// The logging natives: the log mode of each managed log type with the fixed
// file and line, the context's instance ID, the development flag and the
// fatal path of an unhandled exception, on the main thread only.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/EngineAssembly.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Looks a native up by name and casts it to the function type F. gtest's ASSERT macros need a
// function returning void, so a missing name is only recorded here and the caller receives null.
// The const_cast is needed because reinterpret_cast may not drop the const.
template <typename F> F* Native(const char* name)
{
    const void* function = pravik_resolve_internal_call(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F*>(const_cast<void*>(function));
}

using InternalLog = void(int32_t, ScriptingStringPtr, ScriptingObjectPtr);

// Builds a managed engine object by hand, with no native object behind it. "Alive" means only that
// the cached pointer is not null; 0x1000 is no real address, so this works only for natives that
// test the pointer without following it.
ScriptingObjectPtr Context(int32_t instanceID, bool alive)
{
    auto* o = reinterpret_cast<ScriptingObjectPtr>(pravik_object_new(pravik::ClassOf<TavroEngine::Object>()));
    ScriptingObjectSetInstanceID(o, instanceID);
    ScriptingObjectSetCachedPtr(o, alive ? reinterpret_cast<void*>(0x1000) : nullptr);
    return o;
}

TEST(DebugBindings, EachLogTypeHasItsModeAndTheFixedPlace)
{
    auto* log =
        Native<InternalLog>("TavroEngine.DebugLogHandler::Internal_Log(TavroEngine.LogType,System.String,"
                            "TavroEngine.Object)");
    struct Case
    {
        int32_t type;
        uint32_t mode;
    };
    // The values 5 and -1 lie outside the run 0 to 4 and get the same mode as type 1, so an
    // unknown type is still logged.
    const Case cases[] = {{0, 0x4100},  {1, 0x204000}, {2, 0x4200},   {3, 0x4400},
                          {4, 0x24000}, {5, 0x204000}, {-1, 0x204000}};
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the count at one and the report at index 0.
        ReportCapture capture;
        log(c.type, ScriptingNewString("logged text"), nullptr);
        std::vector<ReportCapture::Report> reports = capture.Reports();
        ASSERT_EQ(reports.size(), 1u) << c.type;
        EXPECT_EQ(reports[0].mode, c.mode) << c.type;
        EXPECT_EQ(reports[0].message, "logged text");
        // File and line are the same for every type, as they belong to the binding and not to the
        // managed caller.
        EXPECT_EQ(reports[0].file, "artifacts/generated/common/runtime/TavroEngineDebugBindings.gen");
        EXPECT_EQ(reports[0].line, 37);
        EXPECT_EQ(reports[0].instanceID, 0);
    }
}

TEST(DebugBindings, TheContextGivesItsInstanceIdWhileAlive)
{
    // The lookup also accepts the name without its parameter list.
    auto* log = Native<InternalLog>("TavroEngine.DebugLogHandler::Internal_Log");
    ReportCapture capture;
    log(2, ScriptingNewString("alive"), Context(31, true));
    // The object still stores 32, yet the report must carry 0: the null cached pointer decides,
    // not the stored ID.
    log(2, ScriptingNewString("gone"), Context(32, false));
    log(2, nullptr, nullptr); // a null text logs the empty text
    std::vector<ReportCapture::Report> reports = capture.Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].instanceID, 31);
    EXPECT_EQ(reports[1].instanceID, 0);
    EXPECT_EQ(reports[2].message, "");
}

TEST(DebugBindings, ExceptionsAreLoggedAgainstTheContext)
{
    auto* logException = Native<void(ScriptingObjectPtr, ScriptingObjectPtr)>(
        "TavroEngine.DebugLogHandler::Internal_LogException(System.Exception,TavroEngine.Object)");
    GetEngineScriptingClassTable(); // built (and its gaps reported) before the capture
    ReportCapture capture;
    // The exception is only created, never thrown; the native logs it from the object alone.
    auto* exception = reinterpret_cast<ScriptingObjectPtr>(pravik_exception_from_name_msg(
        pravik_get_corlib(), "System", "InvalidOperationException", "went wrong"));
    logException(exception, Context(44, true));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].instanceID, 44);
    EXPECT_TRUE(capture.Contains("went wrong"));
}

struct Fatal : std::runtime_error
{
    Fatal() : std::runtime_error("ended") {}
};

// EndOnUnhandledException may not return, so it counts the call and then throws Fatal, which gives
// the test a way to go on after the fatal path.
class RecordingHooks : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return true; }
    [[noreturn]] void EndOnUnhandledException() override
    {
        ++ends;
        throw Fatal();
    }
    int ends = 0;
};

TEST(DebugBindings, DevelopmentFlagAndFatalPathComeFromTheInstalledHooks)
{
    auto* isDebugBuild = Native<int32_t()>("TavroEngine.Debug::get_isDebugBuild()");
    auto* unhandled =
        Native<void()>("TavroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()");
    auto* drawLine = Native<void(const void*, const void*, const void*, float, int32_t)>(
        "TavroEngine.Debug::INTERNAL_CALL_DrawLine");
    EXPECT_EQ(isDebugBuild(), 0);
    // The three pointers passed below all point into this one array, at offsets 0, 3 and 6.
    float line[12] = {};
    drawLine(line, line + 3, line + 6, 1.0f, 1); // draws nothing

    RecordingHooks hooks;
    SetDebugPlatform(&hooks);
    EXPECT_EQ(isDebugBuild(), 1);
    // Off the main thread the call returns and the thread goes on.
    std::thread worker(unhandled);
    // The join comes before the read because ends is a plain int. Had the hook run on the worker,
    // Fatal would have left the thread's function and terminated the process.
    worker.join();
    EXPECT_EQ(hooks.ends, 0);
    EXPECT_THROW(unhandled(), Fatal);
    EXPECT_EQ(hooks.ends, 1);
    // The hooks are a local object, so they are uninstalled before they go out of scope.
    SetDebugPlatform(nullptr);
    EXPECT_EQ(isDebugBuild(), 0);
}

} // namespace
