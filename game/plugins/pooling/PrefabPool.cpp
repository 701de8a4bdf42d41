#include "game/plugins/pooling/PrefabPool.h"

#include <cstdio>
#include <string>

#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/TavroException.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

namespace
{
using TavroEngine::Debug;
using TavroEngine::GameObject;
using TavroEngine::Quaternion;
using TavroEngine::Transform;
using TavroEngine::Vector3;

pravik::FieldInfo kPrefabPoolFields[] = {
    PRAVIK_FIELD(PrefabPool, prefab, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, prefabObject, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, preloadCount, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, preloadOverFrames, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, preloadFrames, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, preloadDelay, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, limitEnabled, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, limitCount, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, limitRecyclesOldest, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, cullEnabled, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, cullThreshold, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, cullIntervalSeconds, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, cullBatchSize, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, ownLogMessages, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, silenceLogging, pravik::kFieldPrivate),
    PRAVIK_FIELD(PrefabPool, spawnPool, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabPool, cullingRunning, pravik::kFieldPrivate),
    PRAVIK_FIELD(PrefabPool, spawnedList, pravik::kFieldPrivate),
    PRAVIK_FIELD(PrefabPool, despawnedList, pravik::kFieldPrivate),
    PRAVIK_FIELD(PrefabPool, m_Preloaded, pravik::kFieldPrivate),
};

System::String* PrefabPoolText(const std::string& text)
{
    return System::String::New(text);
}

std::string PrefabPoolNameOf(TavroEngine::Object* object)
{
    if (!TavroEngine::Object::op_Implicit(object))
        return "(none)";
    return System::String::ToUtf8(object->get_name());
}

// Layer of the pool given to an instance and every descendant, each object
// before its children.
void SetLayerDeep(Transform* transform, int32_t layer)
{
    pravik::NotNull(transform->get_gameObject())->set_layer(layer);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerDeep(transform->GetChild(i), layer);
}
} // namespace

PRAVIK_DEFINE_CLASS(PoolObjectUtils,
                    {.image = kGameImage,
                     .name = "PoolObjectUtils",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});
// A pool's inspector list of these is stored with its scene.
PRAVIK_DEFINE_CLASS(PrefabPool, {.image = kGameImage,
                                 .name = "PrefabPool",
                                 .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                 .fields = kPrefabPoolFields});

void PoolObjectUtils::SetActive(GameObject* gameObject, bool state)
{
    pravik::NotNull(gameObject)->SetActive(state);
}

bool PoolObjectUtils::IsActive(GameObject* gameObject)
{
    return pravik::NotNull(gameObject)->get_activeInHierarchy();
}

void PrefabPool::SetDefaults()
{
    preloadCount = 1;
    preloadOverFrames = false;
    preloadFrames = 2;
    preloadDelay = 0;
    limitEnabled = false;
    limitCount = 100;
    limitRecyclesOldest = false;
    cullEnabled = false;
    cullThreshold = 50;
    cullIntervalSeconds = 60;
    cullBatchSize = 5;
    ownLogMessages = false;
    silenceLogging = false;
    spawnPool = nullptr;
    cullingRunning = false;
    m_Preloaded = false;
    spawnedList = pravik::New<TransformList>();
    despawnedList = pravik::New<TransformList>();
}

void PrefabPool::Ctor()
{
    pravik::Object::Ctor();
    SetDefaults();
}

void PrefabPool::Ctor(Transform* prefabTransform)
{
    pravik::Object::Ctor();
    SetDefaults();
    prefab = prefabTransform;
    prefabObject = pravik::NotNull(prefabTransform)->get_gameObject();
}

void PrefabPool::InitFromInspector()
{
    prefabObject = pravik::NotNull(prefab)->get_gameObject();
    spawnedList = pravik::New<TransformList>();
    despawnedList = pravik::New<TransformList>();
}

int32_t PrefabPool::get_totalCount() const
{
    return spawnedList->get_Count() + despawnedList->get_Count();
}

bool PrefabPool::get_logMessages()
{
    if (silenceLogging)
        return false;
    return (spawnPool != nullptr && spawnPool->logMessages) || ownLogMessages;
}

PrefabPool::TransformList* PrefabPool::get_spawned()
{
    auto* copy = pravik::New<TransformList>();
    for (Transform* instance : *spawnedList)
        copy->Add(instance);
    return copy;
}

PrefabPool::TransformList* PrefabPool::get_despawned()
{
    auto* copy = pravik::New<TransformList>();
    for (Transform* instance : *despawnedList)
        copy->Add(instance);
    return copy;
}

std::string PrefabPool::Subject()
{
    std::string pool = spawnPool != nullptr ? System::String::ToUtf8(spawnPool->poolName) : "(no pool)";
    return "Pool " + pool + ", prefab " + PrefabPoolNameOf(prefabObject) + ": ";
}

Transform* PrefabPool::SpawnInstance(Vector3 position, Quaternion rotation)
{
    if (limitEnabled && limitRecyclesOldest && spawnedList->get_Count() >= limitCount)
    {
        Transform* oldest = spawnedList->get_Item(0);
        if (get_logMessages())
            Debug::Log(PrefabPoolText(Subject() + "at the limit, taking back the oldest instance " +
                                      PrefabPoolNameOf(oldest)));
        DespawnAt(0, true);
        pravik::NotNull(spawnPool)->ForgetSpawned(oldest);
    }
    if (despawnedList->get_Count() == 0)
        return SpawnNew(position, rotation);

    Transform* instance = despawnedList->get_Item(0);
    despawnedList->RemoveAt(0);
    if (!TavroEngine::Object::op_Implicit(instance))
    {
        // Destroyed behind the pool's back: it no longer counts as one of
        // the pool's instances.
        auto* error = pravik::New<TavroEngine::MissingObjectException>(
            PrefabPoolText(Subject() + "a put-away instance was destroyed while the pool still held it; "
                                       "despawn instances instead of destroying them."));
        pravik::ThrowManaged(error);
    }
    spawnedList->Add(instance);
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "reusing " + PrefabPoolNameOf(instance)));
    instance->SetPositionAndRotation(position, rotation);
    PoolObjectUtils::SetActive(instance->get_gameObject(), true);
    return instance;
}

Transform* PrefabPool::SpawnNew()
{
    return SpawnNew(Vector3(0, 0, 0), Quaternion::get_identity());
}

Transform* PrefabPool::SpawnNew(Vector3 position, Quaternion rotation)
{
    if (limitEnabled && get_totalCount() >= limitCount)
    {
        if (get_logMessages())
            Debug::Log(PrefabPoolText(Subject() + "the limit of " + std::to_string(limitCount) +
                                      " instances is reached; nothing spawned"));
        return nullptr;
    }
    SpawnReserve* owner = pravik::NotNull(spawnPool);
    Transform* group = owner->get_group();
    if (position == Vector3(0, 0, 0))
        position = pravik::NotNull(group)->get_position();
    if (rotation == Quaternion::get_identity())
        rotation = pravik::NotNull(group)->get_rotation();

    auto* instance = pravik::Cast<Transform>(TavroEngine::Object::Instantiate(prefab, position, rotation));
    NameInstance(instance);
    if (!owner->keepParent)
        pravik::NotNull(instance)->set_parent(group);
    if (owner->resetScale)
        instance->set_localScale(Vector3(1, 1, 1));
    if (owner->matchLayer)
        SetLayerDeep(instance, pravik::NotNull(owner->get_gameObject())->get_layer());
    spawnedList->Add(instance);
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "made a new instance " + PrefabPoolNameOf(instance)));
    return instance;
}

void PrefabPool::NameInstance(Transform* instance)
{
    char number[16];
    std::snprintf(number, sizeof number, " %03d", get_totalCount() + 1);
    pravik::NotNull(instance)->set_name(
        PrefabPoolText(System::String::ToUtf8(instance->get_name()) + number));
}

bool PrefabPool::DespawnInstance(Transform* instance, bool sendNotification)
{
    const int32_t at = spawnedList->IndexOf(instance);
    if (at >= 0)
        return DespawnAt(at, sendNotification);
    // Not in use: put away all the same.
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "putting away " + PrefabPoolNameOf(instance)));
    PutAway(instance, sendNotification);
    return true;
}

bool PrefabPool::DespawnAt(int32_t index, bool sendNotification)
{
    Transform* instance = spawnedList->get_Item(index);
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "putting away " + PrefabPoolNameOf(instance)));
    spawnedList->RemoveAt(index);
    PutAway(instance, sendNotification);
    return true;
}

void PrefabPool::PutAway(Transform* instance, bool sendNotification)
{
    despawnedList->Add(instance);
    GameObject* gameObject = pravik::NotNull(instance)->get_gameObject();
    if (sendNotification)
    {
        // One text for every notification: a put-away is the pool's hot
        // path, and the name never changes. A static, so the collector
        // sees it.
        static System::String* s_DespawnedMessage = PrefabPoolText(kDespawnedMessage);
        pravik::NotNull(gameObject)
            ->BroadcastMessage(s_DespawnedMessage, spawnPool,
                               TavroEngine::SendMessageOptions::DontRequireReceiver);
    }
    PoolObjectUtils::SetActive(gameObject, false);
    if (!cullingRunning && cullEnabled && get_totalCount() > cullThreshold)
    {
        cullingRunning = true;
        pravik::NotNull(spawnPool)->StartCoroutine(CullDespawned());
    }
}

void PrefabPool::AddUnpooled(Transform* instance, bool despawn)
{
    NameInstance(instance);
    if (despawn)
    {
        PoolObjectUtils::SetActive(instance->get_gameObject(), false);
        despawnedList->Add(instance);
    }
    else
    {
        spawnedList->Add(instance);
    }
}

void PrefabPool::PreloadInstances()
{
    if (m_Preloaded)
    {
        Debug::Log(PrefabPoolText(Subject() + "already preloaded; skipped"));
        return;
    }
    if (!TavroEngine::Object::op_Implicit(prefab))
    {
        Debug::LogError(PrefabPoolText(Subject() + "has no prefab to preload"));
        return;
    }
    if (limitEnabled && limitCount < preloadCount)
    {
        Debug::LogWarning(PrefabPoolText(Subject() + "preload count " + std::to_string(preloadCount) +
                                         " is above the limit; preloading " + std::to_string(limitCount)));
        preloadCount = limitCount;
    }
    if (cullEnabled && cullThreshold < preloadCount)
        Debug::LogWarning(PrefabPoolText(Subject() +
                                         "the cull threshold is below the preload count; culling will "
                                         "destroy preloaded instances"));
    if (!preloadOverFrames)
    {
        silenceLogging = true;
        while (get_totalCount() < preloadCount)
            DespawnInstance(SpawnNew(), false);
        silenceLogging = false;
        return;
    }
    if (preloadCount < preloadFrames)
    {
        Debug::LogWarning(
            PrefabPoolText(Subject() + "fewer instances than preload frames; one instance a frame"));
        preloadFrames = preloadCount;
    }
    pravik::NotNull(spawnPool)->StartCoroutine(PreloadOverTime());
}

pravik::Routine PrefabPool::PreloadOverTime()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(preloadDelay);
    int32_t amount = preloadCount - get_totalCount();
    // Counts set in the scene below 1 spread nothing (and divide nothing).
    if (amount <= 0 || preloadFrames <= 0)
        co_return;
    int32_t perFrame = amount / preloadFrames;
    int32_t remainder = amount % preloadFrames;
    silenceLogging = true;
    for (int32_t i = 0; i < preloadFrames; ++i)
    {
        int32_t count = perFrame + (i == preloadFrames - 1 ? remainder : 0);
        for (int32_t n = 0; n < count; ++n)
        {
            if (Transform* instance = SpawnNew())
                DespawnInstance(instance, false);
            co_yield nullptr;
        }
        if (get_totalCount() > preloadCount)
            break;
    }
    silenceLogging = false;
}

pravik::Routine PrefabPool::CullDespawned()
{
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "culling in " + std::to_string(cullIntervalSeconds) + " s"));
    co_yield pravik::New<TavroEngine::WaitForSeconds>(static_cast<float>(cullIntervalSeconds));
    while (get_totalCount() > cullThreshold)
    {
        for (int32_t i = 0; i < cullBatchSize && get_totalCount() > cullThreshold; ++i)
        {
            if (despawnedList->get_Count() == 0)
            {
                if (get_logMessages())
                    Debug::Log(PrefabPoolText(Subject() + "nothing put away to cull; next pass in " +
                                              std::to_string(cullIntervalSeconds) + " s"));
                break;
            }
            Transform* oldest = despawnedList->get_Item(0);
            despawnedList->RemoveAt(0);
            TavroEngine::Object::Destroy(pravik::NotNull(oldest)->get_gameObject());
            if (get_logMessages())
                Debug::Log(PrefabPoolText(Subject() + "culled down towards " + std::to_string(cullThreshold) +
                                          ", now " + std::to_string(get_totalCount())));
        }
        co_yield pravik::New<TavroEngine::WaitForSeconds>(static_cast<float>(cullIntervalSeconds));
    }
    if (get_logMessages())
        Debug::Log(PrefabPoolText(Subject() + "culling done"));
    cullingRunning = false;
    co_yield nullptr;
}

bool PrefabPool::Contains(Transform* instance)
{
    if (prefabObject == nullptr)
        Debug::LogError(PrefabPoolText(Subject() + "has no prefab object"));
    return get_spawned()->Contains(instance) || get_despawned()->Contains(instance);
}

void PrefabPool::SelfDestruct()
{
    spawnPool = nullptr;
    prefab = nullptr;
    prefabObject = nullptr;
    for (TransformList* list : {despawnedList, spawnedList})
        for (Transform* instance : *list)
            if (TavroEngine::Object::op_Implicit(instance))
                TavroEngine::Object::Destroy(instance->get_gameObject());
    despawnedList->Clear();
    spawnedList->Clear();
}

} // namespace game
