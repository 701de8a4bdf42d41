/*
 * Gives managed code its application-wide services: log listeners, quitting, paths, platform facts
 * and scene shortcuts. Most functions are static wrappers that pass their arguments to a
 * file-local Binding and return the engine's answer, while the scene functions at the end go
 * through SceneManager. The one piece of state is the log delegate: add_messageLogged stores the
 * listener and then tells the engine that one exists, and CallLogCallback hands each main-thread
 * message to whatever is stored. The tables and define macros describe the class, its enums and
 * its nested delegate as metadata.
 */
#include "managed/engine/core/Application.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/SceneManager.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

// Holds all log listeners as one combined delegate. It starts as null, being a static, and is null
// again once the last listener is removed.
Application::LogMessageCallback* Application::s_LogCallback;

namespace
{
using System::String;

// Application is static, so these bindings take no object first; the C++ arguments match the
// string's parameters one for one.
Binding<void(bool)> s_SetLogCallbackDefined("TavroEngine.Application::SetLogCallbackDefined(System.Boolean)");
Binding<void()> s_Quit("TavroEngine.Application::Quit()");
Binding<int32_t()> s_LevelCount("TavroEngine.Application::get_levelCount()");
Binding<bool(String*)> s_CanStreamedLevelBeLoadedByName(
    "TavroEngine.Application::CanStreamedLevelBeLoadedByName(System.String)");
Binding<bool()> s_IsPlaying("TavroEngine.Application::get_isPlaying()");
Binding<bool()> s_IsEditor("TavroEngine.Application::get_isEditor()");
Binding<bool()> s_IsWebPlayer("TavroEngine.Application::get_isWebPlayer()");
Binding<RuntimePlatform()> s_Platform("TavroEngine.Application::get_platform()");
Binding<void(String*, int32_t)>
    s_CaptureScreenshot("TavroEngine.Application::CaptureScreenshot(System.String,System.Int32)");
Binding<String*()> s_DataPath("TavroEngine.Application::get_dataPath()");
Binding<String*()> s_PersistentDataPath("TavroEngine.Application::get_persistentDataPath()");
Binding<String*()> s_TavroVersion("TavroEngine.Application::get_tavroVersion()");
Binding<void(String*)> s_OpenURL("TavroEngine.Application::OpenURL(System.String)");
Binding<void(int32_t)> s_SetTargetFrameRate("TavroEngine.Application::set_targetFrameRate(System.Int32)");
Binding<SystemLanguage()> s_SystemLanguage("TavroEngine.Application::get_systemLanguage()");
Binding<NetworkReachability()> s_InternetReachability("TavroEngine.Application::get_internetReachability()");

// A single platform has a name here, and its number is 8, so a zero-initialized RuntimePlatform
// matches no entry.
const pravik::EnumValue kRuntimePlatformNames[] = {{"PhonePlayer", 8}};
// Unknown is the last value, 42, and 0 is Afrikaans, so a zeroed variable does not mean that the
// language is unknown. Chinese has three entries, 6, 40 and 41; code that looks for Chinese should
// test all of them.
const pravik::EnumValue kSystemLanguageNames[] = {
    {"Afrikaans", 0},
    {"Arabic", 1},
    {"Basque", 2},
    {"Belarusian", 3},
    {"Bulgarian", 4},
    {"Catalan", 5},
    {"Chinese", 6},
    {"Czech", 7},
    {"Danish", 8},
    {"Dutch", 9},
    {"English", 10},
    {"Estonian", 11},
    {"Faroese", 12},
    {"Finnish", 13},
    {"French", 14},
    {"German", 15},
    {"Greek", 16},
    {"Hebrew", 17},
    {"Hungarian", 18},
    {"Icelandic", 19},
    {"Indonesian", 20},
    {"Italian", 21},
    {"Japanese", 22},
    {"Korean", 23},
    {"Latvian", 24},
    {"Lithuanian", 25},
    {"Norwegian", 26},
    {"Polish", 27},
    {"Portuguese", 28},
    {"Romanian", 29},
    {"Russian", 30},
    {"SerboCroatian", 31},
    {"Slovak", 32},
    {"Slovenian", 33},
    {"Spanish", 34},
    {"Swedish", 35},
    {"Thai", 36},
    {"Turkish", 37},
    {"Ukrainian", 38},
    {"Vietnamese", 39},
    {"ChineseSimplified", 40},
    {"ChineseTraditional", 41},
    {"Unknown", 42},
};
// NotReachable is 0 and both kinds of connection are non-zero.
const pravik::EnumValue kNetworkReachabilityNames[] = {
    {"NotReachable", 0},
    {"ReachableViaCarrierDataNetwork", 1},
    {"ReachableViaLocalAreaNetwork", 2},
};

pravik::MethodInfo kLogMessageCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, Application::LogMessageCallback),
};
pravik::FieldInfo kApplicationFields[] = {
    PRAVIK_STATIC_FIELD(Application, s_LogCallback, pravik::kFieldPrivate),
};
// CaptureScreenshot has two overloads, so each row selects one by a cast. The casts use plain
// function pointers, not member pointers, because the functions are static.
pravik::MethodInfo kApplicationMethods[] = {
    PRAVIK_METHOD(Application, add_messageLogged, kStaticAccessor),
    PRAVIK_METHOD(Application, remove_messageLogged, kStaticAccessor),
    PRAVIK_METHOD(Application, CallLogCallback, kPrivateStatic),
    PRAVIK_METHOD(Application, SetLogCallbackDefined, kPrivateStatic),
    PRAVIK_METHOD(Application, Quit, kStaticMethod),
    PRAVIK_METHOD(Application, get_levelCount, kStaticAccessor),
    PRAVIK_METHOD(Application, CanStreamedLevelBeLoaded, kStaticMethod),
    PRAVIK_METHOD(Application, CanStreamedLevelBeLoadedByName, kPrivateStatic),
    PRAVIK_METHOD(Application, get_isPlaying, kStaticAccessor),
    PRAVIK_METHOD(Application, get_isEditor, kStaticAccessor),
    PRAVIK_METHOD(Application, get_isWebPlayer, kStaticAccessor),
    PRAVIK_METHOD(Application, get_platform, kStaticAccessor),
    PRAVIK_METHOD_AS("CaptureScreenshot",
                     static_cast<void (*)(String*, int32_t)>(&Application::CaptureScreenshot), kStaticMethod),
    PRAVIK_METHOD_AS("CaptureScreenshot", static_cast<void (*)(String*)>(&Application::CaptureScreenshot),
                     kStaticMethod),
    PRAVIK_METHOD(Application, get_dataPath, kStaticAccessor),
    PRAVIK_METHOD(Application, get_persistentDataPath, kStaticAccessor),
    PRAVIK_METHOD(Application, get_tavroVersion, kStaticAccessor),
    PRAVIK_METHOD(Application, OpenURL, kStaticMethod),
    PRAVIK_METHOD(Application, set_targetFrameRate, kStaticAccessor),
    PRAVIK_METHOD(Application, get_systemLanguage, kStaticAccessor),
    PRAVIK_METHOD(Application, get_internetReachability, kStaticAccessor),
    PRAVIK_METHOD(Application, get_activeSceneIndex, kStaticAccessor),
    PRAVIK_METHOD(Application, get_activeSceneName, kStaticAccessor),
    PRAVIK_METHOD(Application, LoadSceneByName, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(RuntimePlatform, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "RuntimePlatform",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kRuntimePlatformNames});
PRAVIK_DEFINE_ENUM(SystemLanguage, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "SystemLanguage",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kSystemLanguageNames});
PRAVIK_DEFINE_ENUM(NetworkReachability, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "NetworkReachability",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kNetworkReachabilityNames});
// Sealed together with abstract is how .NET metadata marks a static class: it can be neither
// derived from nor instantiated.
PRAVIK_DEFINE_CLASS(Application, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "Application",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                  .fields = kApplicationFields,
                                  .methods = kApplicationMethods});
// A nested type, hence the nested-public flag and the declaringType that links it to Application.
PRAVIK_DEFINE_CLASS(Application::LogMessageCallback,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "LogMessageCallback",
                     .declaringType = &pravik::ClassOf<Application>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kLogMessageCallbackMethods});

// Combine builds a new list and leaves the old one unchanged; with A stored, adding B gives A then
// B, and with null stored the result is the new listener itself. It returns the base Delegate
// type, so a cast is needed. The engine is told after the store, so the listener is in place
// before the flag goes up. Adding the same listener twice makes it run twice.
void Application::add_messageLogged(LogMessageCallback* value)
{
    s_LogCallback = pravik::Cast<LogMessageCallback>(System::Delegate::Combine(s_LogCallback, value));
    SetLogCallbackDefined(true);
}

// Remove takes out the last matching entry, returns the list unchanged if there is none, and gives
// null when nothing is left. The engine's flag is not touched here, so CallLogCallback can still
// be entered with an empty list.
void Application::remove_messageLogged(LogMessageCallback* value)
{
    s_LogCallback = pravik::Cast<LogMessageCallback>(System::Delegate::Remove(s_LogCallback, value));
}

void Application::CallLogCallback(String* message, String* stackTrace, LogType type, bool invokedOnMainThread)
{
    // Messages from other threads are dropped, not queued, so listeners need not be written for
    // calls from several threads.
    if (!invokedOnMainThread)
        return;
    // Read once: a listener that removes itself leaves this call's list intact.
    LogMessageCallback* callback = s_LogCallback;
    // Null means nobody is listening. With A and B registered, B still gets this message if A
    // removes itself while handling it, and a listener added meanwhile first hears the next one.
    if (callback)
        callback->Invoke(message, stackTrace, type);
}

void Application::SetLogCallbackDefined(bool defined)
{
    s_SetLogCallbackDefined(defined);
}

void Application::Quit()
{
    s_Quit();
}

int32_t Application::get_levelCount()
{
    return s_LevelCount();
}

// Public form of the check; the private ByName function holds the engine call.
bool Application::CanStreamedLevelBeLoaded(String* levelName)
{
    return CanStreamedLevelBeLoadedByName(levelName);
}

bool Application::CanStreamedLevelBeLoadedByName(String* levelName)
{
    return s_CanStreamedLevelBeLoadedByName(levelName);
}

bool Application::get_isPlaying()
{
    return s_IsPlaying();
}

bool Application::get_isEditor()
{
    return s_IsEditor();
}

bool Application::get_isWebPlayer()
{
    return s_IsWebPlayer();
}

RuntimePlatform Application::get_platform()
{
    return s_Platform();
}

void Application::CaptureScreenshot(String* fileName, int32_t sizeFactor)
{
    s_CaptureScreenshot(fileName, sizeFactor);
}

// The same as passing a sizeFactor of 0 to the overload above.
void Application::CaptureScreenshot(String* fileName)
{
    CaptureScreenshot(fileName, 0);
}

String* Application::get_dataPath()
{
    return s_DataPath();
}

String* Application::get_persistentDataPath()
{
    return s_PersistentDataPath();
}

String* Application::get_tavroVersion()
{
    return s_TavroVersion();
}

void Application::OpenURL(String* url)
{
    s_OpenURL(url);
}

void Application::set_targetFrameRate(int32_t value)
{
    s_SetTargetFrameRate(value);
}

SystemLanguage Application::get_systemLanguage()
{
    return s_SystemLanguage();
}

NetworkReachability Application::get_internetReachability()
{
    return s_InternetReachability();
}

// Asks SceneManager for the active scene on each call, so no index is remembered across a scene
// change.
int32_t Application::get_activeSceneIndex()
{
    return SceneManagement::SceneManager::GetActiveScene().get_buildIndex();
}

String* Application::get_activeSceneName()
{
    return SceneManagement::SceneManager::GetActiveScene().get_name();
}

// The mode is fixed to Single; a caller who needs another mode has to use SceneManager::LoadScene
// itself.
void Application::LoadSceneByName(String* name)
{
    SceneManagement::SceneManager::LoadScene(name, SceneManagement::LoadSceneMode::Single);
}

} // namespace TavroEngine
