#pragma once
// TavroEngine.Debug: the log calls of managed code, through the default
// logger, which the class's static initialiser creates on first use and
// which lives to the end of the process.
#include "managed/engine/core/ScriptLogger.h"
#include "managed/engine/math/Color.h"

namespace TavroEngine
{

class Debug final : public pravik::Object
{
    PRAVIK_OBJECT(Debug, pravik::Object)
public:
    static IScriptLogger* get_defaultLogger();

    static void Log(pravik::Object* message);
    static void LogWarning(pravik::Object* message);
    static void LogWarning(pravik::Object* message, TavroEngine::Object* context);
    static void LogError(pravik::Object* message);
    static void LogError(pravik::Object* message, TavroEngine::Object* context);
    static void LogException(System::Exception* exception);
    static void LogException(System::Exception* exception, TavroEngine::Object* context);

    // The engine draws nothing for these.
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest);
    static void INTERNAL_CALL_DrawLine(Vector3& start, Vector3& end, Color& color, float duration,
                                       bool depthTest);
    static bool get_isDebugBuild();

    static void StaticConstructor();
    static IScriptLogger* s_Logger;
};

} // namespace TavroEngine
