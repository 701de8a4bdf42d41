#include "runtime/imgui/IMGUIScriptingCache.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"

namespace
{
constexpr const char* kAssembly = "TavroEngine.dll";
constexpr const char* kNamespace = "TavroEngine";

IMGUIScriptingCache* g_Cache = nullptr;
bool g_CallbacksRegistered = false;

ScriptingMethodHandle Method(const char* className, const char* methodName)
{
    return ScriptingMethodHandle(ScriptingFindMethodOrLog(kAssembly, kNamespace, className, methodName));
}

void SetUpCache()
{
    if (g_Cache == nullptr)
        g_Cache = TavroNew<IMGUIScriptingCache>(kMemEditorGui);
    IMGUIScriptingCache& cache = *g_Cache;
    cache.makeMasterEventCurrent = Method("Event", "Internal_MakeMasterEventCurrent");
    cache.callWindowDelegate = Method("GUI", "CallWindowDelegate");
    cache.guiSkin = ScriptingFindClassOrLog(kAssembly, kNamespace, "GUISkin");
    cache.guiStyle = ScriptingFindClassOrLog(kAssembly, kNamespace, "GUIStyle");
    cache.getGUITargetAttrValue = Method("GUITargetAttribute", "GetGUITargetAttrValue");
    cache.endGUIFromException = Method("GUIUtility", "EndGUIFromException");
    cache.beginGUI = Method("GUIUtility", "BeginGUI");
    cache.endGUI = Method("GUIUtility", "EndGUI");
    cache.sliderState = ScriptingFindClassOrLog(kAssembly, kNamespace, "SliderDragState");
}
} // namespace

IMGUIScriptingCache& GetIMGUIScriptingCache()
{
    if (g_Cache == nullptr)
    {
        SetUpCache();
        if (!g_CallbacksRegistered)
        {
            g_CallbacksRegistered = true;
            RegisterScriptingClassSetupCallbacks(&SetUpCache, &FreeIMGUIScriptingCache);
        }
    }
    return *g_Cache;
}

void FreeIMGUIScriptingCache()
{
    TavroDelete(g_Cache, kMemEditorGui);
    g_Cache = nullptr;
}

bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    ScriptingInvocation invocation(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    if (!invocation.GetMethod())
        return false;
    invocation.AddObject(exception);
    invocation.SetLogException(false);
    ScriptingExceptionPtr thrown = nullptr;
    return invocation.InvokeBool(&thrown);
}
