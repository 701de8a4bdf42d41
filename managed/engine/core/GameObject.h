#pragma once
// TavroEngine.GameObject: a scene node that carries components, a tag, a
// layer and an active flag. A game object made by a constructor exists in
// the active scene at once; its engine side does everything else.
#include "managed/engine/core/Component.h"

namespace TavroEngine
{

class GameObject final : public Object
{
    PRAVIK_OBJECT(GameObject, Object)
public:
    void Ctor() { Ctor(static_cast<System::String*>(nullptr)); }
    void Ctor(System::String* name);
    // The components are added in array order; a null array raises
    // NullReferenceException after the game object exists.
    void Ctor(System::String* name, pravik::Array<System::Type*>* components);

    Component* GetComponent(System::Type* type);
    template <typename T> T* GetComponent()
    {
        ComponentLookupRecord record{nullptr, nullptr};
        GetComponentFastPath(pravik::Typeof<T>(), pravik::IntPtr{&record.after});
        return pravik::FromObject<T>(record.slot);
    }
    // Typed forms, as Component's: single results cast to T (a result that
    // is not a T raises InvalidCastException), arrays typed by the engine,
    // lists refilled with exactly what was found.
    template <typename T> T* GetComponentInChildren(bool includeInactive)
    {
        return pravik::Cast<T>(GetComponentInChildren(pravik::Typeof<T>(), includeInactive));
    }
    template <typename T> T* GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template <typename T> pravik::Array<T*>* GetComponents()
    {
        return TypedArray<T>(GetComponentsInternal(pravik::Typeof<T>(), true, false, true, false, nullptr));
    }
    template <typename T> void GetComponents(System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(pravik::Typeof<T>(), false, false, true, false, results);
    }
    template <typename T> pravik::Array<T*>* GetComponentsInChildren(bool includeInactive)
    {
        return TypedArray<T>(
            GetComponentsInternal(pravik::Typeof<T>(), true, true, includeInactive, false, nullptr));
    }
    template <typename T>
    void GetComponentsInChildren(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(pravik::Typeof<T>(), true, true, includeInactive, false, results);
    }
    template <typename T> pravik::Array<T*>* GetComponentsInParent(bool includeInactive)
    {
        return TypedArray<T>(
            GetComponentsInternal(pravik::Typeof<T>(), true, true, includeInactive, true, nullptr));
    }
    template <typename T>
    void GetComponentsInParent(bool includeInactive, System::Collections::Generic::List<T*>* results)
    {
        GetComponentsInternal(pravik::Typeof<T>(), true, true, includeInactive, true, results);
    }
    // A game object's searches take the include-inactive flag with a list:
    // a list must not pass for the flag.
    template <typename T> void GetComponentsInChildren(System::Collections::Generic::List<T*>*) = delete;
    template <typename T> void GetComponentsInParent(System::Collections::Generic::List<T*>*) = delete;
    // The new component when it is a T, else null (a type the engine
    // refuses, after its log); never a cast failure.
    template <typename T> T* AddComponent() { return pravik::As<T>(AddComponent(pravik::Typeof<T>())); }

    Component* GetComponentInChildren(System::Type* type, bool includeInactive);
    Component* GetComponentInParent(System::Type* type);
    pravik::Array<Component*>* GetComponents(System::Type* type);
    pravik::Array<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive);
    pravik::Array<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive);
    // Null when a result list was filled.
    pravik::Object* GetComponentsInternal(System::Type* type, bool typedArray, bool recursive,
                                          bool includeInactive, bool reverse, pravik::Object* resultList);

    Component* AddComponent(System::Type* componentType)
    {
        return Internal_AddComponentWithType(componentType);
    }
    Component* Internal_AddComponentWithType(System::Type* componentType);

    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    System::String* get_tag();
    void set_tag(System::String* value);
    bool CompareTag(System::String* tag);

    void SendMessage(System::String* methodName, pravik::Object* value, SendMessageOptions options);
    void SendMessage(System::String* methodName)
    {
        SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void BroadcastMessage(System::String* methodName, pravik::Object* parameter, SendMessageOptions options);

    static GameObject* Find(System::String* name);
    GameObject* get_gameObject() { return this; }

    Component* GetComponentFastPath(System::Type* type, pravik::IntPtr slotEnd);

private:
    static GameObject* Internal_CreateGameObject(GameObject* self, System::String* name);
    // A null result stays null; anything but a component array raises
    // InvalidCastException.
    static pravik::Array<Component*>* AsComponentArray(pravik::Object* result);
    template <typename T> static pravik::Array<T*>* TypedArray(pravik::Object* result)
    {
        return pravik::Cast<pravik::Array<T*>>(result);
    }
};

// Component's typed forms that search from the game object.
template <typename T> pravik::Array<T*>* Component::GetComponents()
{
    return GameObjectOrThrow()->GetComponents<T>();
}
template <typename T> pravik::Array<T*>* Component::GetComponentsInChildren(bool includeInactive)
{
    return GameObjectOrThrow()->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInChildren(bool includeInactive, System::Collections::Generic::List<T*>* results)
{
    GameObjectOrThrow()->GetComponentsInChildren<T>(includeInactive, results);
}
template <typename T> pravik::Array<T*>* Component::GetComponentsInParent(bool includeInactive)
{
    return GameObjectOrThrow()->GetComponentsInParent<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInParent(bool includeInactive, System::Collections::Generic::List<T*>* results)
{
    GameObjectOrThrow()->GetComponentsInParent<T>(includeInactive, results);
}

} // namespace TavroEngine
