#pragma once
// GameUtil: the game's small generic helpers: exchanging two variables and
// spawning a prefab under a parent for one of its components.
#include <utility>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace game
{

class GameUtil final : public pravik::Object
{
    PRAVIK_OBJECT(GameUtil, pravik::Object)
public:
    template <typename T> static void Swap(T& a, T& b)
    {
        T kept = a;
        a = b;
        b = kept;
    }

    // The game object stored in the resources under the path, or null with
    // an error naming what is missing ("The <what> prefab is missing: <path>").
    static TavroEngine::GameObject* LoadPrefab(const char* path, const char* what);

    // A clone of the prefab (its whole hierarchy) placed under the parent
    // (null: at the top), answered by its T. A null prefab raises the clone's
    // ArgumentException; a clone without a T is destroyed (at the end of the
    // frame) and none is answered, so that a prefab of the wrong kind leaves
    // nothing behind under the parent.
    template <typename T>
    static T* InstantiateAsChild(TavroEngine::GameObject* prefab, TavroEngine::Transform* parent)
    {
        using TavroEngine::Object;
        TavroEngine::GameObject* clone = Object::Instantiate<TavroEngine::GameObject>(prefab);
        if (Object::op_Equality(clone, nullptr))
            return nullptr;
        pravik::NotNull(clone->get_transform())->set_parent(parent);
        T* component = clone->GetComponent<T>();
        if (Object::op_Equality(component, nullptr))
        {
            Object::Destroy(clone);
            return nullptr;
        }
        return component;
    }
};

} // namespace game
