/*
 * Carries out what managed code asks of native objects: destroying, unloading, creating scriptable
 * objects and searching by type. Requests that can run script code in between, such as disabling
 * behaviours, work with instance IDs and look the object up again, because a handler may have
 * destroyed it. The three ways to a scriptable object share one sequence: make a bare behaviour,
 * give it its script, then finish it. Refused requests return early, so the deleting or creating
 * call comes last in its function.
 */
#include "runtime/scripting/ScriptingObjectLifetime.h"

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The hide flag whose objects searches never see.
constexpr int kHideFlagDontSave = 4;

// The result is null when no behaviour could be made, and the callers test for that before they
// set a script.
PravikBehaviour* NewScriptableObjectBehaviour()
{
    return dynamic_object_cast<PravikBehaviour>(
        CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Runs after the script has been set, never before: the callers set it first, call this, and only
// then is the managed instance handed out. Reset comes before OnLoaded, so the load notification
// meets a behaviour already reset.
void FinishScriptableObject(PravikBehaviour& behaviour)
{
    behaviour.Reset();
    behaviour.OnLoaded(kAwakeFromLoadCopied);
}

// Lets class names go straight into %s and lets the first character be read without a null test.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Collects instance IDs rather than pointers, since an ID can still be looked up after its
// component is gone. The derived-class test takes in engine behaviours as well as script
// behaviours.
void AppendBehaviourIDs(const GameObject& gameObject, dynamic_array<int32_t>& ids)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAt(i), Behaviour::kClassID))
            ids.push_back(gameObject.GetComponentAt(i)->GetInstanceID());
}

// The behaviours are listed first: their OnDisable may add, remove or
// destroy components and game objects, so each is looked up again.
void DisableBehavioursOfGameObjectAndChildren(GameObject& gameObject)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    AppendBehaviourIDs(gameObject, ids);
    // Goes one level down only. For a root with child A and grandchild B, the behaviours of the
    // root and of A are listed, those of B are not.
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                AppendBehaviourIDs(*child, ids);
    for (int32_t id : ids)
        if (auto* behaviour = dynamic_object_cast<Behaviour>(FindLiveObjectByInstanceID(id)))
            behaviour->SetEnabled(false);
}
} // namespace

void DestroyFromScript(int32_t instanceID, float delaySeconds)
{
    // The mode is tested before the lookup, so in edit mode even an ID that names nothing logs the
    // error.
    if (!IsPlayModeActive())
    {
        ErrorString(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice "
            "if you really want to destroy something in edit mode. Since this will destroy objects "
            "permanently.");
        return;
    }
    // ID 0 stands for no object and skips the lookup.
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    if (object == nullptr)
        return;
    // With a delay of 2 seconds this block is skipped and the behaviours stay enabled until the
    // destruction; with 0 or a negative delay they are disabled now.
    if (delaySeconds <= 0.0f)
    {
        if (auto* behaviour = dynamic_object_cast<Behaviour>(object))
            behaviour->SetEnabled(false);
        else if (GameObject* gameObject = DynamicCastToGameObject(object))
            DisableBehavioursOfGameObjectAndChildren(*gameObject);
        // A disable notification may have destroyed it already.
        object = FindLiveObjectByInstanceID(instanceID);
        // The old pointer may dangle after the disabling above, so only the result of the fresh
        // lookup may go on to the queue.
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delaySeconds);
}

// The flag is left unnamed, and the destroy call gets false whichever value the script passed.
void DestroyImmediateFromScript(Object* object, bool)
{
    DestroyObjectWithChecks(object, false);
}

void UnloadAssetFromScript(Object* object)
{
    if (object == nullptr)
        return;
    // Comes before the type tests, so an object that is not persistent gets this message whatever
    // its class.
    if (!object->IsPersistent())
    {
        ErrorStringObject("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    int32_t classID = object->GetClassID();
    bool scriptable = false;
    // A scriptable object is stored as a script behaviour, which is itself a component, so the
    // component test below would refuse it. Its script type is read first to exempt it; script
    // type 2 is exempted in the same way.
    if (PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(object))
    {
        int32_t type = behaviour->GetScriptType();
        scriptable = type == kScriptTypeScriptableObject || type == 2;
    }
    if (!scriptable && (IsDerivedFrom(classID, GameObject::kClassID) || classID == ClassID::kAssetBundle ||
                        IsDerivedFrom(classID, Component::kClassID)))
    {
        ErrorStringObject(
            "UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
            "Components or AssetBundles",
            object->GetInstanceID());
        return;
    }
    // The pointer is dead after this call, which is why the errors above read the instance ID
    // while the object still exists.
    DeleteObjectLocked(object);
}

// Unlike the creation by name, a type without a class gives null with no error logged.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(type);
    if (klass == nullptr)
        return nullptr;
    PravikBehaviour* behaviour = NewScriptableObjectBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptFromClass(klass, nullptr);
    FinishScriptableObject(*behaviour);
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager the script counts as not found, so a call made too early ends in the same
    // error as an unknown name.
    PravikScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    if (script == nullptr)
    {
        ErrorFormat("Instance of %s couldn't be created because there is no script with that name.",
                    className);
        return nullptr;
    }
    // The kind is tested before the class, so a script of the wrong kind reports its base class
    // even if it has no class either.
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        ErrorFormat("Instance of %s couldn't be created. The the script class needs to derive from "
                    "ScriptableObject.",
                    className);
        return nullptr;
    }
    if (script->GetScriptClass() == nullptr)
    {
        ErrorFormat("Instance of %s couldn't be created. All script needs to successfully compile first!",
                    className);
        return nullptr;
    }
    PravikBehaviour* behaviour = NewScriptableObjectBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    // Here the script asset is known, so the behaviour is tied to it by instance ID instead of by
    // class.
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    FinishScriptableObject(*behaviour);
    return behaviour->GetInstance();
}

// A nonzero instance ID marks a managed object that already has its native side; leaving early
// keeps it from getting a second one.
void BindScriptableObject(ScriptingObjectPtr managed)
{
    if (managed == nullptr || ScriptingObjectGetInstanceID(managed) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managed);
    const char* nameSpace = OrEmpty(ScriptingClassGetNamespace(klass));
    const char* name = OrEmpty(ScriptingClassGetName(klass));
    // Only a warning: the object is still bound below. Namespace "Game" and class "Item" print
    // "Game.Item must be ... instead of new Item."; without a namespace the dot is left out too.
    ReportMessageFormat(
        kLogModeWarningWithPosition, 0, __LINE__,
        "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
        "new %s.",
        nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    PravikBehaviour* behaviour = NewScriptableObjectBehaviour();
    if (behaviour == nullptr)
        return;
    // The managed object exists already, so it is passed in where the creating functions pass
    // null.
    behaviour->SetScriptFromClass(klass, managed);
    FinishScriptableObject(*behaviour);
}

ScriptingObjectPtr FindObjectsOfTypeFromScript(ScriptingObjectPtr type, int32_t mode)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    int32_t classID = ScriptingClassToClassID(klass);
    // The sign is tested first, so -1 never reaches the registry; an ID without a class record is
    // refused as well.
    if (classID < 0 || GetObjectRegistry().FindClassRecord(classID) == nullptr)
    {
        ErrorFormat("FindAllObjectsOfType: The type has to be derived from TavroEngine.Object. Type is %s.",
                    OrEmpty(ScriptingClassGetName(klass)));
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(classID, objects, true);

    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    // An upper bound, as each object adds at most one wrapper.
    wrappers.reserve(objects.size());
    for (Object* object : objects)
    {
        // Stands outside the mode test, so it holds for both modes. Flags of 5 contain the bit 4
        // and hide the object; flags of 3 do not.
        if ((object->GetHideFlags() & kHideFlagDontSave) != 0)
            continue;
        if (mode == kFindSceneObjectsOnly)
        {
            if (object->IsPersistent())
                continue;
            // Only game objects and components have an active state to test. Other objects that
            // are not persistent pass without one.
            if (GameObject* gameObject = dynamic_object_cast<GameObject>(object))
            {
                if (!gameObject->IsActive())
                    continue;
            }
            else if (Component* component = dynamic_object_cast<Component>(object))
            {
                PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(component);
                // A scriptable object has no game object to be active with, so the active test is
                // not applied to it.
                bool scriptable =
                    behaviour != nullptr && behaviour->GetScriptType() == kScriptTypeScriptableObject;
                if (!scriptable && !component->IsActive())
                    continue;
            }
        }
        // The search went by engine class ID, which can be wider than the requested managed class,
        // so the wrapper's own class decides. Objects without a wrapper drop out here too.
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            wrappers.push_back(wrapper);
    }
    // Sized after the filtering, so no slot stays null: 5 objects found and 3 kept give length 3.
    // No match gives an array of length 0, not null.
    ScriptingArrayPtr array = ScriptingNewArray(klass, 8, uint32_t(wrappers.size()));
    for (uint64_t i = 0; i < wrappers.size(); ++i)
        ScriptingArraySetPointer(array, uint32_t(i), wrappers[i]);
    return reinterpret_cast<ScriptingObjectPtr>(array);
}
