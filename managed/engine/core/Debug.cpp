/*
 * Sends managed log calls to one shared logger and line drawing to the engine. Every log method
 * obtains the logger through the same getter, which runs the class's static constructor before it
 * reads the static field. The methods then differ in the log type and in whether they pass a
 * context object. Drawing does not touch the logger: a ray becomes a line, and a line crosses
 * through a single binding.
 */
#include "managed/engine/core/Debug.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

// Null until the static constructor has run, so read it through get_defaultLogger().
IScriptLogger* Debug::s_Logger;

namespace
{
// Adjacent literals join into one name, so no space or separator may slip in at the break. The
// vectors and the colour cross by reference, the duration as a float and the flag as 0 or 1.
Binding<void(Vector3&, Vector3&, Color&, float, bool)> s_DrawLine(
    "TavroEngine.Debug::INTERNAL_CALL_DrawLine(TavroEngine.Vector3&,TavroEngine.Vector3&,TavroEngine.Color&,"
    "System.Single,System.Boolean)");
Binding<bool()> s_IsDebugBuild("TavroEngine.Debug::get_isDebugBuild()");

pravik::FieldInfo kDebugFields[] = {
    PRAVIK_STATIC_FIELD(Debug, s_Logger, pravik::kFieldPrivate),
};
pravik::MethodInfo kDebugMethods[] = {
    PRAVIK_METHOD(Debug, get_defaultLogger, kStaticAccessor),
    PRAVIK_METHOD(Debug, Log, kStaticMethod),
    PRAVIK_METHOD_AS("LogWarning", static_cast<void (*)(pravik::Object*)>(&Debug::LogWarning), kStaticMethod),
    PRAVIK_METHOD_AS("LogWarning",
                     static_cast<void (*)(pravik::Object*, TavroEngine::Object*)>(&Debug::LogWarning),
                     kStaticMethod),
    PRAVIK_METHOD_AS("LogError", static_cast<void (*)(pravik::Object*)>(&Debug::LogError), kStaticMethod),
    PRAVIK_METHOD_AS("LogError",
                     static_cast<void (*)(pravik::Object*, TavroEngine::Object*)>(&Debug::LogError),
                     kStaticMethod),
    PRAVIK_METHOD_AS("LogException", static_cast<void (*)(System::Exception*)>(&Debug::LogException),
                     kStaticMethod),
    PRAVIK_METHOD_AS("LogException",
                     static_cast<void (*)(System::Exception*, TavroEngine::Object*)>(&Debug::LogException),
                     kStaticMethod),
    PRAVIK_METHOD(Debug, DrawLine, kStaticMethod),
    PRAVIK_METHOD(Debug, DrawRay, kStaticMethod),
    PRAVIK_METHOD(Debug, INTERNAL_CALL_DrawLine, kPrivateStatic),
    PRAVIK_METHOD(Debug, get_isDebugBuild, kStaticAccessor),
};
} // namespace

// Sealed and abstract together are how .NET metadata marks a static class.
PRAVIK_DEFINE_CLASS(Debug, {.image = kEngineImage,
                            .nameSpace = "TavroEngine",
                            .name = "Debug",
                            .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                            .fields = kDebugFields,
                            .methods = kDebugMethods,
                            .staticConstructor = &Debug::StaticConstructor});

// The handler is created first because the logger takes it as its constructor argument.
void Debug::StaticConstructor()
{
    s_Logger = pravik::New<ScriptLogger>(pravik::New<DebugLogHandler>());
}

IScriptLogger* Debug::get_defaultLogger()
{
    // Must come before the read below; without it, the first log call could find the field still
    // null.
    pravik::EnsureClassConstructed(pravik::ClassOf<Debug>());
    return s_Logger;
}

void Debug::Log(pravik::Object* message)
{
    get_defaultLogger()->Log(LogType::Log, message);
}

void Debug::LogWarning(pravik::Object* message)
{
    get_defaultLogger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(pravik::Object* message, TavroEngine::Object* context)
{
    get_defaultLogger()->Log(LogType::Warning, message, context);
}

void Debug::LogError(pravik::Object* message)
{
    get_defaultLogger()->Log(LogType::Error, message);
}

void Debug::LogError(pravik::Object* message, TavroEngine::Object* context)
{
    get_defaultLogger()->Log(LogType::Error, message, context);
}

// Passes a null context explicitly, where the message methods without a context use a shorter Log
// overload.
void Debug::LogException(System::Exception* exception)
{
    get_defaultLogger()->LogException(exception, nullptr);
}

void Debug::LogException(System::Exception* exception, TavroEngine::Object* context)
{
    get_defaultLogger()->LogException(exception, context);
}

// The parameters are this call's own copies, so the references passed on stay valid until the
// native call returns and never reach the caller's variables.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    INTERNAL_CALL_DrawLine(start, end, color, duration, depthTest);
}

// `dir` is an offset from `start`, not an end point, and its length is the length of the line:
// start (1, 0, 0) with dir (0, 2, 0) draws to (1, 2, 0).
void Debug::DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
{
    DrawLine(start, Vector3::op_Addition(start, dir), color, duration, depthTest);
}

void Debug::INTERNAL_CALL_DrawLine(Vector3& start, Vector3& end, Color& color, float duration, bool depthTest)
{
    s_DrawLine(start, end, color, duration, depthTest);
}

bool Debug::get_isDebugBuild()
{
    return s_IsDebugBuild();
}

} // namespace TavroEngine
