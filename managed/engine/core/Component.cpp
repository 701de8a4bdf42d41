/*
 * Carries the managed members of components and behaviours over to the engine by two routes. Some
 * calls cross at once through a binding, with the component itself as receiver. The others read
 * the game object first and call the matching member there, so the binding used is the game
 * object's. The game object is the one answer kept on the component, which spares the second route
 * a crossing while both engine objects live. The metadata tables describe the same members to the
 * runtime.
 */
#include "managed/engine/core/Component.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace TavroEngine
{

namespace
{
using System::String;
using System::Type;

// The receiver is the first argument of the signature but does not appear in the name, which lists
// the managed parameters alone. Constructing a binding stores the name and links the slot without
// looking anything up, so a misspelt name shows at the first call and not at start-up.
Binding<Transform*(Component*)> s_GetTransform("TavroEngine.Component::get_transform()");
Binding<GameObject*(Component*)> s_GetGameObject("TavroEngine.Component::get_gameObject()");
Binding<Component*(Component*, Type*, pravik::IntPtr)>
    s_GetComponentFastPath("TavroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
Binding<Component*(Component*, String*)>
    s_GetComponentByName("TavroEngine.Component::GetComponent(System.String)");
Binding<void(Component*, Type*, pravik::Object*)>
    s_GetComponentsForList("TavroEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
Binding<bool(Component*, String*)> s_CompareTag("TavroEngine.Component::CompareTag(System.String)");
// The options cross as a 32-bit integer: DontRequireReceiver arrives as 1.
Binding<void(Component*, String*, pravik::Object*, SendMessageOptions)> s_SendMessage(
    "TavroEngine.Component::SendMessage(System.String,System.Object,TavroEngine.SendMessageOptions)");
Binding<void(Component*, String*, pravik::Object*, SendMessageOptions)> s_SendMessageUpwards(
    "TavroEngine.Component::SendMessageUpwards(System.String,System.Object,TavroEngine.SendMessageOptions)");
Binding<void(Component*, String*, pravik::Object*, SendMessageOptions)> s_BroadcastMessage(
    "TavroEngine.Component::BroadcastMessage(System.String,System.Object,TavroEngine.SendMessageOptions)");

// The native getters return a 32-bit integer and any nonzero value reads as true; the setter sends
// 1 for true and 0 for false.
Binding<bool(Behaviour*)> s_GetEnabled("TavroEngine.Behaviour::get_enabled()");
Binding<void(Behaviour*, bool)> s_SetEnabled("TavroEngine.Behaviour::set_enabled(System.Boolean)");
Binding<bool(Behaviour*)> s_GetIsActiveAndEnabled("TavroEngine.Behaviour::get_isActiveAndEnabled()");

// These rows repeat the enumerators of the C++ enum by hand, so a change to one must be made in
// the other.
const pravik::EnumValue kSendMessageOptionsNames[] = {
    {"RequireReceiver", 0},
    {"DontRequireReceiver", 1},
};

// An overloaded name needs the static_cast to pick one member function, because its bare address
// is ambiguous. The message rows name the three-argument forms, which the shorter overloads in the
// header call with null or RequireReceiver filled in.
pravik::MethodInfo kComponentMethods[] = {
    PRAVIK_CTOR(Component, kPublicMethod),
    PRAVIK_METHOD(Component, get_transform, kAccessorMethod),
    PRAVIK_METHOD(Component, get_gameObject, kAccessorMethod),
    PRAVIK_METHOD_AS("GetComponent", static_cast<Component* (Component::*)(Type*)>(&Component::GetComponent),
                     kPublicMethod),
    PRAVIK_METHOD_AS("GetComponent",
                     static_cast<Component* (Component::*)(String*)>(&Component::GetComponent),
                     kPublicMethod),
    PRAVIK_METHOD(Component, GetComponentFastPath, pravik::kMethodAssembly),
    PRAVIK_METHOD(Component, get_tag, kAccessorMethod),
    PRAVIK_METHOD(Component, set_tag, kAccessorMethod),
    PRAVIK_METHOD(Component, CompareTag, kPublicMethod),
    PRAVIK_METHOD_AS("SendMessage",
                     static_cast<void (Component::*)(String*, pravik::Object*, SendMessageOptions)>(
                         &Component::SendMessage),
                     kPublicMethod),
    PRAVIK_METHOD_AS("SendMessageUpwards",
                     static_cast<void (Component::*)(String*, pravik::Object*, SendMessageOptions)>(
                         &Component::SendMessageUpwards),
                     kPublicMethod),
    PRAVIK_METHOD_AS("BroadcastMessage",
                     static_cast<void (Component::*)(String*, pravik::Object*, SendMessageOptions)>(
                         &Component::BroadcastMessage),
                     kPublicMethod),
};
pravik::MethodInfo kBehaviourMethods[] = {
    PRAVIK_CTOR(Behaviour, kPublicMethod),
    PRAVIK_METHOD(Behaviour, get_enabled, kAccessorMethod),
    PRAVIK_METHOD(Behaviour, set_enabled, kAccessorMethod),
    PRAVIK_METHOD(Behaviour, get_isActiveAndEnabled, kAccessorMethod),
};
} // namespace

// The base type agrees with the enum's int32_t and with the 32 bits a binding sends.
PRAVIK_DEFINE_ENUM(SendMessageOptions, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "SendMessageOptions",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kSendMessageOptionsNames});
PRAVIK_DEFINE_CLASS(Component, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Component",
                                .methods = kComponentMethods});
PRAVIK_DEFINE_CLASS(Behaviour, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Behaviour",
                                .methods = kBehaviourMethods});

// Nothing is kept here, unlike the game object below: each read asks the engine.
Transform* Component::get_transform()
{
    return s_GetTransform(this);
}

GameObject* Component::get_gameObject()
{
    GameObject* kept = m_KeptGameObject;
    // Both native pointers must be non-null and the stored ID must equal the current one. If the
    // answer was stored under ID 12 and the component now has ID 30, the test fails and the engine
    // is asked again. The null test on `kept` comes first because the last condition reads through
    // it.
    if (kept != nullptr && m_CachedPtr.m_value != nullptr && m_KeptGameObjectOf == m_InstanceID &&
        kept->m_CachedPtr.m_value != nullptr)
        return kept;
    GameObject* gameObject = s_GetGameObject(this);
    // The answer and the ID it belongs to are stored together. A null answer is stored too, but it
    // fails the first test above, so the next read asks the engine again.
    m_KeptGameObject = gameObject;
    m_KeptGameObjectOf = m_InstanceID;
    return gameObject;
}

// Raises on a null game object here, so the forwarding members below can call through the result
// without a test of their own.
GameObject* Component::GameObjectOrThrow()
{
    return pravik::NotNull(get_gameObject());
}

Component* Component::GetComponent(Type* type)
{
    return GameObjectOrThrow()->GetComponent(type);
}

Component* Component::GetComponentFastPath(Type* type, pravik::IntPtr slotEnd)
{
    return s_GetComponentFastPath(this, type, slotEnd);
}

// Unlike the lookup by type, this one crosses with the component as receiver and does not read the
// game object.
Component* Component::GetComponent(String* type)
{
    return s_GetComponentByName(this, type);
}

Component* Component::GetComponentInChildren(Type* type, bool includeInactive)
{
    return GameObjectOrThrow()->GetComponentInChildren(type, includeInactive);
}

pravik::Array<Component*>* Component::GetComponentsInChildren(Type* type, bool includeInactive)
{
    return GameObjectOrThrow()->GetComponentsInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(Type* type)
{
    return GameObjectOrThrow()->GetComponentInParent(type);
}

pravik::Array<Component*>* Component::GetComponentsInParent(Type* type, bool includeInactive)
{
    return GameObjectOrThrow()->GetComponentsInParent(type, includeInactive);
}

pravik::Array<Component*>* Component::GetComponents(Type* type)
{
    return GameObjectOrThrow()->GetComponents(type);
}

// The list crosses as a plain object and is refilled in place, so there is no result to cast or
// return.
void Component::GetComponents(Type* type, System::Collections::Generic::List<Component*>* results)
{
    GetComponentsForListInternal(type, results);
}

void Component::GetComponentsForListInternal(Type* type, pravik::Object* results)
{
    s_GetComponentsForList(this, type, results);
}

String* Component::get_tag()
{
    return GameObjectOrThrow()->get_tag();
}

void Component::set_tag(String* value)
{
    GameObjectOrThrow()->set_tag(value);
}

// Reading and writing the tag go through the game object, but the comparison crosses directly,
// without creating a managed string for the current tag on this side.
bool Component::CompareTag(String* tag)
{
    return s_CompareTag(this, tag);
}

// This and the two variants below differ only in the binding they call; `value` may be null, as
// the shorter overloads pass it.
void Component::SendMessage(String* methodName, pravik::Object* value, SendMessageOptions options)
{
    s_SendMessage(this, methodName, value, options);
}

void Component::SendMessageUpwards(String* methodName, pravik::Object* value, SendMessageOptions options)
{
    s_SendMessageUpwards(this, methodName, value, options);
}

void Component::BroadcastMessage(String* methodName, pravik::Object* value, SendMessageOptions options)
{
    s_BroadcastMessage(this, methodName, value, options);
}

bool Behaviour::get_enabled()
{
    return s_GetEnabled(this);
}

void Behaviour::set_enabled(bool value)
{
    s_SetEnabled(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return s_GetIsActiveAndEnabled(this);
}

} // namespace TavroEngine
