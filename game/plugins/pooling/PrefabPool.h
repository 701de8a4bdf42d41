#pragma once
// PrefabPool: every instance ever made from one prefab, in two ordered
// lists: in use (oldest first) and put away (inactive, first in = first
// reused). Owned by its SpawnReserve, whose behaviour runs the spread
// preload and culling routines.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class SpawnReserve;

class PoolObjectUtils final : public pravik::Object
{
    PRAVIK_OBJECT(PoolObjectUtils, pravik::Object)
public:
    static void SetActive(TavroEngine::GameObject* gameObject, bool state);
    static bool IsActive(TavroEngine::GameObject* gameObject);
};

class PrefabPool final : public pravik::Object
{
    PRAVIK_OBJECT(PrefabPool, pravik::Object)
public:
    using TransformList = System::Collections::Generic::List<TavroEngine::Transform*>;

    void Ctor();
    void Ctor(TavroEngine::Transform* prefab);
    void InitFromInspector();

    TavroEngine::Transform* SpawnInstance(TavroEngine::Vector3 position, TavroEngine::Quaternion rotation);
    TavroEngine::Transform* SpawnNew(TavroEngine::Vector3 position, TavroEngine::Quaternion rotation);
    TavroEngine::Transform* SpawnNew();
    bool DespawnInstance(TavroEngine::Transform* instance, bool sendNotification);
    bool DespawnInstance(TavroEngine::Transform* instance) { return DespawnInstance(instance, true); }
    // DespawnInstance of the spawned list's entry at index.
    bool DespawnAt(int32_t index, bool sendNotification);
    void AddUnpooled(TavroEngine::Transform* instance, bool despawn);
    void PreloadInstances();
    bool Contains(TavroEngine::Transform* instance);
    void SelfDestruct();

    pravik::Routine PreloadOverTime();
    pravik::Routine CullDespawned();

    int32_t get_totalCount() const;
    bool get_logMessages();
    bool get_preloaded() const { return m_Preloaded; }
    void set_preloaded(bool value) { m_Preloaded = value; }
    TransformList* get_spawned();
    TransformList* get_despawned();

    // The message every receiver of a put-away instance gets, with the
    // owning SpawnReserve as its argument.
    static constexpr const char* kDespawnedMessage = "OnDespawned";

    TavroEngine::Transform* prefab;
    TavroEngine::GameObject* prefabObject;
    int32_t preloadCount;
    bool preloadOverFrames;
    int32_t preloadFrames;
    float preloadDelay;
    bool limitEnabled;
    int32_t limitCount;
    bool limitRecyclesOldest;
    bool cullEnabled;
    int32_t cullThreshold;
    int32_t cullIntervalSeconds;
    int32_t cullBatchSize;
    bool ownLogMessages;
    bool silenceLogging;
    SpawnReserve* spawnPool;
    bool cullingRunning;
    TransformList* spawnedList;
    TransformList* despawnedList;
    bool m_Preloaded;

private:
    void SetDefaults();
    void NameInstance(TavroEngine::Transform* instance);
    // A put-away once the instance left the spawned list: into the
    // despawned list, the notice, the switch off, the cull check.
    void PutAway(TavroEngine::Transform* instance, bool sendNotification);
    // "Pool <pool>, prefab <prefab>: " for every message of this prefab pool.
    std::string Subject();
};

} // namespace game
