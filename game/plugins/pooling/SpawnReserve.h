#pragma once
// SpawnReserve: the component the game spawns pooled objects from and puts
// them back into. Its transform is the group, the default parent of its
// instances; it keeps one PrefabPool per prefab, a name -> prefab
// dictionary and every instance it has handed out. It registers in
// PoolRegistry.Pools under poolName at start-up and leaves when destroyed.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Collections/Dictionary.h"

namespace game
{

class PrefabDictionary;

class SpawnReserve final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SpawnReserve, TavroEngine::PravikBehaviour)
public:
    using Transform = TavroEngine::Transform;
    using Vector3 = TavroEngine::Vector3;
    using Quaternion = TavroEngine::Quaternion;

    void Ctor();
    void Awake();
    void OnDestroy();

    Transform* Spawn(Transform* prefab, Vector3 position, Quaternion rotation, Transform* parent);
    Transform* Spawn(Transform* prefab);
    Transform* Spawn(Transform* prefab, Transform* parent);
    Transform* Spawn(Transform* prefab, Vector3 position, Quaternion rotation);
    Transform* Spawn(TavroEngine::GameObject* prefab, Vector3 position, Quaternion rotation,
                     Transform* parent);
    Transform* Spawn(TavroEngine::GameObject* prefab);
    Transform* Spawn(System::String* prefabName, Vector3 position, Quaternion rotation, Transform* parent);
    Transform* Spawn(System::String* prefabName);
    void Despawn(Transform* instance);
    void Despawn(Transform* instance, Transform* parent);
    void Despawn(Transform* instance, float seconds);
    void Despawn(Transform* instance, Transform* parent, float seconds);
    void DespawnAll();
    bool IsSpawned(Transform* instance);

    void Add(Transform* instance, System::String* prefabName, bool despawn, bool reparent);
    void CreatePrefabPool(PrefabPool* prefabPool);
    PrefabPool* GetPrefabPool(Transform* prefab);
    PrefabPool* GetPrefabPool(TavroEngine::GameObject* prefab);
    Transform* GetPrefab(Transform* instance);

    int32_t get_Count() const { return spawnedInstances->get_Count(); }
    Transform* get_Item(int32_t index) const { return spawnedInstances->get_Item(index); }
    System::String* ToString() override;

    Transform* get_group() const { return m_Group; }
    bool get_persistAcrossScenes() const { return m_PersistAcrossScenes; }
    void set_persistAcrossScenes(bool value);

    pravik::Routine DespawnAfterSeconds(Transform* instance, float seconds, bool useParent, Transform* parent,
                                        int32_t generation);

    // The suffix SpawnReserveDictionary.Create appends to a new pool's object
    // name, and the second text start-up strips when deriving the name.
    static constexpr const char* kPoolNameSuffix = "Pool";
    static constexpr const char* kCloneSuffix = "(Clone)";

    System::String* poolName;
    bool resetScale;
    bool matchLayer;
    bool keepParent;
    bool m_PersistAcrossScenes;
    bool logMessages;
    System::Collections::Generic::List<PrefabPool*>* prefabPoolSettings;
    float particleTimeoutSeconds;
    PrefabDictionary* prefabs;
    System::Collections::Generic::List<PrefabPool*>* prefabPools;
    PrefabPool::TransformList* spawnedInstances;
    Transform* m_Group;
    // Each hand-out of an instance gets a new number, so a timed despawn
    // meant for one use ends quietly once the instance was put away and
    // handed out again.
    System::Collections::Generic::Dictionary<Transform*, int32_t>* m_SpawnGenerations;
    int32_t m_NextGeneration;

private:
    void MarkSpawned(Transform* instance);
    int32_t GenerationOf(Transform* instance);
    void Info(const std::string& text);
};

// An object placed in a scene beforehand that joins a pool at start.
class PreRuntimePoolItem final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PreRuntimePoolItem, TavroEngine::PravikBehaviour)
public:
    void Ctor();
    void Start();

    System::String* poolName;
    System::String* prefabName;
    bool despawnOnStart;
    bool keepParent;
};

} // namespace game
