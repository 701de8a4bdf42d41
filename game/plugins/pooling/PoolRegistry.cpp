#include "game/plugins/pooling/PoolRegistry.h"

#include <string>

#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Exception.h"

namespace game
{

namespace
{
using TavroEngine::Debug;
using TavroEngine::Transform;

pravik::FieldInfo kPrefabDictionaryFields[] = {
    PRAVIK_FIELD(PrefabDictionary, m_Prefabs, pravik::kFieldPrivate),
};
pravik::FieldInfo kSpawnReserveDictionaryFields[] = {
    PRAVIK_FIELD(SpawnReserveDictionary, createdCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserveDictionary, pools, pravik::kFieldPrivate),
};
pravik::FieldInfo kPoolRegistryFields[] = {
    PRAVIK_STATIC_FIELD(PoolRegistry, s_Pools, pravik::kFieldPrivate),
};

[[noreturn]] void ThrowMissingKey(System::String* key, System::String* known)
{
    pravik::ThrowKeyNotFound(
        ("The key \"" + System::String::ToUtf8(key) + "\" is not among " + System::String::ToUtf8(known))
            .c_str());
}

std::string PoolNameOf(SpawnReserve* pool)
{
    return System::String::ToUtf8(pravik::NotNull(pool)->poolName);
}
} // namespace

PRAVIK_DEFINE_CLASS(PoolCreatedCallback, {.image = kGameImage,
                                          .name = "PoolCreatedCallback",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(PrefabDictionary,
                    {.image = kGameImage, .name = "PrefabDictionary", .fields = kPrefabDictionaryFields});
PRAVIK_DEFINE_CLASS(SpawnReserveDictionary, {.image = kGameImage,
                                             .name = "SpawnReserveDictionary",
                                             .fields = kSpawnReserveDictionaryFields});
PRAVIK_DEFINE_CLASS(PoolRegistry, {.image = kGameImage,
                                   .name = "PoolRegistry",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                   .fields = kPoolRegistryFields});

SpawnReserveDictionary* PoolRegistry::s_Pools = nullptr;

SpawnReserveDictionary* PoolRegistry::get_Pools()
{
    if (s_Pools == nullptr)
        s_Pools = pravik::New<SpawnReserveDictionary>();
    return s_Pools;
}

void PrefabDictionary::Ctor()
{
    pravik::Object::Ctor();
    m_Prefabs = pravik::New<Map>();
}

Transform* PrefabDictionary::get_Item(System::String* name)
{
    Transform* prefab = nullptr;
    if (!m_Prefabs->TryGetValue(name, &prefab))
        ThrowMissingKey(name, ToString());
    return prefab;
}

bool PrefabDictionary::TryGetValue(System::String* name, Transform** prefab)
{
    return m_Prefabs->TryGetValue(name, prefab);
}

bool PrefabDictionary::ContainsKey(System::String* name)
{
    return m_Prefabs->ContainsKey(name);
}

System::String* PrefabDictionary::ToString()
{
    return JoinNames(m_Prefabs);
}

void PrefabDictionary::Add(System::String*, Transform*)
{
    pravik::ThrowNotImplemented("The prefab dictionary is read-only.");
}

bool PrefabDictionary::Remove(System::String*)
{
    pravik::ThrowNotImplemented("The prefab dictionary is read-only.");
}

void PrefabDictionary::Clear()
{
    pravik::ThrowNotImplemented("The prefab dictionary is read-only.");
}

void PrefabDictionary::AddPrefab(System::String* name, Transform* prefab)
{
    m_Prefabs->Add(name, prefab); // a name already present throws the duplicate-key error
}

bool PrefabDictionary::RemovePrefab(System::String* name)
{
    return m_Prefabs->Remove(name);
}

void PrefabDictionary::ClearPrefabs()
{
    m_Prefabs->Clear();
}

void SpawnReserveDictionary::Ctor()
{
    pravik::Object::Ctor();
    createdCallbacks =
        pravik::New<System::Collections::Generic::Dictionary<System::String*, PoolCreatedCallback*>>();
    pools = pravik::New<Map>();
}

SpawnReserve* SpawnReserveDictionary::get_Item(System::String* poolName)
{
    SpawnReserve* pool = nullptr;
    if (!pools->TryGetValue(poolName, &pool))
        ThrowMissingKey(poolName, ToString());
    return pool;
}

bool SpawnReserveDictionary::TryGetValue(System::String* poolName, SpawnReserve** pool)
{
    return pools->TryGetValue(poolName, pool);
}

bool SpawnReserveDictionary::ContainsKey(System::String* poolName)
{
    return pools->ContainsKey(poolName);
}

System::String* SpawnReserveDictionary::ToString()
{
    return JoinNames(pools);
}

void SpawnReserveDictionary::AddCreatedCallback(System::String* poolName, PoolCreatedCallback* callback)
{
    PoolCreatedCallback* chain = nullptr;
    if (!createdCallbacks->TryGetValue(poolName, &chain))
        createdCallbacks->Add(poolName, callback);
    else
        createdCallbacks->set_Item(
            poolName, static_cast<PoolCreatedCallback*>(System::Delegate::Combine(chain, callback)));
}

void SpawnReserveDictionary::RemoveCreatedCallback(System::String* poolName, PoolCreatedCallback* callback)
{
    PoolCreatedCallback* chain = nullptr;
    if (!createdCallbacks->TryGetValue(poolName, &chain))
        pravik::ThrowKeyNotFound(("No callback waits for a pool named " + System::String::ToUtf8(poolName) +
                                  "; nothing to remove.")
                                     .c_str());
    createdCallbacks->set_Item(poolName,
                               static_cast<PoolCreatedCallback*>(System::Delegate::Remove(chain, callback)));
}

SpawnReserve* SpawnReserveDictionary::Create(System::String* poolName)
{
    auto* owner = pravik::New<TavroEngine::GameObject>(
        System::String::New(System::String::ToUtf8(poolName) + SpawnReserve::kPoolNameSuffix));
    return owner->AddComponent<SpawnReserve>();
}

SpawnReserve* SpawnReserveDictionary::Create(System::String* poolName, TavroEngine::GameObject* owner)
{
    if (!CheckNameUnique(poolName))
        return nullptr;
    System::String* oldName = pravik::NotNull(owner)->get_name();
    owner->set_name(poolName);
    SpawnReserve* pool = nullptr;
    try
    {
        pool = owner->AddComponent<SpawnReserve>();
    }
    catch (...)
    {
        owner->set_name(oldName);
        throw;
    }
    owner->set_name(oldName);
    return pool;
}

bool SpawnReserveDictionary::CheckNameUnique(System::String* poolName)
{
    std::string given = System::String::ToUtf8(poolName);
    std::string cleaned = given;
    const std::string suffix = SpawnReserve::kPoolNameSuffix;
    for (size_t at = cleaned.find(suffix); at != std::string::npos; at = cleaned.find(suffix))
        cleaned.erase(at, suffix.size());
    if (cleaned != given)
        Debug::LogWarning(
            System::String::New("Pool name " + given + " carries the pool suffix; using " + cleaned));
    if (pools->ContainsKey(System::String::New(cleaned)))
    {
        Debug::Log(System::String::New("A pool named " + cleaned + " already exists"));
        return false;
    }
    return true;
}

bool SpawnReserveDictionary::Destroy(System::String* poolName)
{
    SpawnReserve* pool = nullptr;
    if (!pools->TryGetValue(poolName, &pool))
    {
        Debug::LogError(
            System::String::New("No pool named " + System::String::ToUtf8(poolName) + " to destroy"));
        return false;
    }
    TavroEngine::Object::Destroy(pool->get_gameObject());
    return true;
}

void SpawnReserveDictionary::DestroyAll()
{
    for (const auto& entry : *pools)
        TavroEngine::Object::Destroy(entry.get_Value());
    pools->Clear();
}

void SpawnReserveDictionary::Add(SpawnReserve* pool)
{
    System::String* name = pravik::NotNull(pool)->poolName;
    if (pools->ContainsKey(name))
    {
        Debug::LogError(System::String::New("A pool named " + PoolNameOf(pool) +
                                            " is already registered; this one cannot be found by name"));
        return;
    }
    pools->Add(name, pool);
    PoolCreatedCallback* chain = nullptr;
    if (createdCallbacks->TryGetValue(name, &chain) && chain != nullptr)
        chain->Invoke(pool);
}

bool SpawnReserveDictionary::Remove(SpawnReserve* pool)
{
    System::String* name = pravik::NotNull(pool)->poolName;
    if (!pools->ContainsKey(name) && TavroEngine::Application::get_isPlaying())
    {
        Debug::LogError(System::String::New("Pool " + PoolNameOf(pool) + " was not registered"));
        return false;
    }
    pools->Remove(name);
    return true;
}

void SpawnReserveDictionary::Add(System::String*, SpawnReserve*)
{
    pravik::ThrowNotImplemented("Pools register themselves.");
}

bool SpawnReserveDictionary::Remove(System::String*)
{
    pravik::ThrowNotImplemented("Pools unregister themselves.");
}

void SpawnReserveDictionary::Clear()
{
    pravik::ThrowNotImplemented("Use DestroyAll.");
}

System::Collections::Generic::List<System::String*>* SpawnReserveDictionary::get_Keys()
{
    pravik::ThrowNotImplemented("Enumerate the pools instead.");
}

System::Collections::Generic::List<SpawnReserve*>* SpawnReserveDictionary::get_Values()
{
    pravik::ThrowNotImplemented("Enumerate the pools instead.");
}

System::Collections::Generic::List<System::String*>* PrefabDictionary::get_Keys()
{
    auto* names = pravik::New<System::Collections::Generic::List<System::String*>>();
    for (const auto& entry : *m_Prefabs)
        names->Add(entry.get_Key());
    return names;
}

System::Collections::Generic::List<TavroEngine::Transform*>* PrefabDictionary::get_Values()
{
    auto* prefabList = pravik::New<System::Collections::Generic::List<TavroEngine::Transform*>>();
    for (const auto& entry : *m_Prefabs)
        prefabList->Add(entry.get_Value());
    return prefabList;
}

} // namespace game
