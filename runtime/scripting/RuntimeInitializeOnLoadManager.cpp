#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager, &RuntimeInitializeOnLoadManager::InitializeClass,
                       nullptr, &RuntimeInitializeOnLoadManager::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

namespace
{
// The load kinds that run the start-up methods: the player's first scene, and
// a kind no load produces today.
bool RunsStartupMethods(int32_t loadKind)
{
    return loadKind == 2 || loadKind == 4;
}

RuntimeInitializeOnLoadManager* CurrentManager()
{
    return dynamic_object_cast<RuntimeInitializeOnLoadManager>(
        GetManagerPtrFromTable(kManagerRuntimeInitializeOnLoadManager));
}

template <class List> bool InRange(const List& list, int32_t index)
{
    return index >= 0 && uint64_t(index) < uint64_t(list.size());
}
} // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_BeforeTavroMethodExecutionOrders(kMemManager),
      m_AfterTavroMethodExecutionOrders(kMemManager), m_BeforeMethodExecutionOrders(kMemManager),
      m_AfterMethodExecutionOrders(kMemManager)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&BeforeSceneAwakeCallback);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&AfterSceneAwakeCallback);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&BeforeSceneAwakeCallback);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Unregister(&AfterSceneAwakeCallback);
}

void RuntimeInitializeOnLoadManager::BeforeSceneAwakeCallback(uint32_t, LoadedObjectQueue*, int32_t loadKind)
{
    if (!RunsStartupMethods(loadKind))
        return;
    if (RuntimeInitializeOnLoadManager* manager = CurrentManager())
        manager->ExecuteMethods(true);
}

void RuntimeInitializeOnLoadManager::AfterSceneAwakeCallback(uint32_t, LoadedObjectQueue*, int32_t loadKind)
{
    if (!RunsStartupMethods(loadKind))
        return;
    if (RuntimeInitializeOnLoadManager* manager = CurrentManager())
        manager->ExecuteMethods(false);
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(bool beforeSceneAwake)
{
    // Copies: a called method that changes the manager does not disturb the run.
    OrderList engine(beforeSceneAwake ? m_BeforeTavroMethodExecutionOrders
                                      : m_AfterTavroMethodExecutionOrders);
    ExecuteMethodList(engine);
    OrderList game(beforeSceneAwake ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders);
    ExecuteMethodList(game);
}

void RuntimeInitializeOnLoadManager::ExecuteMethodList(const OrderList& order)
{
    for (int32_t methodIndex : order)
    {
        if (!InRange(m_ClassMethodInfos, methodIndex) ||
            !InRange(m_ClassInfos, m_ClassMethodInfos[size_t(methodIndex)].m_ClassIndex))
        {
            ErrorFormat("Start-up method %d lies outside the method or class table and is skipped.",
                        methodIndex);
            continue;
        }
        const ClassMethodInfo& method = m_ClassMethodInfos[size_t(methodIndex)];
        const ClassInfo& info = m_ClassInfos[size_t(method.m_ClassIndex)];
        if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) ||
            !InRange(m_NamespaceNames, info.m_NamespaceIndex))
        {
            ErrorFormat("Start-up method %d names an assembly or namespace outside its table and is skipped.",
                        methodIndex);
            continue;
        }
        ScriptingClassPtr klass = ScriptingFindClass(
            m_AssemblyNames[size_t(info.m_AssemblyNameIndex)].c_str(),
            m_NamespaceNames[size_t(info.m_NamespaceIndex)].c_str(), info.m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        // Only a static method without parameters can be called without target
        // and arguments; any other is skipped like a missing one.
        ScriptingMethodPtr startup =
            ScriptingFindMethodWithFlags(klass, method.m_MethodName.c_str(), -1,
                                         kScriptingMethodStaticOnly | kScriptingMethodNoParameters);
        if (startup == nullptr)
            continue;
        ScriptingInvocation invocation(startup);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}
