#pragma once
// The registry pools find each other by (PoolRegistry.Pools), and the
// read-only name -> prefab dictionary every pool keeps. Both look read-only
// from outside: pools add and remove themselves, the owner fills prefabs.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class SpawnReserve;

class PoolCreatedCallback final : public pravik::DelegateOf<void(SpawnReserve*)>
{
    PRAVIK_OBJECT(PoolCreatedCallback, pravik::DelegateOf<void(SpawnReserve*)>)
};

class PrefabDictionary final : public pravik::Object
{
    PRAVIK_OBJECT(PrefabDictionary, pravik::Object)
public:
    using Map = System::Collections::Generic::Dictionary<System::String*, TavroEngine::Transform*>;

    void Ctor();
    TavroEngine::Transform* get_Item(System::String* name);
    bool TryGetValue(System::String* name, TavroEngine::Transform** prefab);
    bool ContainsKey(System::String* name);
    int32_t get_Count() const { return m_Prefabs->get_Count(); }
    bool get_IsReadOnly() const { return true; }
    System::String* ToString() override;
    Map* Entries() const { return m_Prefabs; }
    // The prefab names and the prefabs, in the map's order, as new lists.
    System::Collections::Generic::List<System::String*>* get_Keys();
    System::Collections::Generic::List<TavroEngine::Transform*>* get_Values();
    // The mutators of the dictionary interface are not for callers.
    void Add(System::String* name, TavroEngine::Transform* prefab);
    bool Remove(System::String* name);
    void Clear();

    // Owner-only: a name already present throws the duplicate-key error.
    void AddPrefab(System::String* name, TavroEngine::Transform* prefab);
    bool RemovePrefab(System::String* name);
    void ClearPrefabs();

    Map* m_Prefabs;
};

class SpawnReserveDictionary final : public pravik::Object
{
    PRAVIK_OBJECT(SpawnReserveDictionary, pravik::Object)
public:
    using Map = System::Collections::Generic::Dictionary<System::String*, SpawnReserve*>;

    void Ctor();
    SpawnReserve* get_Item(System::String* poolName);
    bool TryGetValue(System::String* poolName, SpawnReserve** pool);
    bool ContainsKey(System::String* poolName);
    int32_t get_Count() const { return pools->get_Count(); }
    bool get_IsReadOnly() const { return true; }
    System::String* ToString() override;
    Map* Entries() const { return pools; }

    void AddCreatedCallback(System::String* poolName, PoolCreatedCallback* callback);
    void RemoveCreatedCallback(System::String* poolName, PoolCreatedCallback* callback);

    SpawnReserve* Create(System::String* poolName);
    SpawnReserve* Create(System::String* poolName, TavroEngine::GameObject* owner);
    bool CheckNameUnique(System::String* poolName);
    bool Destroy(System::String* poolName);
    void DestroyAll();

    void Add(SpawnReserve* pool);
    bool Remove(SpawnReserve* pool);
    // The other members of the dictionary interface are not for callers.
    void Add(System::String* poolName, SpawnReserve* pool);
    System::Collections::Generic::List<System::String*>* get_Keys();
    System::Collections::Generic::List<SpawnReserve*>* get_Values();
    bool Remove(System::String* poolName);
    void Clear();

    System::Collections::Generic::Dictionary<System::String*, PoolCreatedCallback*>* createdCallbacks;
    Map* pools;
};

class PoolRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(PoolRegistry, pravik::Object)
public:
    static SpawnReserveDictionary* get_Pools();

    static SpawnReserveDictionary* s_Pools;
};

// "[a, b, c]": the registered names around which both dictionaries print.
template <typename Map> System::String* JoinNames(Map* map)
{
    std::string text = "[";
    bool first = true;
    for (const auto& entry : *map)
    {
        if (!first)
            text += ", ";
        first = false;
        text += entry.get_Key()->ToUtf8();
    }
    return System::String::New(text + "]");
}

} // namespace game
