// Natives of the managed TavroEngine.Object, TavroEngine.Component and
// TavroEngine.GameObject.
#include <cstring>
#include <optional>

#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ComponentSearch.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingMessages.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The wrapper of the game object's first component (its transform): the
// cached one when set, else the general operation.
ScriptingObjectPtr TransformWrapperOf(const GameObject& gameObject)
{
    // The count is checked first, so slot 0 is not asked for on a game object without components.
    // That case and an empty first slot both return null to the caller.
    Component* first = gameObject.GetComponentCount() > 0 ? gameObject.GetComponentAt(0) : nullptr;
    if (first == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = first->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(first);
}

// Turns a script's tag name into its number, for CompareTag and set_tag. A null name and an
// undefined one raise different exceptions, so neither caller has to check the result itself.
int32_t TagFromScriptName(ScriptingStringPtr name)
{
    // The text is kept in a local because both the lookup and the "%s" of the error message read
    // its characters.
    EngineString text = name != nullptr ? ScriptingStringToUTF8(&name) : EngineString();
    int32_t tag = -1;
    // A null name is passed on as a null pointer, not as the empty text made above, so that the
    // lookup can tell kNameIsNull from kNotDefined.
    switch (TagNameToTag(name != nullptr ? text.c_str() : nullptr, tag))
    {
    case TagLookup::kNameIsNull:
        ScriptingRaiseNullException("Tag: tag name is null.");
        break;
    case TagLookup::kNotDefined:
        ScriptingRaiseEngineException("Tag: %s is not defined.", text.c_str());
        break;
    case TagLookup::kFound:
        break;
    }
    return tag;
}

// The single funnel for the typed searches, apart from the fast path. Several neighbouring
// arguments are plain bools, so check their order at each call: recursive, single,
// includeInactive, then upwards as 0 or 1, then typedArray.
ScriptingObjectPtr Search(GameObject& gameObject, ScriptingObjectPtr type, ScriptingObjectPtr list,
                          bool recursive, bool single, bool includeInactive, int32_t upwards, bool typedArray)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.resultList = list;
    request.recursive = recursive;
    request.single = single;
    request.includeInactive = includeInactive;
    request.upwards = upwards;
    request.arrayOfSearchType = typedArray;
    return FindComponentsByType(request);
}

// The fast lookup: the result also goes to the 8 bytes before the address
// the caller passes (none is written for a null address).
ScriptingObjectPtr FastPath(GameObject* gameObject, ScriptingObjectPtr type, void* pastResultSlot)
{
    // The slot is written with memcpy because the address comes untyped; the copy assumes neither
    // its alignment nor the type stored there.
    auto store = [pastResultSlot](ScriptingObjectPtr result)
    {
        if (pastResultSlot != nullptr)
            std::memcpy(static_cast<char*>(pastResultSlot) - sizeof(result), &result, sizeof(result));
    };
    if (gameObject == nullptr)
    {
        // The slot is cleared before the raise, so a caller that catches the exception finds null
        // there and not an old value.
        store(nullptr);
        ScriptingRaiseNullExceptionObject(nullptr);
    }
    // A search that finds nothing still goes through the store, so the slot and the return value
    // agree.
    ScriptingObjectPtr result = FindComponentByTypeFast(*gameObject, type);
    store(result);
    return result;
}

// ---- Natives of a game object that Component and GameObject share: the
// receiver is the game object itself or the one the component is on.

using GameObjectOfReceiver = GameObject& (*)(ScriptingObjectPtr self);

// GameObjectOf is a compile-time argument, so each instantiation is an ordinary function whose
// address can stand in a binding table. The receiver is resolved before the name is looked up, so
// a bad receiver is reported ahead of a bad tag. An undefined tag name raises; it does not compare
// as false.
template <GameObjectOfReceiver GameObjectOf>
int32_t CompareTag(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GameObject& gameObject = GameObjectOf(self);
    return TagFromScriptName(name) == int32_t(gameObject.GetTag()) ? 1 : 0;
}

// The ScriptMessageName is a local that lives until the send returns, so the callee may use it
// throughout the call but should not keep a reference to it. Value and options are passed through
// unchanged.
template <GameObjectOfReceiver GameObjectOf>
void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t options)
{
    GameObject& gameObject = GameObjectOf(self);
    ScriptMessageName message(name);
    SendMessageToGameObject(gameObject, message, value, options);
}

// Same steps as SendMessage, with the broadcast operation at the end.
template <GameObjectOfReceiver GameObjectOf>
void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                      int32_t options)
{
    GameObject& gameObject = GameObjectOf(self);
    ScriptMessageName message(name);
    BroadcastMessageToGameObject(gameObject, message, value, options);
}

// ---- Object

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    return ScriptingWrapperForObject(DuplicateObject(&GetBindingReceiver<Object>(data)));
}

// Position and rotation arrive by address and are dereferenced without a check, so the managed
// side must pass valid addresses for both. Unlike Internal_CloneSingle, this places the copy as
// part of making it.
ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data,
                                                                   const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    Object& source = GetBindingReceiver<Object>(data);
    return ScriptingWrapperForObject(InstantiateObject(&source, *position, *rotation));
}

// Destroy and DestroyObject: a null or destroyed object passes an instance
// ID that names nothing.
void Object_Destroy(ScriptingObjectPtr object, float delaySeconds)
{
    DestroyFromScript(ScriptingObjectGetInstanceID(object), delaySeconds);
}

// Hands over the native pointer itself, which can be null, where Destroy hands over an instance
// ID. Managed bools cross as 32-bit integers, and any nonzero value counts as true.
void Object_DestroyImmediate(ScriptingObjectPtr object, int32_t allowDestroyingAssets)
{
    DestroyImmediateFromScript(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)),
                               allowDestroyingAssets != 0);
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    auto* object = static_cast<Object*>(ScriptingObjectGetCachedPtr(target));
    // A target without a native object is ignored silently; no exception is raised and the scene
    // manager is not asked for.
    if (object == nullptr)
        return;
    GetRuntimeSceneManager().DontDestroyOnLoad(object);
}

// Serves two managed names, FindObjectsOfType and FindSceneObjectsOfType. The cast only changes
// the pointer's static type to the array the managed signature expects; nothing is converted.
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return reinterpret_cast<ScriptingArrayPtr>(FindObjectsOfTypeFromScript(type, kFindSceneObjectsOnly));
}

// Differs from Object_FindObjectsOfType only in the flag, which widens the search from scene
// objects to assets as well.
ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    return reinterpret_cast<ScriptingArrayPtr>(
        FindObjectsOfTypeFromScript(type, kFindObjectsIncludingAssets));
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingNewString(GetBindingReceiver<Object>(self).GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object& object = GetBindingReceiver<Object>(self);
    // The temporary string lives to the end of this statement, so its characters are valid during
    // SetName but not after it.
    object.SetName(ScriptingStringToUTF8(&name).c_str());
}

int32_t Object_get_hideFlags(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Object>(self).GetHideFlags();
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    GetBindingReceiver<Object>(self).SetHideFlags(flags);
}

// Reads the cached pointer and not GetBindingReceiver, so an object whose native part is gone
// reaches ObjectToString as null and the text for it is chosen there.
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    auto* object = static_cast<Object*>(ScriptingObjectGetCachedPtr(self));
    return ScriptingNewString(ObjectToString(object).c_str());
}

// Answers 1 for an object that is in memory and also for one that the persistence layer reports as
// available, so a 1 does not mean the object is loaded. ID 0 names no object and is answered
// without taking the lock.
int32_t Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return 0;
    {
        // The lock covers just the map lookup. The pointer found is compared with null and never
        // dereferenced, so it need not stay valid once the lock is gone, and the persistence query
        // below runs with the lock released.
        ObjectMapLock lock;
        if (FindLiveObjectByInstanceID(instanceID) != nullptr)
            return 1;
    }
    return GetObjectPersistence().IsObjectAvailable(instanceID) ? 1 : 0;
}

// The names must match the managed declarations exactly. The two rows written out by hand are
// aliases: DestroyObject shares Object_Destroy, and FindSceneObjectsOfType shares
// Object_FindObjectsOfType.
const ScriptingBindingEntry kObjectBindings[] = {
    TAVRO_BINDING(Object, Internal_CloneSingle),
    TAVRO_BINDING(Object, INTERNAL_CALL_Internal_InstantiateSingle),
    TAVRO_BINDING(Object, Destroy),
    {"TavroEngine.Object::DestroyObject", reinterpret_cast<const void*>(&Object_Destroy)},
    TAVRO_BINDING(Object, DestroyImmediate),
    TAVRO_BINDING(Object, FindObjectsOfType),
    {"TavroEngine.Object::FindSceneObjectsOfType", reinterpret_cast<const void*>(&Object_FindObjectsOfType)},
    TAVRO_BINDING(Object, FindObjectsOfTypeIncludingAssets),
    TAVRO_BINDING(Object, get_name),
    TAVRO_BINDING(Object, set_name),
    TAVRO_BINDING(Object, DontDestroyOnLoad),
    TAVRO_BINDING(Object, get_hideFlags),
    TAVRO_BINDING(Object, set_hideFlags),
    TAVRO_BINDING(Object, ToString),
    TAVRO_BINDING(Object, DoesObjectWithInstanceIDExist),
};

// ---- Component

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    // An unattached component raises an engine exception with a message here, whereas the natives
    // that go through OwnerOf raise a null exception for the same state.
    GameObject* owner = GetBindingReceiver<Component>(self).GetGameObjectPtr();
    if (owner == nullptr)
        ScriptingRaiseEngineException("The component is not attached to any game object!");
    return TransformWrapperOf(*owner);
}

// Has no check of its own for an unattached component: the null owner goes straight to the wrapper
// operation, and its answer is returned.
ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(GetBindingReceiver<Component>(self).GetGameObjectPtr());
}

// A missing native component and a component without a game object both become a null game object,
// so FastPath clears the slot and raises for either.
ScriptingObjectPtr Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                  void* pastResultSlot)
{
    auto* component = static_cast<Component*>(ScriptingObjectGetCachedPtr(self));
    return FastPath(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, pastResultSlot);
}

// Resolves a component to the game object it sits on. Its signature is that of
// GameObjectOfReceiver, which lets the shared templates take it as their argument; changing it
// breaks the Component rows that use them.
GameObject& OwnerOf(ScriptingObjectPtr self)
{
    GameObject* owner = GetBindingReceiver<Component>(self).GetGameObjectPtr();
    // The raise must not return, since the null owner would be dereferenced right after it.
    if (owner == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    return *owner;
}

// Looks a component up by class name, not by type object. The owner is resolved first, so an
// unattached component raises before the name is converted.
ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GameObject& owner = OwnerOf(self);
    return GetComponentByName(owner, ScriptingStringToUTF8(&name).c_str());
}

// Collects into the caller's list, so the return value of the search is dropped. It looks at this
// game object alone, takes every match and includes inactive ones.
void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                            ScriptingObjectPtr list)
{
    Search(OwnerOf(self), type, list, false, false, true, 0, false);
}

// Written for Component alone and not as a shared template, since the GameObject table has no
// upward send.
void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                  int32_t options)
{
    GameObject& owner = OwnerOf(self);
    ScriptMessageName message(name);
    SendMessageUpwardsFromGameObject(owner, message, value, options);
}

// CompareTag, SendMessage and BroadcastMessage are the shared templates instantiated with OwnerOf,
// so they act on the game object that holds the component.
const ScriptingBindingEntry kComponentBindings[] = {
    TAVRO_BINDING(Component, get_transform),
    TAVRO_BINDING(Component, get_gameObject),
    TAVRO_BINDING(Component, GetComponentFastPath),
    TAVRO_BINDING(Component, GetComponent),
    TAVRO_BINDING(Component, GetComponentsForListInternal),
    {"TavroEngine.Component::CompareTag", reinterpret_cast<const void*>(&CompareTag<&OwnerOf>)},
    TAVRO_BINDING(Component, SendMessageUpwards),
    {"TavroEngine.Component::SendMessage", reinterpret_cast<const void*>(&SendMessage<&OwnerOf>)},
    {"TavroEngine.Component::BroadcastMessage", reinterpret_cast<const void*>(&BroadcastMessage<&OwnerOf>)},
};

// ---- GameObject

GameObject& SelfGameObject(ScriptingObjectPtr self)
{
    // The counterpart of OwnerOf for natives whose receiver already is the game object; it is the
    // template argument for the GameObject rows.
    return GetBindingReceiver<GameObject>(self);
}

// One match on this game object only. Inactive objects count, so a component can be fetched from a
// game object that is switched off.
ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return Search(SelfGameObject(self), type, nullptr, false, true, true, 0, true);
}

ScriptingObjectPtr GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   void* pastResultSlot)
{
    return FastPath(static_cast<GameObject*>(ScriptingObjectGetCachedPtr(self)), type, pastResultSlot);
}

// Recursive with upwards 0, so the search goes down the hierarchy; the caller decides whether
// inactive objects count.
ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                     int32_t includeInactive)
{
    return Search(SelfGameObject(self), type, nullptr, true, true, includeInactive != 0, 0, true);
}

// The same recursive search with upwards 1, which turns it towards the parents. Inactive objects
// are left out, and the caller has no say in that.
ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return Search(SelfGameObject(self), type, nullptr, true, true, false, 1, true);
}

// The general form behind the managed multi-result calls. Upwards is reduced to 0 or 1, so a
// caller's 5 reaches the search as 1. The list is passed on as it came, null included.
ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                    int32_t typedArray, int32_t recursive,
                                                    int32_t includeInactive, int32_t upwards,
                                                    ScriptingObjectPtr list)
{
    return Search(SelfGameObject(self), type, list, recursive != 0, false, includeInactive != 0,
                  upwards != 0 ? 1 : 0, typedArray != 0);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return TransformWrapperOf(SelfGameObject(self));
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return int32_t(SelfGameObject(self).GetLayer());
}

// The cast keeps the bits and checks no range, so -1 reaches SetLayer as 4294967295.
void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    SelfGameObject(self).SetLayer(uint32_t(layer));
}

void GameObject_SetActive(ScriptingObjectPtr self, int32_t active)
{
    SelfGameObject(self).SetActive(active != 0);
}

// Reads the object's own flag, the one SetActive is given; activeInHierarchy asks IsActive
// instead.
int32_t GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsSelfActive() ? 1 : 0;
}

int32_t GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsActive() ? 1 : 0;
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = SelfGameObject(self);
    TagManager* tags = GetTagManager();
    // A missing tag manager and a tag without a name both leave the text empty, so one check below
    // covers the two cases.
    EngineString name = tags != nullptr ? tags->TagToName(gameObject.GetTag()) : EngineString();
    if (name.empty())
        ScriptingRaiseEngineException("GameObject has undefined tag!");
    return ScriptingNewString(name.c_str());
}

// The name is resolved before SetTag is called, so a null or undefined name raises and the game
// object keeps its old tag. A found tag is narrowed to the 16 bits SetTag takes.
void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GameObject& gameObject = SelfGameObject(self);
    gameObject.SetTag(uint16_t(TagFromScriptName(name)));
}

// The managed type object is first turned into its scripting class, which is what the component is
// created from; the new component's wrapper is the result.
ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GameObject& gameObject = SelfGameObject(self);
    return ScriptingWrapperForObject(AddComponentForScript(&gameObject, ScriptingClassFromTypeObject(type)));
}

// Self is a managed object that has no native one yet, so it is not resolved through
// SelfGameObject. The new game object is tied to it, and no second wrapper is made.
ScriptingObjectPtr GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    EngineString text = ScriptingStringToUTF8(&name);
    // A null name stays a null pointer here, so creation can tell it apart from an empty name.
    GameObject* gameObject = CreateGameObjectForScript(name != nullptr ? text.c_str() : nullptr);
    return gameObject != nullptr ? ScriptingTieWrapper(self, gameObject) : nullptr;
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    // An empty path returns null without a search. The search gives a transform, so the wrapper
    // returned is that of its game object.
    EngineString path = ScriptingStringToUTF8(&name);
    Transform* found = path.empty() ? nullptr : FindGameObjectWithPath(path.c_str());
    return found != nullptr ? ScriptingWrapperForObject(found->GetGameObjectPtr()) : nullptr;
}

// The tag and message rows use the templates with SelfGameObject. They are separate functions from
// the Component rows, though their bodies are shared.
const ScriptingBindingEntry kGameObjectBindings[] = {
    TAVRO_BINDING(GameObject, GetComponent),
    TAVRO_BINDING(GameObject, GetComponentFastPath),
    TAVRO_BINDING(GameObject, GetComponentInChildren),
    TAVRO_BINDING(GameObject, GetComponentInParent),
    TAVRO_BINDING(GameObject, GetComponentsInternal),
    TAVRO_BINDING(GameObject, get_transform),
    TAVRO_BINDING(GameObject, get_layer),
    TAVRO_BINDING(GameObject, set_layer),
    TAVRO_BINDING(GameObject, SetActive),
    TAVRO_BINDING(GameObject, get_activeSelf),
    TAVRO_BINDING(GameObject, get_activeInHierarchy),
    TAVRO_BINDING(GameObject, get_tag),
    TAVRO_BINDING(GameObject, set_tag),
    {"TavroEngine.GameObject::CompareTag", reinterpret_cast<const void*>(&CompareTag<&SelfGameObject>)},
    {"TavroEngine.GameObject::SendMessage", reinterpret_cast<const void*>(&SendMessage<&SelfGameObject>)},
    {"TavroEngine.GameObject::BroadcastMessage",
     reinterpret_cast<const void*>(&BroadcastMessage<&SelfGameObject>)},
    TAVRO_BINDING(GameObject, Internal_AddComponentWithType),
    TAVRO_BINDING(GameObject, Internal_CreateGameObject),
    TAVRO_BINDING(GameObject, Find),
};
} // namespace

// The length is computed from the array, so a new row needs no other change here. The table is
// static data, and the pointer handed out stays valid.
ScriptingBindingTable GetObjectBindings()
{
    return {kObjectBindings, int(sizeof(kObjectBindings) / sizeof(kObjectBindings[0]))};
}

ScriptingBindingTable GetComponentBindings()
{
    return {kComponentBindings, int(sizeof(kComponentBindings) / sizeof(kComponentBindings[0]))};
}

ScriptingBindingTable GetGameObjectBindings()
{
    return {kGameObjectBindings, int(sizeof(kGameObjectBindings) / sizeof(kGameObjectBindings[0]))};
}
