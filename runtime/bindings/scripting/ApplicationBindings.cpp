// Natives of the managed TavroEngine.Application, and the forwarder that
// hands the engine's log messages to the managed log listeners.
#include <algorithm>

#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
// Answers the managed Application calls by way of one current hooks object, and passes engine log
// messages on to managed code. Requests such as quitting, screenshots, URLs and the frame rate go
// through g_Hooks, while level queries read the build settings and the scene manager, and the
// paths and version come from engine helpers. This neutral object stands in while nothing is
// installed, so g_Hooks is never null and the natives call through it without a check. Log
// messages take the opposite way: SetLogCallbackDefined puts the forwarder on the global callback
// list, and the forwarder then invokes the managed listener method.
IApplicationPlatform g_NeutralHooks;
IApplicationPlatform* g_Hooks = &g_NeutralHooks;
// Goes up with each SetApplicationPlatform call and is never lowered, so a cache that remembers
// the count can tell that its facts are out of date.
uint32_t g_HooksInstallCount = 0;

// This platform's code; the web players are 3 and 5.
constexpr int32_t kPlatform = 8;
constexpr int32_t kMaxScreenshotSuperSize = 16;

// ---- log forwarding

// Set while this thread runs the managed listeners: a listener that logs
// must not reach the listeners again.
thread_local bool t_ForwardingLogMessage = false;

// Managed listeners run on the main thread only: any other thread that logs
// may be one the managed runtime has never attached, and running managed
// code there is not allowed.
void ForwardLogMessageToScripts(const char* message, const char* stackTrace, int logType, bool isMainThread)
{
    if (!isMainThread || t_ForwardingLogMessage)
        return;
    // Messages can be logged while there is no script manager or domain to run code in; they are
    // dropped, not kept for later.
    if (GetPravikManagerPtr() == nullptr || ScriptingGetDomain() == nullptr)
        return;
    ScriptingMethodHandle method = GetEngineScriptingClassTable().applicationCallLogCallback;
    if (!method)
        return;
    // Set after the last early return: a return with the flag still on would silence this thread's
    // later messages.
    t_ForwardingLogMessage = true;
    ScriptingInvocation invocation(method);
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddEnum(logType);
    // Always true here, since the first test has turned away the other threads.
    invocation.AddBoolean(isMainThread);
    // A listener's exception is dropped: logging it would only come back here.
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    t_ForwardingLogMessage = false;
}

bool IsLogForwarderRegistered()
{
    // The list is searched by function address, so registration needs no flag of its own that
    // could drift from the list.
    const CallbackArray<LogObserverFunction>& list = GlobalCallbacks::Get().logMessage;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i) == &ForwardLogMessageToScripts)
            return true;
    return false;
}

// ---- Application

void Application_Quit()
{
    g_Hooks->RequestQuit();
}

int32_t Application_get_levelCount()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? int32_t(build->scenes.size()) : 0;
}

int32_t Application_CanStreamedLevelBeLoadedByName(ScriptingStringPtr levelName)
{
    EngineString name = ScriptingStringToUTF8(&levelName);
    const BuildSettings* build = GetBuildSettingsPtr();
    // Index 0 is a valid scene, so the test is against -1. The build's scenes come first, and
    // loaded asset bundles are asked only when the name is not among them.
    if (build != nullptr && build->FindSceneIndex(name.c_str()) != -1)
        return 1;
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    return scenes != nullptr && scenes->IsSceneInLoadedAssetBundle(name.c_str()) ? 1 : 0;
}

int32_t Application_get_isPlaying()
{
    return IsPlayModeActive() ? 1 : 0;
}

int32_t Application_get_isEditor()
{
    return 0;
}

int32_t Application_get_isWebPlayer()
{
    // With kPlatform at 8 both comparisons fail and the result is 0.
    return kPlatform == 3 || kPlatform == 5 ? 1 : 0;
}

int32_t Application_get_platform()
{
    return kPlatform;
}

// A request without a file name would write into the documents folder
// itself: it is not made.
void Application_CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize)
{
    if (fileName == nullptr)
        return;
    EngineString name = ScriptingStringToUTF8(&fileName);
    // Brings the factor into the 0 to 16 that RequestScreenshot expects: -3 becomes 0, 4 stays 4
    // and 40 becomes 16.
    g_Hooks->RequestScreenshot(name.c_str(), std::clamp(superSize, 0, kMaxScreenshotSuperSize));
}

ScriptingStringPtr Application_get_dataPath()
{
    return ScriptingNewString(GetDataPath().c_str());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ScriptingNewString(GetPersistentDataPath().c_str());
}

ScriptingStringPtr Application_get_tavroVersion()
{
    return ScriptingNewString(GetTavroVersionString());
}

void Application_OpenURL(ScriptingStringPtr url)
{
    if (url == nullptr)
        return;
    EngineString text = ScriptingStringToUTF8(&url);
    g_Hooks->OpenURL(text.c_str());
}

void Application_set_targetFrameRate(int32_t rate)
{
    g_Hooks->SetTargetFrameRate(rate);
}

int32_t Application_get_systemLanguage()
{
    return g_Hooks->GetSystemLanguage();
}

void Application_SetLogCallbackDefined(int32_t defined)
{
    // Safe to repeat with the same value: a second nonzero call finds the forwarder listed and
    // adds nothing, so listeners don't get a message twice.
    CallbackArray<LogObserverFunction>& list = GlobalCallbacks::Get().logMessage;
    if (defined == 0)
        list.Unregister(&ForwardLogMessageToScripts);
    else if (!IsLogForwarderRegistered())
        list.Register(&ForwardLogMessageToScripts);
}

int32_t Application_get_internetReachability()
{
    return g_Hooks->GetInternetReachability();
}

const ScriptingBindingEntry kApplicationBindings[] = {
    TAVRO_BINDING(Application, Quit),
    TAVRO_BINDING(Application, get_levelCount),
    TAVRO_BINDING(Application, CanStreamedLevelBeLoadedByName),
    TAVRO_BINDING(Application, get_isPlaying),
    TAVRO_BINDING(Application, get_isEditor),
    TAVRO_BINDING(Application, get_isWebPlayer),
    TAVRO_BINDING(Application, get_platform),
    TAVRO_BINDING(Application, CaptureScreenshot),
    TAVRO_BINDING(Application, get_dataPath),
    TAVRO_BINDING(Application, get_persistentDataPath),
    TAVRO_BINDING(Application, get_tavroVersion),
    TAVRO_BINDING(Application, OpenURL),
    TAVRO_BINDING(Application, set_targetFrameRate),
    TAVRO_BINDING(Application, get_systemLanguage),
    TAVRO_BINDING(Application, SetLogCallbackDefined),
    TAVRO_BINDING(Application, get_internetReachability),
};
} // namespace

void SetApplicationPlatform(IApplicationPlatform* hooks)
{
    // Null selects the neutral object instead of being stored, which keeps the pointer usable at
    // all times.
    g_Hooks = hooks != nullptr ? hooks : &g_NeutralHooks;
    // Counted even when the same object is installed again or null restores the neutral one.
    ++g_HooksInstallCount;
}

uint32_t GetApplicationPlatformInstallCount()
{
    return g_HooksInstallCount;
}

IApplicationPlatform& GetApplicationPlatform()
{
    // The reference is to whatever is installed now; fetch it anew after an installation instead
    // of keeping it.
    return *g_Hooks;
}

ScriptingBindingTable GetApplicationBindings()
{
    return {kApplicationBindings, int(sizeof(kApplicationBindings) / sizeof(kApplicationBindings[0]))};
}
