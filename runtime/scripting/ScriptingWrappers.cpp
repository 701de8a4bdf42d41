#include "runtime/scripting/ScriptingWrappers.h"

#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

ScriptingObjectPtr ScriptingWrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    {
        ObjectMapLock lock;
        if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
            return cached;
    }
    if (object->GetClassID() == ClassID::kPravikBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingNewWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    return ScriptingTieWrapper(wrapper, object);
}

ScriptingObjectPtr ScriptingTieWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    ObjectMapLock lock;
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperForObject(InstanceIDToObject(instanceID));
}

ScriptingClassPtr ScriptingClassIDToScriptingClass(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

int32_t ScriptingClassToClassID(ScriptingClassPtr klass)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    if (klass == nullptr || table.object == nullptr)
        return -1;
    auto derivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr base)
    { return base != nullptr && ScriptingClassIsSubclassOf(k, base); };
    bool managedIsScript =
        derivesFrom(klass, table.pravikBehaviour) || derivesFrom(klass, table.scriptableObject);
    const ObjectRegistry& registry = GetObjectRegistry();
    for (ScriptingClassPtr current = klass;
         current != nullptr && ScriptingClassHasParent(current, table.object);
         current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (current == table.scriptableObject)
            name = "PravikBehaviour";
        int32_t id = registry.ClassIDOfName(name != nullptr ? name : "");
        if (id < 0 || registry.FindClassRecord(id) == nullptr)
            continue;
        // A script class named like an engine class is no engine class: the
        // walk goes on to its bases.
        if (managedIsScript == IsDerivedFrom(id, ClassID::kPravikBehaviour))
            return id;
    }
    return -1;
}

ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, uint32_t flags)
{
    if (instanceID == 0)
        return nullptr;
    bool threaded = (flags & 0x800000u) != 0;
    return ScriptingWrapperForObject(InstanceIDToObjectThreadSafe(instanceID, threaded));
}
