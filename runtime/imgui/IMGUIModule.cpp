/*
 * Puts the immediate-mode GUI behind the IIMGUI interface and ties the module's life to engine
 * start-up and shutdown. Creation allocates the module, registers the scripting cache, publishes
 * the module and then initializes the GUI; destruction cleans up the GUI first and frees the
 * module last. In between, calls go on to the GUI manager, the managed GUITarget attribute or
 * DoBehaviourOnGUI. The static module callbacks and the start-up row name the same create and
 * destroy functions, so both guard on g_Module.
 */
#include "runtime/imgui/IMGUIModule.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ModuleRegistration.h"
#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/IMGUIScriptingCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
IMGUIModule* g_Module = nullptr;

void IMGUIModuleDoNothing() {}

struct IMGUIModuleRegistration
{
    IMGUIModuleRegistration() { RegisterIMGUIModule(); }
} g_IMGUIModuleRegistration;
} // namespace

int32_t IMGUIModule::GetGUITargetDisplayMask(ScriptingClassPtr scriptClass)
{
    // A null class, a missing managed method, an exception and an answer of -1 all give mask 1;
    // other answers, 0 included, are returned unchanged.
    if (scriptClass == nullptr)
        return 1;
    const IMGUIScriptingCache& cache = GetIMGUIScriptingCache();
    if (!cache.getGUITargetAttrValue)
        return 1;
    ScriptingInvocation invocation(cache.getGUITargetAttrValue);
    invocation.AddObject(ScriptingClassGetTypeObject(scriptClass));
    invocation.AddString("OnGUI");
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    int32_t mask = invocation.InvokeInt(&exception);
    return exception != nullptr || mask == -1 ? 1 : mask;
}

void IMGUIModule::AddGUIBehaviour(ListNode<PravikBehaviour>& node, int32_t)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->AddGUIBehaviour(node);
}

int IMGUIModule::RunOnGUI(void* moduleArguments, GUIObjectState& objectState, ScriptingMethodHandle method,
                          ScriptingObjectPtr instance, int32_t instanceID)
{
    // Null arguments select the default-constructed values. A non-null pointer must point at a
    // GUIDispatchArguments, as the cast cannot check it.
    const GUIDispatchArguments defaults;
    const GUIDispatchArguments& arguments =
        moduleArguments != nullptr ? *static_cast<const GUIDispatchArguments*>(moduleArguments) : defaults;
    return DoBehaviourOnGUI(arguments.displayIndex, objectState, arguments.layoutType, arguments.skinMode,
                            method, instance, instanceID)
               ? 1
               : 0;
}

ScriptingClassPtr IMGUIModule::GetGUIStyleClass()
{
    return GetIMGUIScriptingCache().guiStyle;
}

void RegisterIMGUIModule()
{
    StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
    callbacks.create.Register(&CreateIMGUIModule);
    callbacks.unused.Register(&IMGUIModuleDoNothing);
    callbacks.destroy.Register(&DestroyIMGUIModule);
}

void CreateIMGUIModule()
{
    if (g_Module != nullptr)
        return;
    g_Module = TavroNew<IMGUIModule>(kMemEditorGui);
    RegisterIMGUIScriptingCache();
    SetIMGUIModule(g_Module);
    InitializeIMGUI();
}

void DestroyIMGUIModule()
{
    if (g_Module == nullptr)
        return;
    CleanupIMGUI();
    // Withdrawn before the delete, and only if this module is still the published one; another set
    // since then stays.
    if (&GetIMGUIModule() == g_Module)
        SetIMGUIModule(nullptr);
    TavroDelete(g_Module, kMemEditorGui);
    g_Module = nullptr;
}

EngineLibraryStartUp IMGUIStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kIMGUI, nullptr, &CreateIMGUIModule, &DestroyIMGUIModule};
}
