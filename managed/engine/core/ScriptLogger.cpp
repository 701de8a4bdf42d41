/*
 * Carries log messages from a filtering logger to the engine's log. ScriptLogger decides by its
 * switch and its highest allowed type whether a message goes on, then calls whatever ILogOutput it
 * holds; DebugLogHandler is the output that formats the text and crosses into the engine. Plain
 * messages are wrapped in a fixed format on the way, while exceptions travel by a separate path
 * that is never formatted. Both classes implement ILogOutput, so a logger can itself serve as the
 * output of another.
 */
#include "managed/engine/core/ScriptLogger.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
using System::String;
using ObjectArray = pravik::Array<pravik::Object*>;

Binding<void(LogType, String*, TavroEngine::Object*)> s_InternalLog(
    "TavroEngine.DebugLogHandler::Internal_Log(TavroEngine.LogType,System.String,TavroEngine.Object)");
Binding<void(System::Exception*, TavroEngine::Object*)> s_InternalLogException(
    "TavroEngine.DebugLogHandler::Internal_LogException(System.Exception,TavroEngine.Object)");

// These pairs repeat the header's numbers by hand. If one side changes alone, the names seen by
// the runtime no longer fit the values that the code passes to the engine.
const pravik::EnumValue kLogTypeNames[] = {
    {"Error", 0}, {"Assert", 1}, {"Warning", 2}, {"Log", 3}, {"Exception", 4},
};

// Interface methods have no body, hence abstract as well as virtual; the implementing classes use
// kVirtualMethod for theirs.
constexpr uint16_t kInterfaceMethod =
    pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract;
pravik::MethodInfo kLogOutputMethods[] = {
    PRAVIK_METHOD(ILogOutput, LogFormatted, kInterfaceMethod),
    PRAVIK_METHOD(ILogOutput, LogException, kInterfaceMethod),
};
// Despite the name, this is the base list of the IScriptLogger interface; the list for the
// ScriptLogger class is kScriptLoggerInterfaces.
const pravik::ClassGetter kScriptLoggerBases[] = {&pravik::ClassOf<ILogOutput>};
pravik::MethodInfo kIScriptLoggerMethods[] = {
    PRAVIK_METHOD_AS("Log",
                     static_cast<void (IScriptLogger::*)(LogType, pravik::Object*)>(&IScriptLogger::Log),
                     kInterfaceMethod),
    PRAVIK_METHOD_AS("Log",
                     static_cast<void (IScriptLogger::*)(LogType, pravik::Object*, TavroEngine::Object*)>(
                         &IScriptLogger::Log),
                     kInterfaceMethod),
};
// ILogOutput is listed beside IScriptLogger although the latter already extends it, so the class
// names its full set of interfaces.
const pravik::ClassGetter kScriptLoggerInterfaces[] = {&pravik::ClassOf<IScriptLogger>,
                                                       &pravik::ClassOf<ILogOutput>};
const pravik::ClassGetter kHandlerInterfaces[] = {&pravik::ClassOf<ILogOutput>};

// Private for the runtime, though the C++ members are public; managed access goes through the get_
// and set_ rows below.
pravik::FieldInfo kScriptLoggerFields[] = {
    PRAVIK_FIELD(ScriptLogger, output, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScriptLogger, enabled, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScriptLogger, maxLogType, pravik::kFieldPrivate),
};
// The constructor is written out under its runtime name because Ctor here takes an argument. The
// casts on the Log rows tell the overloads with and without a context apart.
pravik::MethodInfo kScriptLoggerMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &ScriptLogger::Ctor,
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(ScriptLogger, IsTypeAllowed, kPublicMethod),
    PRAVIK_METHOD(ScriptLogger, MessageText, kPrivateStatic),
    PRAVIK_METHOD_AS("Log", static_cast<void (ScriptLogger::*)(LogType, pravik::Object*)>(&ScriptLogger::Log),
                     kVirtualMethod),
    PRAVIK_METHOD_AS("Log",
                     static_cast<void (ScriptLogger::*)(LogType, pravik::Object*, TavroEngine::Object*)>(
                         &ScriptLogger::Log),
                     kVirtualMethod),
    PRAVIK_METHOD(ScriptLogger, LogFormatted, kVirtualMethod),
    PRAVIK_METHOD(ScriptLogger, LogException, kVirtualMethod),
    PRAVIK_METHOD(ScriptLogger, get_output, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScriptLogger, set_output, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScriptLogger, get_enabled, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScriptLogger, set_enabled, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScriptLogger, get_maxLogType, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScriptLogger, set_maxLogType, kVirtualMethod | pravik::kMethodSpecialName),
};
pravik::MethodInfo kDebugLogHandlerMethods[] = {
    PRAVIK_CTOR(DebugLogHandler, kPublicMethod),
    PRAVIK_METHOD(DebugLogHandler, LogFormatted, kVirtualMethod),
    PRAVIK_METHOD(DebugLogHandler, LogException, kVirtualMethod),
    PRAVIK_METHOD(DebugLogHandler, Internal_Log, kPrivateStatic),
    PRAVIK_METHOD(DebugLogHandler, Internal_LogException, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(LogType, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "LogType",
                             .enumBase = &pravik::ClassOf<int32_t>,
                             .enumValues = kLogTypeNames});
PRAVIK_DEFINE_CLASS(ILogOutput, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "ILogOutput",
                                 .methods = kLogOutputMethods});
PRAVIK_DEFINE_CLASS(IScriptLogger, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "IScriptLogger",
                                    .interfaces = kScriptLoggerBases,
                                    .methods = kIScriptLoggerMethods});
PRAVIK_DEFINE_CLASS(ScriptLogger, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "ScriptLogger",
                                   .interfaces = kScriptLoggerInterfaces,
                                   .fields = kScriptLoggerFields,
                                   .methods = kScriptLoggerMethods});
PRAVIK_DEFINE_CLASS(DebugLogHandler, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "DebugLogHandler",
                                      .interfaces = kHandlerInterfaces,
                                      .methods = kDebugLogHandlerMethods});

// The output is stored without a check. A null one is accepted here and is met by NotNull only
// when a message passes the filter, so a disabled logger can live without an output.
void ScriptLogger::Ctor(ILogOutput* logOutput)
{
    pravik::Object::Ctor();
    output = logOutput;
    enabled = true;
    // Log (3) is the highest number below Exception (4), so a new logger lets every defined type
    // through.
    maxLogType = LogType::Log;
}

bool ScriptLogger::IsTypeAllowed(LogType logType)
{
    // A lower number is more severe, so the limit works as a ceiling. With maxLogType at Warning
    // (2), Error (0), Assert (1) and Warning pass and Log (3) is dropped. Exception (4) lies above
    // every other limit and needs its own test to pass. With enabled false nothing passes,
    // exceptions included.
    return enabled && (logType <= maxLogType || logType == LogType::Exception);
}

String* ScriptLogger::MessageText(pravik::Object* message)
{
    // The null case comes first because ToString() needs an object to be called on.
    return message == nullptr ? String::New(kNullText) : message->ToString();
}

void ScriptLogger::Log(LogType logType, pravik::Object* message)
{
    // The filter runs before MessageText, so a dropped message costs no ToString() call and no
    // array. The text travels as an argument and not as the format: a message such as "slot {1}"
    // is printed as it stands, where using it as the format would make {1} look for a second
    // argument.
    if (IsTypeAllowed(logType))
        pravik::NotNull(output)->LogFormatted(logType, nullptr, String::New(kMessageFormat),
                                              ObjectArray::New({MessageText(message)}));
}

void ScriptLogger::Log(LogType logType, pravik::Object* message, TavroEngine::Object* context)
{
    // Same path as the overload without a context, except that the object is passed along for the
    // engine to receive with the message.
    if (IsTypeAllowed(logType))
        pravik::NotNull(output)->LogFormatted(logType, context, String::New(kMessageFormat),
                                              ObjectArray::New({MessageText(message)}));
}

void ScriptLogger::LogFormatted(LogType logType, TavroEngine::Object* context, String* format,
                                ObjectArray* args)
{
    // Format and arguments pass through untouched; the text is built by the output, so a filtered
    // message is never formatted.
    if (IsTypeAllowed(logType))
        pravik::NotNull(output)->LogFormatted(logType, context, format, args);
}

void ScriptLogger::LogException(System::Exception* exception, TavroEngine::Object* context)
{
    // IsTypeAllowed(LogType::Exception) would give the same answer, since that type passes
    // whatever the limit is.
    if (enabled)
        pravik::NotNull(output)->LogException(exception, context);
}

void DebugLogHandler::LogFormatted(LogType logType, TavroEngine::Object* context, String* format,
                                   ObjectArray* args)
{
    // Formatting happens here, on the managed side, so the engine receives finished text: "{0} of
    // {1}" with 3 and 5 arrives as "3 of 5". No filter is applied at this point, so a direct call
    // to the handler bypasses enabled and maxLogType. Note that the context moves from second to
    // last place.
    Internal_Log(logType, String::Format(format, args), context);
}

void DebugLogHandler::LogException(System::Exception* exception, TavroEngine::Object* context)
{
    // The exception object itself is handed over, not its text.
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType level, String* message, TavroEngine::Object* context)
{
    s_InternalLog(level, message, context);
}

void DebugLogHandler::Internal_LogException(System::Exception* exception, TavroEngine::Object* context)
{
    s_InternalLogException(exception, context);
}

} // namespace TavroEngine
