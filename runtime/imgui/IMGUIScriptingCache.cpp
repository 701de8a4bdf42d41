/*
 * Looks up the managed GUI classes and methods by name and keeps the results in one heap-allocated
 * cache for the GUI's native code. SetUpCache fills it, called either by the registered class
 * setup callback or by the first GetIMGUIScriptingCache, whichever comes first.
 * FreeIMGUIScriptingCache drops it, and the next access builds it again.
 */
#include "runtime/imgui/IMGUIScriptingCache.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
constexpr const char* kAssembly = "TavroEngine.dll";
constexpr const char* kNamespace = "TavroEngine";

IMGUIScriptingCache* g_Cache = nullptr;
bool g_CallbacksRegistered = false;

// Without a script manager no assembly of scripts is loaded (a player data
// folder without scripts): nothing can be found and nothing is missing, so
// nothing is logged.
bool ScriptsLoaded()
{
    return GetScriptingManagerPtr() != nullptr;
}

ScriptingMethodHandle Method(const char* className, const char* methodName)
{
    return ScriptingMethodHandle(
        ScriptsLoaded() ? ScriptingFindMethodOrLog(kAssembly, kNamespace, className, methodName)
                        : ScriptingFindMethodByNames(kAssembly, kNamespace, className, methodName));
}

ScriptingClassPtr Class(const char* className)
{
    return ScriptsLoaded() ? ScriptingFindClassOrLog(kAssembly, kNamespace, className)
                           : ScriptingFindClassByName(kAssembly, kNamespace, className);
}

void SetUpCache()
{
    // An existing cache is refilled in place, so references handed out earlier stay valid until it
    // is freed.
    if (g_Cache == nullptr)
        g_Cache = TavroNew<IMGUIScriptingCache>(kMemEditorGui);
    IMGUIScriptingCache& cache = *g_Cache;
    cache.makeMasterEventCurrent = Method("Event", "Internal_MakeMasterEventCurrent");
    cache.callWindowDelegate = Method("GUI", "CallWindowDelegate");
    cache.guiSkin = Class("GUISkin");
    cache.guiStyle = Class("GUIStyle");
    cache.getGUITargetAttrValue = Method("GUITargetAttribute", "GetGUITargetAttrValue");
    cache.endGUIFromException = Method("GUIUtility", "EndGUIFromException");
    cache.beginGUI = Method("GUIUtility", "BeginGUI");
    cache.endGUI = Method("GUIUtility", "EndGUI");
    cache.sliderState = Class("SliderDragState");
}
} // namespace

void RegisterIMGUIScriptingCache()
{
    // The flag is not cleared when the cache is freed, so the callbacks are registered once per
    // process however often the module is created.
    if (g_CallbacksRegistered)
        return;
    g_CallbacksRegistered = true;
    RegisterScriptingClassSetupCallbacks(&SetUpCache, &FreeIMGUIScriptingCache);
}

IMGUIScriptingCache& GetIMGUIScriptingCache()
{
    if (g_Cache == nullptr)
    {
        // Registering here as well keeps a cache made by early use up to date when the classes are
        // rebuilt.
        SetUpCache();
        RegisterIMGUIScriptingCache();
    }
    return *g_Cache;
}

void FreeIMGUIScriptingCache()
{
    TavroDelete(g_Cache, kMemEditorGui);
    // Null makes the next access build a new cache instead of returning freed memory.
    g_Cache = nullptr;
}

bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    const IMGUIScriptingCache& cache = GetIMGUIScriptingCache();
    if (!cache.endGUIFromException)
        return false;
    ScriptingInvocation invocation(cache.endGUIFromException);
    invocation.AddObject(exception);
    invocation.SetLogException(false);
    // Receives an exception raised by the managed check itself; the caller learns only the bool.
    ScriptingExceptionPtr thrown = nullptr;
    return invocation.InvokeBool(&thrown);
}
