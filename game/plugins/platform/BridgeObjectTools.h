#pragma once
// The bridge's small component and reflection helpers.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Reflection.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class BridgeObjectTools final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeObjectTools, pravik::Object)
public:
    // The game object's live T, else a new one.
    template <typename T> static T* FindOrAdd(TavroEngine::GameObject* gameObject)
    {
        T* found = pravik::NotNull(gameObject)->GetComponent<T>();
        if (TavroEngine::Object::op_Implicit(found))
            return found;
        return gameObject->AddComponent<T>();
    }
    // A new T kept out of the hierarchy's listing (hide flags 2).
    template <typename T> static T* AddHidden(TavroEngine::GameObject* gameObject)
    {
        T* added = pravik::NotNull(gameObject)->AddComponent<T>();
        pravik::NotNull(added)->set_hideFlags(static_cast<TavroEngine::HideFlags>(2));
        return added;
    }
    // The Ts of the component's game object and its children, in the
    // engine's order; without `includeOwn`, those on the component's own
    // game object left out.
    template <typename T>
    static pravik::Array<T*>* ChildComponents(TavroEngine::Component* component, bool includeOwn,
                                              bool includeInactive)
    {
        pravik::Array<T*>* all = pravik::NotNull(component)->GetComponentsInChildren<T>(includeInactive);
        if (includeOwn)
            return all;
        TavroEngine::Transform* own = component->get_transform();
        auto* kept = pravik::New<System::Collections::Generic::List<T*>>();
        for (uint32_t i = 0; i < pravik::NotNull(all)->Length(); ++i)
        {
            T* item = all->Data()[i];
            if (TavroEngine::Object::op_Inequality(pravik::NotNull(item)->get_transform(), own))
                kept->Add(item);
        }
        return kept->ToArray();
    }
};

class BridgeReflection final : public pravik::Object
{
    PRAVIK_OBJECT(BridgeReflection, pravik::Object)
public:
    // The member's first attribute that is a T, or none.
    template <typename T> static T* FirstAttribute(System::Type* member, bool inherit)
    {
        return FirstOf<T>(pravik::NotNull(member)->GetCustomAttributes(inherit));
    }
    template <typename T> static T* FirstAttribute(System::Reflection::MethodBase* member, bool inherit)
    {
        return FirstOf<T>(MethodAttributes(pravik::NotNull(member), inherit));
    }

    // Every attribute the method carries, made afresh.
    static pravik::Array<pravik::Object*>* MethodAttributes(System::Reflection::MethodBase* member,
                                                            bool inherit);

private:
    template <typename T> static T* FirstOf(pravik::Array<pravik::Object*>* attributes)
    {
        for (uint32_t i = 0; attributes != nullptr && i < attributes->Length(); ++i)
            if (T* found = pravik::As<T>(attributes->Data()[i]))
                return found;
        return nullptr;
    }
};

} // namespace game
