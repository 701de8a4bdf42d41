/*
 * Creates game objects and forwards their members to the engine, which holds the actual state:
 * layer, tag, active flags and components are read from it on each call and not kept here.
 * Construction has a fixed order, with the managed base first, then the engine object, then any
 * components. The three array lookups share one native call and differ only in the flags they
 * pass, after which the result is cast to a component array. Component forwards many of its own
 * members to these.
 */
#include "managed/engine/core/GameObject.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Transform.h"

namespace TavroEngine
{

namespace
{
using System::String;
using System::Type;

// The managed method is static, so the game object is an ordinary parameter and appears in the
// name. For the instance members below, the receiver is in the signature only:
// set_layer(System.Int32) takes a game object and a number.
Binding<GameObject*(GameObject*, String*)> s_CreateGameObject(
    "TavroEngine.GameObject::Internal_CreateGameObject(TavroEngine.GameObject,System.String)");
Binding<Component*(GameObject*, Type*)> s_GetComponent("TavroEngine.GameObject::GetComponent(System.Type)");
Binding<Component*(GameObject*, Type*, pravik::IntPtr)> s_GameObjectGetComponentFastPath(
    "TavroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
Binding<Component*(GameObject*, Type*, bool)>
    s_GetComponentInChildren("TavroEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
Binding<Component*(GameObject*, Type*)>
    s_GetComponentInParent("TavroEngine.GameObject::GetComponentInParent(System.Type)");
// One native function serves several lookups. The four flags are, in order, typed array,
// recursive, include inactive and reverse, and each crosses as a 32-bit 0 or 1. As all four have
// the same type, a swapped pair would still compile.
Binding<pravik::Object*(GameObject*, Type*, bool, bool, bool, bool, pravik::Object*)> s_GetComponentsInternal(
    "TavroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
    "System.Boolean,System.Object)");
Binding<Component*(GameObject*, Type*)>
    s_AddComponentWithType("TavroEngine.GameObject::Internal_AddComponentWithType(System.Type)");
Binding<Transform*(GameObject*)> s_GameObjectGetTransform("TavroEngine.GameObject::get_transform()");
Binding<int32_t(GameObject*)> s_GetLayer("TavroEngine.GameObject::get_layer()");
Binding<void(GameObject*, int32_t)> s_SetLayer("TavroEngine.GameObject::set_layer(System.Int32)");
Binding<void(GameObject*, bool)> s_GameObjectSetActive("TavroEngine.GameObject::SetActive(System.Boolean)");
Binding<bool(GameObject*)> s_GetActiveSelf("TavroEngine.GameObject::get_activeSelf()");
Binding<bool(GameObject*)> s_GetActiveInHierarchy("TavroEngine.GameObject::get_activeInHierarchy()");
Binding<String*(GameObject*)> s_GetTag("TavroEngine.GameObject::get_tag()");
Binding<void(GameObject*, String*)> s_SetTag("TavroEngine.GameObject::set_tag(System.String)");
Binding<bool(GameObject*, String*)>
    s_GameObjectCompareTag("TavroEngine.GameObject::CompareTag(System.String)");
Binding<void(GameObject*, String*, pravik::Object*, SendMessageOptions)> s_GameObjectSendMessage(
    "TavroEngine.GameObject::SendMessage(System.String,System.Object,TavroEngine.SendMessageOptions)");
Binding<void(GameObject*, String*, pravik::Object*, SendMessageOptions)> s_GameObjectBroadcastMessage(
    "TavroEngine.GameObject::BroadcastMessage(System.String,System.Object,TavroEngine.SendMessageOptions)");
// Static in managed code, so no receiver is passed: the name string is the first native argument.
Binding<GameObject*(String*)> s_GameObjectFind("TavroEngine.GameObject::Find(System.String)");

// The three constructors share the name .ctor and are told apart by their parameters, so the two
// written out need a cast to select the overload and the special-name flags given by hand.
// GetComponentFastPath and Internal_AddComponentWithType carry assembly visibility in the metadata
// because they serve the engine interface itself.
pravik::MethodInfo kGameObjectMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (GameObject::*)(String*)>(&GameObject::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_CTOR(GameObject, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (GameObject::*)(String*, pravik::Array<Type*>*)>(&GameObject::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS("GetComponent",
                     static_cast<Component* (GameObject::*)(Type*)>(&GameObject::GetComponent),
                     kPublicMethod),
    PRAVIK_METHOD(GameObject, GetComponentFastPath, pravik::kMethodAssembly),
    PRAVIK_METHOD_AS(
        "GetComponentInChildren",
        static_cast<Component* (GameObject::*)(Type*, bool)>(&GameObject::GetComponentInChildren),
        kPublicMethod),
    PRAVIK_METHOD(GameObject, GetComponentInParent, kPublicMethod),
    PRAVIK_METHOD_AS(
        "GetComponents",
        static_cast<pravik::Array<Component*>* (GameObject::*)(Type*)>(&GameObject::GetComponents),
        kPublicMethod),
    PRAVIK_METHOD_AS("GetComponentsInChildren",
                     static_cast<pravik::Array<Component*>* (GameObject::*)(Type*, bool)>(
                         &GameObject::GetComponentsInChildren),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetComponentsInParent",
                     static_cast<pravik::Array<Component*>* (GameObject::*)(Type*, bool)>(
                         &GameObject::GetComponentsInParent),
                     kPublicMethod),
    PRAVIK_METHOD(GameObject, GetComponentsInternal, pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("AddComponent",
                     static_cast<Component* (GameObject::*)(Type*)>(&GameObject::AddComponent),
                     kPublicMethod),
    PRAVIK_METHOD(GameObject, Internal_AddComponentWithType, pravik::kMethodAssembly),
    PRAVIK_METHOD(GameObject, get_transform, kAccessorMethod),
    PRAVIK_METHOD(GameObject, get_layer, kAccessorMethod),
    PRAVIK_METHOD(GameObject, set_layer, kAccessorMethod),
    PRAVIK_METHOD(GameObject, SetActive, kPublicMethod),
    PRAVIK_METHOD(GameObject, get_activeSelf, kAccessorMethod),
    PRAVIK_METHOD(GameObject, get_activeInHierarchy, kAccessorMethod),
    PRAVIK_METHOD(GameObject, get_tag, kAccessorMethod),
    PRAVIK_METHOD(GameObject, set_tag, kAccessorMethod),
    PRAVIK_METHOD(GameObject, CompareTag, kPublicMethod),
    PRAVIK_METHOD_AS("SendMessage",
                     static_cast<void (GameObject::*)(String*, pravik::Object*, SendMessageOptions)>(
                         &GameObject::SendMessage),
                     kPublicMethod),
    PRAVIK_METHOD(GameObject, BroadcastMessage, kPublicMethod),
    PRAVIK_METHOD(GameObject, Find, kStaticMethod),
    PRAVIK_METHOD(GameObject, get_gameObject, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameObject, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "GameObject",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                 .methods = kGameObjectMethods});

// The base constructor runs before the engine is given this object. The call's return value is not
// needed, since the object being built is passed in.
void GameObject::Ctor(String* name)
{
    Object::Ctor();
    Internal_CreateGameObject(this, name);
}

void GameObject::Ctor(String* name, pravik::Array<Type*>* components)
{
    // The engine object must exist before components can be added to it. The array is checked
    // afterwards, so a null array raises NullReferenceException once the game object has already
    // been created; an empty array adds nothing.
    Ctor(name);
    pravik::NotNull(components);
    // Components are added in array order, and a type listed twice is requested twice. An
    // exception from one addition ends the loop, leaving the earlier components in place.
    for (Type* type : *components)
        Internal_AddComponentWithType(type);
}

GameObject* GameObject::Internal_CreateGameObject(GameObject* self, String* name)
{
    return s_CreateGameObject(self, name);
}

Component* GameObject::GetComponent(Type* type)
{
    return s_GetComponent(this, type);
}

// `slotEnd` is the address just past the word that receives the result, not the address of that
// word. The caller's record must stay alive until this returns.
Component* GameObject::GetComponentFastPath(Type* type, pravik::IntPtr slotEnd)
{
    return s_GameObjectGetComponentFastPath(this, type, slotEnd);
}

// The flag goes to the engine as given; the search itself runs on the native side, in one
// crossing.
Component* GameObject::GetComponentInChildren(Type* type, bool includeInactive)
{
    return s_GetComponentInChildren(this, type, includeInactive);
}

Component* GameObject::GetComponentInParent(Type* type)
{
    return s_GetComponentInParent(this, type);
}

// The shared native call returns a plain object, so its type is checked here. Null passes through
// as null, and an object of another type raises InvalidCastException.
pravik::Array<Component*>* GameObject::AsComponentArray(pravik::Object* result)
{
    return pravik::Cast<pravik::Array<Component*>>(result);
}

pravik::Array<Component*>* GameObject::GetComponents(Type* type)
{
    // Not recursive, so only this object is searched. Inactive is passed as true, so components
    // are found even when the game object is inactive, and the null list asks for the result as an
    // array.
    return AsComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

pravik::Array<Component*>* GameObject::GetComponentsInChildren(Type* type, bool includeInactive)
{
    // Recursive with reverse false searches downwards; the caller's flag decides whether inactive
    // objects count.
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

pravik::Array<Component*>* GameObject::GetComponentsInParent(Type* type, bool includeInactive)
{
    // Differs from the children form only in the reverse flag, which turns the search towards the
    // parents. With includeInactive false the four flags are false, true, false, true.
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

// The single crossing for the array lookups above. Flags and list go through unchanged and the
// result comes back untyped, so each caller must cast it.
pravik::Object* GameObject::GetComponentsInternal(Type* type, bool typedArray, bool recursive,
                                                  bool includeInactive, bool reverse,
                                                  pravik::Object* resultList)
{
    return s_GetComponentsInternal(this, type, typedArray, recursive, includeInactive, reverse, resultList);
}

// Shared by the constructor that takes component types; the type goes to the engine without a
// check here.
Component* GameObject::Internal_AddComponentWithType(Type* componentType)
{
    return s_AddComponentWithType(this, componentType);
}

// Each read crosses to the engine, so a caller that needs the transform repeatedly in a loop can
// save calls by holding the result.
Transform* GameObject::get_transform()
{
    return s_GameObjectGetTransform(this);
}

int32_t GameObject::get_layer()
{
    return s_GetLayer(this);
}

// The number is passed on as it is, with no range check on this side.
void GameObject::set_layer(int32_t value)
{
    s_SetLayer(this, value);
}

void GameObject::SetActive(bool value)
{
    s_GameObjectSetActive(this, value);
}

// This and the next getter ask the engine two separate questions: the object's own flag, and
// whether it is active within its hierarchy.
bool GameObject::get_activeSelf()
{
    return s_GetActiveSelf(this);
}

bool GameObject::get_activeInHierarchy()
{
    return s_GetActiveInHierarchy(this);
}

// Component's tag getter and setter end here, after it has read its game object.
String* GameObject::get_tag()
{
    return s_GetTag(this);
}

void GameObject::set_tag(String* value)
{
    s_SetTag(this, value);
}

bool GameObject::CompareTag(String* tag)
{
    return s_GameObjectCompareTag(this, tag);
}

// The receiver is the game object, whereas Component's method of the same name uses a separate
// binding with the component as receiver.
void GameObject::SendMessage(String* methodName, pravik::Object* value, SendMessageOptions options)
{
    s_GameObjectSendMessage(this, methodName, value, options);
}

void GameObject::BroadcastMessage(String* methodName, pravik::Object* parameter, SendMessageOptions options)
{
    s_GameObjectBroadcastMessage(this, methodName, parameter, options);
}

// The result is handed back as the engine gives it, with no null check here, so callers must test
// it before use.
GameObject* GameObject::Find(String* name)
{
    return s_GameObjectFind(name);
}

} // namespace TavroEngine
