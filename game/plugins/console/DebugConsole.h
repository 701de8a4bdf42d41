#pragma once
// DebugConsole: tagged development messages, each printed with a cleaned-up
// stack trace to the device's system log. Tags register on first use and can
// be ignored and activated again at run time. The console keeps a store of
// entries with a filtered view, per-kind counts and type filters for a
// viewer; nothing in this system adds entries to the store, so the view
// stays empty. Outside development builds the log and draw calls do nothing.
//
// LogForwarder routes the engine's own log messages to its subscribers; the
// console subscribes with RegisterWithForwarder. Nothing starts either.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/console/ConsoleLog.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class DebugConsole final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(DebugConsole, TavroEngine::ScriptableObject)
public:
    using LogList = System::Collections::Generic::List<ConsoleLog>;

    void Ctor();

    static void Log(System::String* tag, pravik::Object* message, TavroEngine::Object* context);
    static void LogWarning(System::String* tag, pravik::Object* message, TavroEngine::Object* context);
    static void LogError(System::String* tag, pravik::Object* message, TavroEngine::Object* context);
    static void LogException(System::String* tag, pravik::Object* message, TavroEngine::Object* context);
    static void IgnoreTag(System::String* tag);
    static void ActivateTag(System::String* tag);
    static void ClearConsole();
    static void DrawLine(System::String* tag, TavroEngine::Vector3 start, TavroEngine::Vector3 end,
                         TavroEngine::Color color, float duration, bool depthTest);
    static void DrawRay(System::String* tag, TavroEngine::Vector3 start, TavroEngine::Vector3 direction,
                        TavroEngine::Color color, float duration, bool depthTest);
    static DebugConsole* get_Instance();
    static bool get_IsEnabled();
    static void HandleEngineLog(System::String* message, System::String* stackTrace,
                                TavroEngine::LogType type);
    static void RegisterWithForwarder();

    void AddLog(System::String* tag, pravik::Object* message, ConsoleLogType type,
                TavroEngine::Object* context);
    void Clear();
    void Rebuild();
    ConsoleTag* FindTag(System::String* name);
    int32_t FindTagIndex(System::String* name);
    bool IsIgnored(System::String* tag);
    void OnEnable();

    bool get_showLogs() const { return showLogs; }
    void set_showLogs(bool value);
    bool get_showWarnings() const { return showWarnings; }
    void set_showWarnings(bool value);
    bool get_showErrors() const { return showErrors; }
    void set_showErrors(bool value);
    int32_t get_logCount() const { return logCount; }
    int32_t get_warningCount() const { return warningCount; }
    int32_t get_errorCount() const { return errorCount; }
    System::String* get_logCountText() const { return logCountText; }
    System::String* get_warningCountText() const { return warningCountText; }
    System::String* get_errorCountText() const { return errorCountText; }

    // The tag of messages logged without one, and of the engine's messages.
    static constexpr const char* kDefaultTag = "Default";
    static constexpr const char* kInitialCountText = "0";
    static constexpr const char* kOverflowCountText = "999+";
    // The three filters together select every flag the type mask holds.
    static constexpr int32_t kAllTypes = 255;
    static constexpr int32_t kErrorTypes = 0x13; // error, assert, exception

    LogList* allLogs;
    LogList* visibleLogs;
    System::Collections::Generic::List<ConsoleTag*>* tags;
    int32_t typeMask;
    bool showLogs;
    bool showWarnings;
    bool showErrors;
    int32_t logCount;
    int32_t warningCount;
    int32_t errorCount;
    System::String* logCountText;
    System::String* warningCountText;
    System::String* errorCountText;
    ConsoleLog selectedLog;

    static DebugConsole* instance;

    // The four log entry points' shared path.
    static void LogAs(System::String* tag, pravik::Object* message, ConsoleLogType type,
                      TavroEngine::Object* context);

private:
    void AddToView(const ConsoleLog& entry);
    void SetFilter(bool& filter, int32_t flags, bool value);
    static void SetCount(int32_t& count, System::String*& text, int32_t value);
};

class LogForwarder final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(LogForwarder, TavroEngine::ScriptableObject)
public:
    class LogReceivedHandler final
        : public pravik::DelegateOf<void(System::String*, System::String*, TavroEngine::LogType)>
    {
        PRAVIK_OBJECT(LogReceivedHandler,
                      pravik::DelegateOf<void(System::String*, System::String*, TavroEngine::LogType)>)
    };

    void Ctor() { TavroEngine::ScriptableObject::Ctor(); }

    static void Initialise();
    static void HandleLog(System::String* message, System::String* stackTrace, TavroEngine::LogType type);
    static void add_LogReceived(LogReceivedHandler* value);
    static void remove_LogReceived(LogReceivedHandler* value);

    // Hidden and not saved.
    static constexpr int32_t kForwarderHideFlags = 61;

    static LogForwarder* instance;
    static LogReceivedHandler* LogReceived;
};

// Writes a few sample messages at start, to the engine log and through the
// console under their own tags.
class ConsoleLogDemo final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ConsoleLogDemo, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Start();
};

} // namespace game
