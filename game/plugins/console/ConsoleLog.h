#pragma once
// One entry of the debug console (ConsoleLog), a tag messages are filed
// under (ConsoleTag), and the kinds of entry (ConsoleLogType, one flag each
// so that a view's type mask can select several).
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/core/ScriptLogger.h"
#include "platform/pravik/String.h"

namespace game
{

enum class ConsoleLogType : int32_t
{
    Error = 1,
    Assert = 2,
    Warning = 4,
    Log = 8,
    Exception = 16,
};
PRAVIK_ENUM(ConsoleLogType);

// The console's flag of an engine log type (an unknown one counts as an
// assertion).
ConsoleLogType ConsoleLogTypeOf(TavroEngine::LogType type);

struct ConsoleLog
{
    int32_t id;       // 1 + the store's size when made; 0: no entry
    int32_t tagIndex; // into the console's tag list
    System::String* message;
    int32_t type; // one ConsoleLogType flag
    System::String* stackTrace;
    System::String* description; // message and trace; the bare message when capture failed
    System::String* callerFile;  // may be null
    int32_t callerLine;          // 0 when unknown
    TavroEngine::Object* Context;

    bool IsValid() const { return id > 0; }
    bool Equals(const ConsoleLog& other) const { return id == other.id; }

    int32_t get_id() const { return id; }
    void set_id(int32_t value) { id = value; }
    int32_t get_tagIndex() const { return tagIndex; }
    void set_tagIndex(int32_t value) { tagIndex = value; }
    System::String* get_message() const { return message; }
    void set_message(System::String* value) { message = value; }
    int32_t get_type() const { return type; }
    void set_type(int32_t value) { type = value; }
    System::String* get_stackTrace() const { return stackTrace; }
    void set_stackTrace(System::String* value) { stackTrace = value; }
    System::String* get_description() const { return description; }
    void set_description(System::String* value) { description = value; }
    System::String* get_callerFile() const { return callerFile; }
    void set_callerFile(System::String* value) { callerFile = value; }
    int32_t get_callerLine() const { return callerLine; }
    void set_callerLine(int32_t value) { callerLine = value; }
    TavroEngine::Object* get_Context() const { return Context; }
    void set_Context(TavroEngine::Object* value) { Context = value; }

    // Fills stackTrace, description, callerFile and callerLine from the
    // current stack, the console's own frames (and the engine's logging
    // frames) left out. A failure leaves the bare message and no trace.
    void CaptureStackTrace();

    // Frames whose declaring type's full name starts with one of these are
    // skipped while they lead the stack: the engine's logging classes and
    // the console itself.
    static constexpr const char* kSkippedTypePrefixes[6] = {
        "TavroEngine.Debug",
        "TavroEngine.ScriptLogger",
        "TavroEngine.DebugLogHandler",
        "TavroEngine.StackTraceUtility",
        "TavroEngine.UnhandledExceptionHandler",
        "DebugConsole",
    };
    // Joined to the full data path: file names under it are shown relative.
    static constexpr const char* kSourceRootSuffix = "/../";
};
PRAVIK_VALUE_TYPE(ConsoleLog);

class ConsoleTag final : public pravik::Object
{
    PRAVIK_OBJECT(ConsoleTag, pravik::Object)
public:
    void Ctor(System::String* tagName);

    System::String* get_name() const { return name; }
    void set_name(System::String* value) { name = value; }
    bool get_isActive() const { return isActive; }
    void set_isActive(bool value) { isActive = value; }
    bool get_ignore() const { return ignore; }
    void set_ignore(bool value) { ignore = value; }

    System::String* name;
    bool isActive;
    bool ignore;
};

} // namespace game
