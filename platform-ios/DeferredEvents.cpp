#include "platform-ios/DeferredEvents.h"

#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"

namespace
{
bool g_Pending[kDeferredPlatformEventCount] = {};

// The managed static method each of the first six flags calls.
struct ManagedEvent
{
    ScriptingMethodHandle EngineScriptingClassTable::*entry;
    const char* nameSpace;
    const char* className;
    const char* methodName;
};
const ManagedEvent kManagedEvents[] = {
    {&EngineScriptingClassTable::displayFireDisplaysUpdated, "TavroEngine", "Display", "FireDisplaysUpdated"},
    {&EngineScriptingClassTable::adBannerViewFireBannerWasClicked, "TavroEngine.iOS", "ADBannerView",
     "FireBannerWasClicked"},
    {&EngineScriptingClassTable::adBannerViewFireBannerWasLoaded, "TavroEngine.iOS", "ADBannerView",
     "FireBannerWasLoaded"},
    {&EngineScriptingClassTable::adBannerViewFireBannerFailedToLoad, "TavroEngine.iOS", "ADBannerView",
     "FireBannerFailedToLoad"},
    {&EngineScriptingClassTable::adInterstitialAdFireInterstitialWasLoaded, "TavroEngine.iOS",
     "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {&EngineScriptingClassTable::adInterstitialAdFireInterstitialWasViewed, "TavroEngine.iOS",
     "ADInterstitialAd", "FireInterstitialWasViewed"},
};
static_assert(sizeof(kManagedEvents) / sizeof(kManagedEvents[0]) == kDeferredApplicationWillPause);

// The method from the engine's class table, which reported what the engine
// assembly lacks when it was built. Before anything built the table the one
// method is looked up by itself: building the whole table for a display
// notice would report every engine class a small assembly does not have.
ScriptingMethodHandle ManagedEventMethod(const ManagedEvent& event)
{
    if (HasEngineScriptingClassTable())
        return GetEngineScriptingClassTable().*event.entry;
    return ScriptingFindMethodByNames("TavroEngine.dll", event.nameSpace, event.className, event.methodName);
}

void SendApplicationPause(bool paused)
{
    MessageData data;
    data.type = MessageIdentifier::kBoolParameter;
    data.boolValue = paused;
    SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
}
} // namespace

void TavroPostDisplaysUpdated()
{
    g_Pending[kDeferredDisplaysUpdated] = true;
}

void TavroADBannerWasClicked()
{
    g_Pending[kDeferredBannerWasClicked] = true;
}

void TavroADBannerWasLoaded()
{
    g_Pending[kDeferredBannerWasLoaded] = true;
}

void TavroADBannerFailed()
{
    g_Pending[kDeferredBannerFailed] = true;
}

void TavroInterstitialAdWasLoaded()
{
    g_Pending[kDeferredInterstitialWasLoaded] = true;
}

void TavroInterstitialAdWasViewed()
{
    g_Pending[kDeferredInterstitialWasViewed] = true;
}

void TavroPostApplicationPause()
{
    g_Pending[kDeferredApplicationWillPause] = true;
}

void TavroPostApplicationResume()
{
    g_Pending[kDeferredApplicationWillResume] = true;
}

void DispatchDeferredPlatformEvents()
{
    for (int event = 0; event < kDeferredApplicationWillPause; ++event)
    {
        if (g_Pending[event])
        {
            // A missing method calls nothing; a managed exception is caught
            // and logged by the invocation.
            ScriptingInvocation invocation(ManagedEventMethod(kManagedEvents[event]));
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
        g_Pending[event] = false;
    }
    if (g_Pending[kDeferredApplicationWillPause])
        SendApplicationPause(true);
    g_Pending[kDeferredApplicationWillPause] = false;
    if (g_Pending[kDeferredApplicationWillResume])
        SendApplicationPause(false);
    g_Pending[kDeferredApplicationWillResume] = false;
}

bool IsDeferredPlatformEventPending(DeferredPlatformEvent event)
{
    return event >= 0 && event < kDeferredPlatformEventCount && g_Pending[event];
}

void ClearDeferredPlatformEvents()
{
    for (bool& pending : g_Pending)
        pending = false;
}
