// Natives of the managed TavroEngine.Debug, TavroEngine.DebugLogHandler and
// TavroEngine.UnhandledExceptionHandler.
#include <cstdio>
#include <cstdlib>

#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"

namespace
{
class DefaultDebugPlatform : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return false; }
    [[noreturn]] void EndOnUnhandledException() override
    {
        std::fputs("An unhandled managed exception ended the application.\n", stderr);
        std::_Exit(1);
    }
};

DefaultDebugPlatform g_DefaultHooks;
IDebugPlatform* g_DebugHooks = &g_DefaultHooks;

// The log mode of each managed log type; any other value logs as an
// assertion (tested unsigned, so negatives too).
constexpr uint32_t kLogModeByType[] = {
    0x4100,   // 0 error
    0x204000, // 1 assertion
    0x4200,   // 2 warning
    0x4400,   // 3 log
    0x24000,  // 4 exception
};
constexpr uint32_t kAssertLogMode = 0x204000;
constexpr const char* kDebugBindingsFile = "artifacts/generated/common/runtime/TavroEngineDebugBindings.gen";
constexpr int32_t kDebugBindingsLine = 37;

// 0 for a null context and for one whose engine object is gone.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    return ScriptingObjectGetCachedPtr(context) != nullptr ? ScriptingObjectGetInstanceID(context) : 0;
}

// ---- Debug

// Nothing is drawn on this platform.
void Debug_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, int32_t) {}

int32_t Debug_get_isDebugBuild()
{
    return g_DebugHooks->IsDebugBuild() ? 1 : 0;
}

const ScriptingBindingEntry kDebugBindings[] = {
    TAVRO_BINDING(Debug, INTERNAL_CALL_DrawLine),
    TAVRO_BINDING(Debug, get_isDebugBuild),
};

// ---- DebugLogHandler

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    uint32_t type = static_cast<uint32_t>(logType);
    uint32_t mode =
        type < sizeof(kLogModeByType) / sizeof(kLogModeByType[0]) ? kLogModeByType[type] : kAssertLogMode;
    EngineString text = ScriptingStringToUTF8(&message);
    ReportMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, mode, ContextInstanceID(context));
}

void DebugLogHandler_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(exception, ContextInstanceID(context));
}

const ScriptingBindingEntry kDebugLogHandlerBindings[] = {
    TAVRO_BINDING(DebugLogHandler, Internal_Log),
    TAVRO_BINDING(DebugLogHandler, Internal_LogException),
};

// ---- UnhandledExceptionHandler

// The main thread cannot go on; any other thread returns to the runtime's
// default handling.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        g_DebugHooks->EndOnUnhandledException();
}

const ScriptingBindingEntry kUnhandledExceptionHandlerBindings[] = {
    TAVRO_BINDING(UnhandledExceptionHandler, NativeUnhandledExceptionHandler),
};
} // namespace

void SetDebugPlatform(IDebugPlatform* hooks)
{
    g_DebugHooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}

IDebugPlatform& GetDebugPlatform()
{
    return *g_DebugHooks;
}

ScriptingBindingTable GetDebugBindings()
{
    return {kDebugBindings, int(sizeof(kDebugBindings) / sizeof(kDebugBindings[0]))};
}

ScriptingBindingTable GetDebugLogHandlerBindings()
{
    return {kDebugLogHandlerBindings,
            int(sizeof(kDebugLogHandlerBindings) / sizeof(kDebugLogHandlerBindings[0]))};
}

ScriptingBindingTable GetUnhandledExceptionHandlerBindings()
{
    return {kUnhandledExceptionHandlerBindings,
            int(sizeof(kUnhandledExceptionHandlerBindings) / sizeof(kUnhandledExceptionHandlerBindings[0]))};
}
