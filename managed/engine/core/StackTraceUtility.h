#pragma once
// TavroEngine.StackTraceUtility: the text of the managed stack traces in the
// engine's log. The engine calls these by name: ExtractStackTrace when a
// message is logged, PostprocessStacktrace to clean a trace, the exception
// form when an exception is logged, SetProjectFolder once.
//
// The texts below are one set with the runtime's own trace text
// (platform/pravik/NativeStack.h): a formatted frame reads
//   "Namespace.Class:Method (Param, Types) (from path/File.cpp:42)"
// and the post-processing turns the runtime's frames
//   "  at Namespace.Class:Method (Param, Types) [+0x1c] --> path/File.cpp:42"
// into the same shape.
#include "platform/pravik/AppDomain.h"
#include "platform/pravik/StackTrace.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

class StackTraceUtility final : public pravik::Object
{
    PRAVIK_OBJECT(StackTraceUtility, pravik::Object)
public:
    static void SetProjectFolder(System::String* folder);
    // The current managed stack without this method's own frame.
    static System::String* ExtractStackTrace();
    static System::String* FormatStackTrace(System::Diagnostics::StackTrace* stackTrace);
    // `name` must be a string (another class: InvalidCastException; null:
    // NullReferenceException); true when it begins with a system prefix.
    static bool IsSystemFrameType(pravik::Object* name);
    // `message` names the innermost exception; `stackTrace` holds the
    // innermost exception's trace first, each wrapper after a line naming it,
    // then the current stack.
    static void ExtractStringFromExceptionInternal(pravik::Object* exceptionObject, System::String*& message,
                                                   System::String*& stackTrace);
    static System::String* PostprocessStacktrace(System::String* oldString, bool stripInternals);

    static void StaticConstructor();
    static System::String* s_ProjectFolder; // "" until the engine sets it

    // The fixed texts of the traces.
    static constexpr const char* kNamespaceSeparator = ".";
    static constexpr const char* kMemberSeparator = ":";
    static constexpr const char* kParameterOpener = " (";
    static constexpr const char* kParameterSeparator = ", ";
    static constexpr const char* kParameterCloser = ")";
    static constexpr const char* kLocationOpener = " (from ";
    static constexpr const char* kLineEnd = "\n";
    static constexpr const char* kSystemPrefixes[6] = {
        "TavroEngine.Debug:",
        "TavroEngine.ScriptLogger:",
        "TavroEngine.DebugLogHandler:",
        "TavroEngine.StackTraceUtility:",
        "TavroEngine.UnhandledExceptionHandler:",
        "System.",
    };
    static constexpr const char* kMessageSeparator = ": ";
    static constexpr const char* kWrapperPrefix = "Wrapped by ";
    // Post-processing.
    static constexpr const char* kSkipPrefix = "--- "; // the runtime's inner-exception rule
    static constexpr const char* kStopPrefix =
        "TavroEngine.SetupCoroutine:"; // the engine's entry into routines
    static constexpr const char* kDroppedTexts[3] = {
        "TavroEngine.StackTraceUtility:ExtractStackTrace",
        "TavroEngine.StackTraceUtility:ExtractStringFromExceptionInternal",
        "TavroEngine.StackTraceUtility:PostprocessStacktrace",
    };
    static constexpr const char* kReflectionPrefix =
        "System.Type:"; // late-bound calls, dropped when stripping
    static constexpr const char* kClosingBracket = ")";
    // The runtime's frame markers it removes are pravik's own (NativeStack.h).
};

// TavroEngine.UnhandledExceptionHandler: logs what nothing caught and hands
// over to the engine's fatal path.
class UnhandledExceptionHandler final : public pravik::Object
{
    PRAVIK_OBJECT(UnhandledExceptionHandler, pravik::Object)
public:
    static void RegisterUECatcher();
    // A null `args` raises NullReferenceException.
    static void ReportUnhandledException(pravik::Object* sender, System::UnhandledExceptionEventArgs* args);
    static void LogExceptionText(System::String* title, System::Exception* exception);
    // On the main thread the engine ends the application; elsewhere it returns.
    static void NativeUnhandledExceptionHandler();

    static constexpr const char* kUnhandledTitle = "Unhandled exception: ";
    static constexpr const char* kInnerTitle = "Inner exception: ";
};

} // namespace TavroEngine
