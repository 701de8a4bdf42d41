/*
 * Turns managed exceptions into log entries and gives native log messages a managed stack trace.
 * For an exception, one managed utility method extracts the message and raw trace, another
 * postprocesses the trace, and the result goes to LogDispatch. For a log message, the installed
 * hook takes the current managed trace and runs it through the same postprocessing. The managed
 * calls made on the way can themselves throw or log, so a process-wide once flag and a per-thread
 * flag keep these paths from re-entering themselves.
 */
#include "runtime/scripting/ScriptingExceptionLog.h"

#include <atomic>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
std::atomic<bool> g_ProjectFolderSet{false};
// Set while the hook runs on this thread: what it logs gets no trace of its own.
thread_local bool t_InPreprocessHook = false;

// The exception's class and message as the runtime has them, for an engine
// assembly without its stack-trace utility.
EngineString DescribeException(ScriptingExceptionPtr exception)
{
    // With namespace Game, class LoadError and message "bad" the text is "Game.LoadError: bad"; an
    // empty namespace drops the dot and an empty message drops the colon.
    ScriptingClassPtr klass = ScriptingObjectGetClass(exception);
    EngineString text = ScriptingClassGetNamespace(klass);
    if (!text.empty())
        text += '.';
    text += ScriptingClassGetName(klass);
    EngineString message = ScriptingStringToStdString(pravik_exception_get_message(ToPravik(exception)));
    if (!message.empty())
    {
        text += ": ";
        text += message;
    }
    return text;
}

void SetProjectFolderOnce()
{
    if (g_ProjectFolderSet.load())
        return;
    // A table being built is current while still empty; only a call that
    // happens uses the once.
    const ScriptingMethodHandle& method = GetEngineScriptingClassTable().stackTraceUtilitySetProjectFolder;
    // The exchange returns the old value, so of several threads that pass the load above only one
    // goes on. The flag is already set when a failure below is logged; that logging comes back
    // here through ScriptingPostprocessStackTrace and returns at once instead of recursing.
    if (!method || g_ProjectFolderSet.exchange(true))
        return;
    ScriptingInvocation invocation(method);
    invocation.SetLogException(false);
    invocation.AddString("PRAVIKTOBEIMPLEMENTED");
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}
} // namespace

void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionInfo info = ScriptingExtractExceptionInfo(exception);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message.insert(0, prefix);
    LogDispatch(info.message.c_str(), info.stackTrace.c_str(), info.rawStackTrace.c_str(), 0,
                kScriptingExceptionFile, kScriptingExceptionLine, kScriptingExceptionLogMode, instanceID);
}

ScriptingExceptionInfo ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception)
{
    ScriptingExceptionInfo info;
    const ScriptingMethodHandle& extract =
        GetEngineScriptingClassTable().stackTraceUtilityExtractStringFromExceptionInternal;
    if (!extract)
    {
        info.message = DescribeException(exception);
    }
    else
    {
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        ScriptingInvocation invocation(extract);
        invocation.SetLogException(false);
        invocation.AddObject(exception);
        // The method hands back its two results through these addresses, so both locals must
        // outlive the Invoke call.
        invocation.AddStruct(&message);
        invocation.AddStruct(&stackTrace);
        ScriptingExceptionPtr thrown = nullptr;
        invocation.Invoke(&thrown);
        if (thrown != nullptr)
        {
            // The second exception is only named, not extracted in turn: that could fail the same
            // way and recurse. The caller gets a default-constructed info.
            EngineString text =
                "Couldn't extract exception string from exception (another exception of class '";
            text += ScriptingClassGetName(ScriptingObjectGetClass(thrown));
            text += "' was thrown while processing the stack trace)";
            ErrorString(text.c_str());
            return ScriptingExceptionInfo();
        }
        info.message = ScriptingStringToStdString(message);
        info.rawStackTrace = ScriptingStringToStdString(stackTrace);
    }
    info.stackTrace = ScriptingPostprocessStackTrace(info.rawStackTrace.c_str());
    info.errorNumber = 0;
    info.file = kScriptingExceptionFile;
    info.line = kScriptingExceptionLine;
    return info;
}

EngineString ScriptingPostprocessStackTrace(const char* text)
{
    SetProjectFolderOnce();
    const ScriptingMethodHandle& postprocess =
        GetEngineScriptingClassTable().stackTraceUtilityPostprocessStacktrace;
    // Without the managed method, or when it throws, the text comes back unchanged, so the caller
    // still has a trace to show.
    if (!postprocess)
        return EngineString(text);
    ScriptingInvocation invocation(postprocess);
    invocation.SetLogException(false);
    invocation.AddString(text);
    invocation.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return EngineString(text);
    }
    return ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(ToPravik(result)));
}

void ScriptingLogPreprocessHook(const std::string&, std::string& stackTrace, std::string& rawStackTrace,
                                int32_t, std::string& file, int32_t& line, uint32_t mode, int32_t)
{
    if ((mode & 0x40000) != 0 || t_InPreprocessHook)
        return;
    // Managed code can run only on an attached thread; on others the message keeps the trace it
    // came with.
    if (ScriptingCurrentThread() == nullptr)
        return;
    // Both lookups print nothing on a miss. That matters because the per-thread flag is not set
    // yet, so a message logged from here would enter the hook again.
    ScriptingClassPtr utility = ScriptingFindClass("TavroEngine.dll", "TavroEngine", "StackTraceUtility");
    ScriptingMethodPtr extract =
        utility != nullptr ? ScriptingFindMethod(utility, "ExtractStackTrace", 0) : nullptr;
    if (extract == nullptr)
        return;

    t_InPreprocessHook = true;
    ScriptingInvocation invocation(extract);
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to extract pravik stacktrace from Log message\n");
        t_InPreprocessHook = false;
        return;
    }
    EngineString raw = ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(ToPravik(result)));
    if (!raw.empty())
    {
        if ((mode & 0x4000) == 0)
        {
            EngineString withPosition = raw;
            withPosition += "\n[";
            withPosition += file.c_str();
            withPosition += " line ";
            withPosition += std::to_string(line).c_str();
            withPosition += ']';
            raw = withPosition;
        }
        rawStackTrace.assign(raw.data(), raw.size());
        // Still under the flag, since postprocessing makes managed calls and may log a failure of
        // its own.
        EngineString processed = ScriptingPostprocessStackTrace(raw.c_str());
        stackTrace.assign(processed.data(), processed.size());
    }
    t_InPreprocessHook = false;
}

namespace
{
class ScriptingLogPreprocessing final : public ILogPreprocessing
{
public:
    void Preprocess(const std::string& message, std::string& stackTrace, std::string& consoleStackTrace,
                    int32_t errorNumber, std::string& file, int32_t& line, uint32_t mode,
                    int32_t instanceID) override
    {
        ScriptingLogPreprocessHook(message, stackTrace, consoleStackTrace, errorNumber, file, line, mode,
                                   instanceID);
    }
};
ScriptingLogPreprocessing g_ScriptingLogPreprocessing;
} // namespace

void InstallScriptingLogPreprocessHook()
{
    // The hook is a file-level object passed by address, so removal has nothing to free.
    SetLogPreprocessingHook(&g_ScriptingLogPreprocessing);
}

void RemoveScriptingLogPreprocessHook()
{
    SetLogPreprocessingHook(nullptr);
}
