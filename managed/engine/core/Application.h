#pragma once
// TavroEngine.Application: what game code asks of the running player, and
// the managed log listeners. The engine calls CallLogCallback by name for
// each message it logs while a listener is registered; only messages of the
// main thread reach the listeners.
#include "managed/engine/core/ScriptLogger.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

enum class RuntimePlatform : int32_t
{
    PhonePlayer = 8,
};
PRAVIK_ENUM(RuntimePlatform);

// The device's language; Unknown when it cannot be determined.
enum class SystemLanguage : int32_t
{
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};
PRAVIK_ENUM(SystemLanguage);

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};
PRAVIK_ENUM(NetworkReachability);

class Application final : public pravik::Object
{
    PRAVIK_OBJECT(Application, pravik::Object)
public:
    // A listener of engine log messages: (text, stack trace, log type).
    class LogMessageCallback final
        : public pravik::DelegateOf<void(System::String*, System::String*, LogType)>
    {
        PRAVIK_OBJECT(LogMessageCallback, pravik::DelegateOf<void(System::String*, System::String*, LogType)>)
    };

    // The first listener makes the engine forward its messages; removing
    // listeners never stops the forwarding.
    static void add_messageLogged(LogMessageCallback* value);
    static void remove_messageLogged(LogMessageCallback* value);
    // Called by the engine.
    static void CallLogCallback(System::String* message, System::String* stackTrace, LogType type,
                                bool invokedOnMainThread);
    static void SetLogCallbackDefined(bool defined);

    static void Quit();
    static int32_t get_levelCount();
    static bool CanStreamedLevelBeLoaded(System::String* levelName);
    static bool CanStreamedLevelBeLoadedByName(System::String* levelName);
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static RuntimePlatform get_platform();
    static void CaptureScreenshot(System::String* fileName, int32_t sizeFactor);
    static void CaptureScreenshot(System::String* fileName);
    static System::String* get_dataPath();
    static System::String* get_persistentDataPath();
    static System::String* get_tavroVersion();
    static void OpenURL(System::String* url);
    static void set_targetFrameRate(int32_t value);
    static SystemLanguage get_systemLanguage();
    static NetworkReachability get_internetReachability();

    static int32_t get_activeSceneIndex();
    static System::String* get_activeSceneName();
    // Replaces the open scenes with the scene of that name.
    static void LoadSceneByName(System::String* name);

    static LogMessageCallback* s_LogCallback; // null when nobody listens
};

} // namespace TavroEngine
