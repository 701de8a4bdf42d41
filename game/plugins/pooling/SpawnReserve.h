#pragma once
// SpawnReserve: the component the game spawns pooled objects from and puts
// them back into. Its transform is the group, the default parent of its
// instances; it keeps one PrefabPool per prefab, a name -> prefab
// dictionary and every instance it has handed out. It registers in
// PoolRegistry.Pools under poolName at start-up and leaves when destroyed.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/rendering/Particles.h"
#include "platform/pravik/collections/Dictionary.h"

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
    Transform* Spawn(TavroEngine::GameObject* prefab, Transform* parent);
    Transform* Spawn(TavroEngine::GameObject* prefab, Vector3 position, Quaternion rotation);
    Transform* Spawn(System::String* prefabName, Vector3 position, Quaternion rotation, Transform* parent);
    Transform* Spawn(System::String* prefabName);
    Transform* Spawn(System::String* prefabName, Transform* parent);
    Transform* Spawn(System::String* prefabName, Vector3 position, Quaternion rotation);
    // An audio prefab: the instance's source starts playing and the pool
    // puts the instance away once it has stopped.
    TavroEngine::AudioSource* Spawn(TavroEngine::AudioSource* prefab, Vector3 position, Quaternion rotation,
                                    Transform* parent);
    TavroEngine::AudioSource* Spawn(TavroEngine::AudioSource* prefab);
    TavroEngine::AudioSource* Spawn(TavroEngine::AudioSource* prefab, Transform* parent);
    TavroEngine::AudioSource* Spawn(TavroEngine::AudioSource* prefab, Vector3 position, Quaternion rotation);
    // A particle system (not told to play): put away once it and the
    // systems below it have died, from its start delay + 0.25 s on.
    TavroEngine::ParticleSystem* Spawn(TavroEngine::ParticleSystem* prefab, Vector3 position,
                                       Quaternion rotation, Transform* parent);
    TavroEngine::ParticleSystem* Spawn(TavroEngine::ParticleSystem* prefab, Vector3 position,
                                       Quaternion rotation);
    // A legacy emitter, emitting (and its animator never destroying it);
    // put away once its particles are gone. The colour form first sets the
    // colour property of its renderer's material.
    TavroEngine::ParticleEmitter* Spawn(TavroEngine::ParticleEmitter* prefab, Vector3 position,
                                        Quaternion rotation);
    TavroEngine::ParticleEmitter* Spawn(TavroEngine::ParticleEmitter* prefab, Vector3 position,
                                        Quaternion rotation, TavroEngine::Color color,
                                        System::String* colorPropertyName);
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
    TavroEngine::GameObject* GetPrefab(TavroEngine::GameObject* instance);
    // Prefab object name -> prefab pool for every live prefab pool (a later
    // one of a name replaces an earlier one); a new map on every call.
    System::Collections::Generic::Dictionary<System::String*, PrefabPool*>* get_prefabPoolsByName();

    int32_t get_Count() const { return spawnedInstances->get_Count(); }
    Transform* get_Item(int32_t index) const { return spawnedInstances->get_Item(index); }
    System::String* ToString() override;

    Transform* get_group() const { return m_Group; }
    bool get_persistAcrossScenes() const { return m_PersistAcrossScenes; }
    void set_persistAcrossScenes(bool value);

    pravik::Routine DespawnAfterSeconds(Transform* instance, float seconds, bool useParent, Transform* parent,
                                        int32_t generation);
    // The watches of the audio and particle forms; each ends quietly once
    // the use it watches is over (the instance put away, perhaps handed out
    // again), so it never puts away a later use.
    pravik::Routine ListenForAudioStop(TavroEngine::AudioSource* source, int32_t generation);
    pravik::Routine ListenForEmitterDespawn(TavroEngine::ParticleEmitter* emitter, int32_t generation);
    pravik::Routine ListenForSystemDespawn(TavroEngine::ParticleSystem* system, int32_t generation);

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
    // handed out again. Kept beside spawnedInstances, entry for entry: a
    // hand-out and a put-away each move one entry of each list.
    System::Collections::Generic::List<int32_t>* m_SpawnGenerations;
    int32_t m_NextGeneration;

    // An instance that leaves use: out of spawnedInstances with its number.
    void ForgetSpawned(Transform* instance);

private:
    // Whether the instance is still in the use that had this generation.
    bool InUse(Transform* instance, int32_t generation);
    void WarnParticleTimeout();
    // A hand-out's two entries, in line in every Spawn.
    void MarkSpawned(Transform* instance)
    {
        spawnedInstances->Add(instance);
        m_SpawnGenerations->Add(++m_NextGeneration);
    }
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
