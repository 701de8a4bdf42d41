#include "runtime/scripting/ScriptingSceneHooks.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/ComponentScripting.h"
#include "runtime/scene/LifetimeScripting.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
PravikScript* AsScript(Object* object)
{
    return DynamicCastToScript(object);
}

const char* SceneTextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// One managed call of an AttributeHelperEngine method with a type object.
ScriptingObjectPtr CallAttributeHelper(ScriptingMethodHandle method, ScriptingClassPtr klass)
{
    if (!method || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingClassGetTypeObject(klass));
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

class BridgeComponentHooks : public IComponentScripting
{
public:
    Object* FindScriptForClass(ScriptingClassPtr scriptClass) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr ? manager->FindScriptByClass(scriptClass) : nullptr;
    }
    ScriptingClassPtr FindScriptClassByName(const char* name) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        PravikScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
        return script != nullptr ? script->GetScriptClass() : nullptr;
    }
    Object* CreateScriptForClass(ScriptingClassPtr scriptClass) override
    {
        if (Object* existing = FindScriptForClass(scriptClass))
            return existing;
        return CreatePravikScriptForClass(scriptClass);
    }
    // A missing class reads as not compiled; scriptable objects and other
    // classes are no behaviours.
    int GetScriptStatus(Object* script) override
    {
        PravikScript* asset = AsScript(script);
        int32_t type = asset != nullptr ? asset->GetScriptType() : kScriptTypeMissing;
        switch (type)
        {
        case kScriptTypeBehaviour:
            return 0;
        case kScriptTypeMissing:
        case kScriptTypeUnbuilt:
            return -1;
        case kScriptTypeAbstract:
            return -4;
        case kScriptTypeGeneric:
            return -6;
        default:
            return -2;
        }
    }
    bool IsEditorScript(Object* script) override
    {
        PravikScript* asset = AsScript(script);
        return asset != nullptr && asset->IsEditorScript();
    }
    const char* GetScriptName(Object* script) override
    {
        PravikScript* asset = AsScript(script);
        return asset != nullptr ? asset->GetScriptClassName().c_str() : "";
    }
    ScriptingClassPtr GetScriptClass(Object* script) override
    {
        PravikScript* asset = AsScript(script);
        return asset != nullptr ? asset->GetScriptClass() : nullptr;
    }
    ScriptingClassPtr ClassIDToScriptingClass(int32_t classID) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
    }
    bool IsScriptBehaviourClass(ScriptingClassPtr scriptClass) override
    {
        ScriptingClassPtr behaviour = GetEngineScriptingClassTable().pravikBehaviour;
        return scriptClass != nullptr && behaviour != nullptr && scriptClass != behaviour &&
               ScriptingClassHasParent(scriptClass, behaviour);
    }
    const char* GetClassName(ScriptingClassPtr scriptClass) override
    {
        return SceneTextOrEmpty(ScriptingClassGetName(scriptClass));
    }
    int32_t EngineClassIDOf(ScriptingClassPtr scriptClass) override
    {
        // A managed class record lives as long as the process and an engine
        // class keeps its ID, so the last class found stands for the next
        // ask: a grid of colliders added one by one looks its name up once.
        // Each thread keeps its own, and a class named after no engine class
        // is asked again, should one of that name be registered later.
        thread_local ScriptingClassPtr s_LastClass = nullptr;
        thread_local int32_t s_LastClassID = -1;
        if (scriptClass == nullptr)
            return -1;
        if (scriptClass == s_LastClass)
            return s_LastClassID;
        const int32_t classID = IComponentScripting::EngineClassIDOf(scriptClass);
        if (classID >= 0)
        {
            s_LastClass = scriptClass;
            s_LastClassID = classID;
        }
        return classID;
    }
    const char* GetClassNamespace(ScriptingClassPtr scriptClass) override
    {
        return SceneTextOrEmpty(ScriptingClassGetNamespace(scriptClass));
    }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base) override
    {
        return scriptClass != nullptr && base != nullptr && ScriptingClassIsSubclassOf(scriptClass, base);
    }
    ScriptingClassPtr GetDisallowMultipleAncestor(ScriptingClassPtr scriptClass) override
    {
        const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
        return ScriptingClassFromTypeObject(CallAttributeHelper(
            table.attributeHelperEngineGetParentTypeDisallowingMultipleInclusion, scriptClass));
    }
    void GetRequiredComponentTypes(ScriptingClassPtr scriptClass,
                                   dynamic_array<ScriptingClassPtr>& out) override
    {
        out.clear();
        const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
        auto* types = reinterpret_cast<ScriptingArrayPtr>(
            CallAttributeHelper(table.attributeHelperEngineGetRequiredComponents, scriptClass));
        for (uint32_t i = 0; i < ScriptingArrayLength(types); ++i)
            if (ScriptingClassPtr required = ScriptingClassFromTypeObject(ScriptingArrayGetObject(types, i)))
                out.push_back(required);
    }
    ScriptingClassPtr GetBehaviourScriptClass(Component* behaviour) override
    {
        PravikBehaviour* script = DynamicCastToScriptBehaviour(behaviour);
        return script != nullptr ? script->GetScriptClass() : nullptr;
    }
    void SetScript(Component* behaviour, ScriptingClassPtr scriptClass, Object* script) override
    {
        PravikBehaviour* target = DynamicCastToScriptBehaviour(behaviour);
        if (target == nullptr)
            return;
        if (script != nullptr)
            target->SetScript(script->GetInstanceID(), nullptr);
        else
            target->SetScriptFromClass(scriptClass, nullptr);
    }
};

BridgeComponentHooks g_ComponentHooks;

// Every engine object a batch of the walk found keeps its native object: the
// collection marks it by the instance ID the wrapper carries (a wrapper of an
// object already gone names no live entry and marks nothing).
void MarkReportedObjects(PravikObject** objects, int count, void* userData)
{
    auto* collector = static_cast<UnusedAssetCollector*>(userData);
    for (int i = 0; i < count; ++i)
        collector->MarkInstanceID(ScriptingObjectGetInstanceID(FromPravik(objects[i])));
}

// Destroying and cloning script behaviours, and the managed side of the
// unused-asset collection: engine objects that only managed fields, statics or
// running routines refer to are found by the runtime's reachability walk.
class BridgeLifetimeHooks : public ILifetimeScripting
{
public:
    bool IsBehaviourDestructionBegun(Component* behaviour) override
    {
        PravikBehaviour* script = DynamicCastToScriptBehaviour(behaviour);
        return script != nullptr && script->IsDestructionBegun();
    }
    // The copy gets an instance of its own before the source's data is read into it.
    void CopyScriptReference(Component* source, Component* copy) override
    {
        PravikBehaviour* from = DynamicCastToScriptBehaviour(source);
        PravikBehaviour* to = DynamicCastToScriptBehaviour(copy);
        if (from != nullptr && to != nullptr)
            to->CopyScriptFrom(*from);
    }
    void RunDisableNotifications(Component* behaviour) override
    {
        if (PravikBehaviour* script = DynamicCastToScriptBehaviour(behaviour))
            script->DisableForUnload();
    }

    // One walk for the whole collection: what one root reached is not walked
    // again from the next.
    bool BeginManagedHeapWalk(UnusedAssetCollector& collector) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr || m_Walk != nullptr)
            return false;
        ScriptingClassPtr engineObject = manager->FindClass("TavroEngine", "Object");
        if (engineObject == nullptr)
            return false;
        m_Walk = ScriptingLivenessBegin(engineObject, kReportBatch, &MarkReportedObjects, &collector, nullptr,
                                        nullptr);
        return m_Walk != nullptr;
    }
    void MarkManagedStaticFields(UnusedAssetCollector&) override
    {
        if (m_Walk != nullptr)
            ScriptingLivenessFromStatics(m_Walk);
    }
    void EndManagedHeapWalk(UnusedAssetCollector&) override
    {
        if (m_Walk == nullptr)
            return;
        ScriptingLivenessEnd(m_Walk);
        m_Walk = nullptr;
    }
    // The script asset, then whatever the managed instance and the behaviour's
    // running routines (their frames hold locals across waits) reach.
    bool MarkBehaviourManagedReferences(Component* behaviour, UnusedAssetCollector& collector) override
    {
        PravikBehaviour* script = DynamicCastToScriptBehaviour(behaviour);
        if (script == nullptr || m_Walk == nullptr)
            return false;
        collector.MarkInstanceID(script->GetScriptInstanceID());
        if (ScriptingObjectPtr instance = script->GetInstance())
            ScriptingLivenessFromRoot(instance, m_Walk);
        List<Coroutine>& routines = script->GetCoroutines();
        for (ListNode<Coroutine>* node = routines.begin_node(); node != routines.end_node();
             node = node->next)
            ScriptingLivenessFromRoot(node->GetData()->GetEnumerator(), m_Walk);
        return true;
    }

private:
    static constexpr int kReportBatch = 1000;
    PravikLivenessState* m_Walk = nullptr;
};

BridgeLifetimeHooks g_LifetimeHooks;

// The persistent manager produced a behaviour whose stored type names its
// script: the behaviour takes the script before its data is read, so that
// its layout is the script's.
// A script that is not bound yet (not read yet) is left to the behaviour's
// own read, which finds it again.
class BridgeScriptBinding final : public IScriptBinding
{
public:
    void BindBehaviourToScript(Object* behaviour, int32_t scriptInstanceID, Object* script) override
    {
        PravikScript* asset = AsScript(script);
        if (asset == nullptr || asset->GetScriptCache() == nullptr)
            return;
        if (PravikBehaviour* target = DynamicCastToScriptBehaviour(behaviour))
            target->SetScriptWhileLoading(scriptInstanceID);
    }
    void ThreadedReadsDone() override { ResolveDeferredScriptReferences(); }
    int32_t ExecutionOrder(Object* behaviour) override
    {
        return static_cast<PravikBehaviour*>(behaviour)->GetExecutionOrder();
    }
};

BridgeScriptBinding g_ScriptBinding;
// A rectangle whose driven values were reset (loaded, deactivated) asks the
// managed listeners, the UI layout above all, to drive them again.
class ManagedDrivenPropertiesReapply final : public IDrivenPropertiesReapply
{
public:
    void ReapplyDrivenProperties(RectTransform& rect) override
    {
        ScriptingMethodHandle method =
            GetEngineScriptingClassTable().rectTransformSendReapplyDrivenProperties;
        if (!method)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddObject(ScriptingWrapperForObject(&rect));
        invocation.SetObjectInstanceIDContextForException(rect.GetInstanceID());
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
};

ManagedDrivenPropertiesReapply g_DrivenPropertiesReapply;
} // namespace

void InstallScriptingSceneHooks()
{
    SetComponentScripting(&g_ComponentHooks);
    SetLifetimeScripting(&g_LifetimeHooks);
    SetScriptBinding(&g_ScriptBinding);
    SetDrivenPropertiesReapply(&g_DrivenPropertiesReapply);
}

void RemoveScriptingSceneHooks()
{
    SetDrivenPropertiesReapply(nullptr);
    SetScriptBinding(nullptr);
    SetLifetimeScripting(nullptr);
    SetComponentScripting(nullptr);
}
