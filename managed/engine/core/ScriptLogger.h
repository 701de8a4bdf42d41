#pragma once
// The road of a managed log message: Debug -> the default logger (a
// ScriptLogger, which filters by log type) -> its output (DebugLogHandler)
// -> the engine's log. No locks: game code may change `enabled` and
// `maxLogType` at any time, and the change applies to the next message.
#include "managed/engine/core/Object.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

// The numbers cross to the engine, which logs any other number as an
// assertion-kind error.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
PRAVIK_ENUM(LogType);

class ILogOutput
{
    PRAVIK_INTERFACE(ILogOutput)
public:
    virtual void LogFormatted(LogType logType, TavroEngine::Object* context, System::String* format,
                              pravik::Array<pravik::Object*>* args) = 0;
    virtual void LogException(System::Exception* exception, TavroEngine::Object* context) = 0;
};

class IScriptLogger : public ILogOutput
{
    PRAVIK_INTERFACE(IScriptLogger)
public:
    virtual void Log(LogType logType, pravik::Object* message) = 0;
    virtual void Log(LogType logType, pravik::Object* message, TavroEngine::Object* context) = 0;
    virtual ILogOutput* get_output() = 0;
    virtual void set_output(ILogOutput* value) = 0;
    virtual bool get_enabled() = 0;
    virtual void set_enabled(bool value) = 0;
    virtual LogType get_maxLogType() = 0;
    virtual void set_maxLogType(LogType value) = 0;
};

class ScriptLogger final : public pravik::Object, public IScriptLogger
{
    PRAVIK_OBJECT(ScriptLogger, pravik::Object)
public:
    void Ctor(ILogOutput* logOutput);

    // `enabled`, and a type at most maxLogType or an exception.
    bool IsTypeAllowed(LogType logType);
    // The fixed null text, else the message's own ToString().
    static System::String* MessageText(pravik::Object* message);

    void Log(LogType logType, pravik::Object* message) override;
    void Log(LogType logType, pravik::Object* message, TavroEngine::Object* context) override;
    void LogFormatted(LogType logType, TavroEngine::Object* context, System::String* format,
                      pravik::Array<pravik::Object*>* args) override;
    // Only `enabled` is tested: exceptions pass every type filter.
    void LogException(System::Exception* exception, TavroEngine::Object* context) override;

    ILogOutput* get_output() override { return output; }
    void set_output(ILogOutput* value) override { output = value; }
    bool get_enabled() override { return enabled; }
    void set_enabled(bool value) override { enabled = value; }
    LogType get_maxLogType() override { return maxLogType; }
    void set_maxLogType(LogType value) override { maxLogType = value; }

    static constexpr const char* kNullText = "Null";
    // Prints its one argument unchanged.
    static constexpr const char* kMessageFormat = "{0}";

    ILogOutput* output;
    bool enabled;
    LogType maxLogType;
};

// Formats and hands the text to the engine's log.
class DebugLogHandler final : public pravik::Object, public ILogOutput
{
    PRAVIK_OBJECT(DebugLogHandler, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    void LogFormatted(LogType logType, TavroEngine::Object* context, System::String* format,
                      pravik::Array<pravik::Object*>* args) override;
    void LogException(System::Exception* exception, TavroEngine::Object* context) override;

    static void Internal_Log(LogType level, System::String* message, TavroEngine::Object* context);
    static void Internal_LogException(System::Exception* exception, TavroEngine::Object* context);
};

} // namespace TavroEngine
