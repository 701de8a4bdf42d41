#pragma once
// TavroEngine.Component, anything attached to a game object, and
// TavroEngine.Behaviour, a component that can be enabled. Components are
// never made with managed `new`: AddComponent or the engine creates them.
// Most members forward to the game object, which they read first (a null one
// raises NullReferenceException).
#include "managed/engine/core/Object.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

class GameObject;
class Transform;

// Only the numbers cross; the engine accepts the value and does not use it.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
PRAVIK_ENUM(SendMessageOptions);

// The record a generic component lookup hands the engine: the engine writes
// the found component (or null) into `slot`, the word just before the
// address it is given (that of `after`). It lives on the caller's stack, so
// the lookup allocates nothing and casts nothing.
struct ComponentLookupRecord
{
    pravik::Object* slot;
    void* after;
};

class Component : public Object
{
    PRAVIK_OBJECT(Component, Object)
public:
    void Ctor() { Object::Ctor(); }

    Transform* get_transform();
    GameObject* get_gameObject();

    Component* GetComponent(System::Type* type);
    template <typename T> T* GetComponent()
    {
        ComponentLookupRecord record{nullptr, nullptr};
        GetComponentFastPath(pravik::Typeof<T>(), pravik::IntPtr{&record.after});
        return pravik::FromObject<T>(record.slot);
    }
    Component* GetComponent(System::String* type);

    // The typed forms below hand the engine T's type object and type its
    // answer: a single result that is not a T raises InvalidCastException
    // naming both types (null stays null); arrays come typed from the engine;
    // a list is refilled with exactly what was found. The forms that search
    // from the game object read it first (a null one raises
    // NullReferenceException; GameObject.h defines those forms).
    template <typename T> T* GetComponentInChildren(bool includeInactive)
    {
        return pravik::Cast<T>(GetComponentInChildren(pravik::Typeof<T>(), includeInactive));
    }
    template <typename T> T* GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template <typename T> T* GetComponentInParent()
    {
        return pravik::Cast<T>(GetComponentInParent(pravik::Typeof<T>()));
    }
    template <typename T> pravik::Array<T*>* GetComponents();
    template <typename T> void GetComponents(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsForListInternal(pravik::Typeof<T>(), results);
    }
    template <typename T> pravik::Array<T*>* GetComponentsInChildren(bool includeInactive);
    template <typename T> pravik::Array<T*>* GetComponentsInChildren()
    {
        return GetComponentsInChildren<T>(false);
    }
    template <typename T>
    void GetComponentsInChildren(bool includeInactive, System::Collections::Generic::List<T*>* results);
    template <typename T> void GetComponentsInChildren(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template <typename T> pravik::Array<T*>* GetComponentsInParent(bool includeInactive);
    template <typename T> pravik::Array<T*>* GetComponentsInParent()
    {
        return GetComponentsInParent<T>(false);
    }
    template <typename T>
    void GetComponentsInParent(bool includeInactive, System::Collections::Generic::List<T*>* results);
    // There is no in-parent form with a list alone: a list must not pass for
    // the include-inactive flag.
    template <typename T> void GetComponentsInParent(System::Collections::Generic::List<T*>*) = delete;

    Component* GetComponentInChildren(System::Type* type, bool includeInactive);
    Component* GetComponentInChildren(System::Type* type) { return GetComponentInChildren(type, false); }
    pravik::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive);
    pravik::Array<Component*>* GetComponentsInChildren(System::Type* type)
    {
        return GetComponentsInChildren(type, false);
    }
    Component* GetComponentInParent(System::Type* type);
    pravik::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive);
    pravik::Array<Component*>* GetComponentsInParent(System::Type* type)
    {
        return GetComponentsInParent(type, false);
    }
    pravik::Array<Component*>* GetComponents(System::Type* type);
    // The engine fills `results` in place (count, storage, version).
    void GetComponents(System::Type* type, System::Collections::Generic::List<Component*>* results);

    System::String* get_tag();
    void set_tag(System::String* value);
    bool CompareTag(System::String* tag);

    void SendMessage(System::String* methodName, pravik::Object* value, SendMessageOptions options);
    void SendMessage(System::String* methodName, pravik::Object* value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName)
    {
        SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void SendMessage(System::String* methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }
    void SendMessageUpwards(System::String* methodName, pravik::Object* value, SendMessageOptions options);
    void SendMessageUpwards(System::String* methodName, pravik::Object* value)
    {
        SendMessageUpwards(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void SendMessageUpwards(System::String* methodName)
    {
        SendMessageUpwards(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void SendMessageUpwards(System::String* methodName, SendMessageOptions options)
    {
        SendMessageUpwards(methodName, nullptr, options);
    }
    void BroadcastMessage(System::String* methodName, pravik::Object* value, SendMessageOptions options);
    void BroadcastMessage(System::String* methodName, pravik::Object* value)
    {
        BroadcastMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void BroadcastMessage(System::String* methodName)
    {
        BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void BroadcastMessage(System::String* methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }

    // The engine writes the result into the word before `slotEnd` and returns it.
    Component* GetComponentFastPath(System::Type* type, pravik::IntPtr slotEnd);

private:
    GameObject* GameObjectOrThrow();
    void GetComponentsForListInternal(System::Type* type, pravik::Object* results);

    // The game object the engine last named for this component, with the
    // instance ID of the engine object it named it for (IDs are never
    // reused; a native address can be). A component never moves to another
    // object, so while that engine object and the game object's both live
    // the answer stands, and a read asks the engine only once.
    GameObject* m_KeptGameObject;
    int32_t m_KeptGameObjectOf;
};

class Behaviour : public Component
{
    PRAVIK_OBJECT(Behaviour, Component)
public:
    void Ctor() { Component::Ctor(); }

    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};

} // namespace TavroEngine
