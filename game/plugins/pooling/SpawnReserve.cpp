/*
 * Hands out instances of prefabs and takes them back, so that objects are reused instead of being
 * created anew for every use. Spawn finds the PrefabPool of a prefab, or makes one, takes an
 * instance from it, parents it and records it with a fresh generation number; Despawn finds the
 * prefab pool that holds the instance, puts it away and drops that record. Delayed despawns and
 * the audio and particle watches run as coroutines that carry the generation they were started
 * for, and they end once it no longer matches. Awake has to run before spawning, since it sets the
 * group, builds the configured prefab pools and registers the component by name. Objects placed in
 * a scene join through the same registry and Add.
 */
#include "game/plugins/pooling/SpawnReserve.h"

#include <string>

#include "game/plugins/pooling/PoolRegistry.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

namespace
{
using TavroEngine::AudioSource;
using TavroEngine::Debug;
using TavroEngine::GameObject;
using TavroEngine::ParticleAnimator;
using TavroEngine::ParticleEmitter;
using TavroEngine::ParticleSystem;
using TavroEngine::Quaternion;
using TavroEngine::Transform;
using TavroEngine::Vector3;

// The access flags here are separate from C++ access: prefabPools, spawnedInstances and m_Group
// are listed as private although the class declares them public.
pravik::FieldInfo kSpawnReserveFields[] = {
    PRAVIK_FIELD(SpawnReserve, poolName, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, resetScale, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, matchLayer, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, keepParent, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, m_PersistAcrossScenes, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserve, logMessages, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, prefabPoolSettings, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, particleTimeoutSeconds, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, prefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(SpawnReserve, prefabPools, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserve, spawnedInstances, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserve, m_Group, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserve, m_SpawnGenerations, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpawnReserve, m_NextGeneration, pravik::kFieldPrivate),
};

pravik::MethodInfo kSpawnReserveMethods[] = {
    PRAVIK_CTOR(SpawnReserve, kPublicMethod),
    PRAVIK_METHOD(SpawnReserve, Awake, kPrivateMethod),
    PRAVIK_METHOD(SpawnReserve, OnDestroy, kPrivateMethod),
};

// Name for log texts. An object that fails the engine's validity test gives "(none)", so a message
// can be built without asking that object for its name.
std::string SpawnReserveNameOf(TavroEngine::Object* object)
{
    if (!TavroEngine::Object::op_Implicit(object))
        return "(none)";
    return System::String::ToUtf8(object->get_name());
}

// Removes every occurrence of part, wherever it stands. The search restarts at the front after
// each cut, so an occurrence formed by a cut goes too: "PoPoolol" without "Pool" becomes "Pool"
// and then the empty string. The part must not be empty, because an empty one is found at 0
// forever and the loop would not end.
std::string Without(std::string text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
    return text;
}
} // namespace

namespace
{
pravik::FieldInfo kItemFields[] = {
    PRAVIK_FIELD(PreRuntimePoolItem, poolName, pravik::kFieldPublic),
    PRAVIK_FIELD(PreRuntimePoolItem, prefabName, pravik::kFieldPublic),
    PRAVIK_FIELD(PreRuntimePoolItem, despawnOnStart, pravik::kFieldPublic),
    PRAVIK_FIELD(PreRuntimePoolItem, keepParent, pravik::kFieldPublic),
};
pravik::MethodInfo kItemMethods[] = {
    PRAVIK_CTOR(PreRuntimePoolItem, kPublicMethod),
    PRAVIK_METHOD(PreRuntimePoolItem, Start, kPrivateMethod),
};
const pravik::AttributeDecl kItemAttributes[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::ComponentMenuPath, System::String::New("Pre-Runtime Pool Item")),
};
} // namespace

PRAVIK_DEFINE_CLASS(PreRuntimePoolItem, {.image = kGameImage,
                                         .name = "PreRuntimePoolItem",
                                         .fields = kItemFields,
                                         .methods = kItemMethods,
                                         .attributes = kItemAttributes});
PRAVIK_DEFINE_CLASS(SpawnReserve, {.image = kGameImage,
                                   .name = "SpawnReserve",
                                   .fields = kSpawnReserveFields,
                                   .methods = kSpawnReserveMethods});

// The collections are made here because the other methods use them without a null check.
// spawnedInstances and m_SpawnGenerations both start empty, which is where their entry-for-entry
// pairing begins.
void SpawnReserve::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    poolName = System::String::New("");
    particleTimeoutSeconds = 300;
    prefabPoolSettings = pravik::New<System::Collections::Generic::List<PrefabPool*>>();
    prefabs = pravik::New<PrefabDictionary>();
    prefabPools = pravik::New<System::Collections::Generic::List<PrefabPool*>>();
    spawnedInstances = pravik::New<PrefabPool::TransformList>();
    m_SpawnGenerations = pravik::New<System::Collections::Generic::List<int32_t>>();
}

// Progress messages, written only with logMessages on. The caller has already built the text by
// then, so a call costs its string work even when nothing is logged. Warnings and errors go
// straight to Debug and ignore this switch.
void SpawnReserve::Info(const std::string& text)
{
    if (logMessages)
        Debug::Log(System::String::New("Pool " + System::String::ToUtf8(poolName) + ": " + text));
}

void SpawnReserve::set_persistAcrossScenes(bool value)
{
    m_PersistAcrossScenes = value;
    // Before Awake there is no group yet; the stored value is then applied by Awake.
    if (m_Group != nullptr)
        TavroEngine::Object::DontDestroyOnLoad(m_Group->get_gameObject());
}

void SpawnReserve::Awake()
{
    if (m_PersistAcrossScenes)
        TavroEngine::Object::DontDestroyOnLoad(get_gameObject());
    // The group has to be set before the name is derived from it below, and before any Spawn,
    // which uses it as the default parent.
    m_Group = get_transform();
    // A name that is already filled in is kept. Otherwise both texts are cut from the object's
    // name: "EnemyPool(Clone)" becomes "Enemy(Clone)" and then "Enemy". The cut is not limited to
    // the end, so "PoolsidePool" becomes "side".
    if (System::String::IsNullOrEmpty(poolName))
        poolName =
            System::String::New(Without(Without(SpawnReserveNameOf(m_Group), kPoolNameSuffix), kCloneSuffix));
    Info("starting");
    for (PrefabPool* settings : *prefabPoolSettings)
    {
        // An entry without a prefab costs only itself: it is reported and the remaining settings
        // are still set up.
        if (!TavroEngine::Object::op_Implicit(pravik::NotNull(settings)->prefab))
        {
            Debug::LogWarning(System::String::New("Pool " + System::String::ToUtf8(poolName) +
                                                  ": a prefab pool setting has no prefab; skipped"));
            continue;
        }
        settings->InitFromInspector();
        CreatePrefabPool(settings);
    }
    // Registered last, when the name is final and the configured prefab pools exist, so whoever
    // looks the pool up by name can use it at once.
    PoolRegistry::get_Pools()->Add(this);
}

void SpawnReserve::OnDestroy()
{
    Info("destroyed");
    // Leaving the registry comes first, so the pool can't be found by name while it is taken
    // apart. The coroutines are stopped before the lists are emptied, so no pending delay or watch
    // resumes on half-cleared state.
    PoolRegistry::get_Pools()->Remove(this);
    StopAllCoroutines();
    spawnedInstances->Clear();
    for (PrefabPool* prefabPool : *prefabPools)
        prefabPool->SelfDestruct();
    prefabPools->Clear();
    prefabs->ClearPrefabs();
    m_SpawnGenerations->Clear();
}

// Joins a prefab pool to this component unless one for the same prefab object is already here,
// then preloads it if its preloaded flag is not set. Spawn uses this for prefabs it meets for the
// first time, Awake for the configured ones.
void SpawnReserve::CreatePrefabPool(PrefabPool* prefabPool)
{
    pravik::NotNull(prefabPool);
    if (GetPrefabPool(prefabPool->prefab) == nullptr)
    {
        // A second prefab of one name is refused before its pool joins, so
        // the pool never holds a prefab pool its dictionary cannot name.
        System::String* name = pravik::NotNull(prefabPool->prefab)->get_name();
        prefabs->AddPrefab(name, prefabPool->prefab);
        // The owner has to be set before the preload below, because a preload spread over frames
        // runs on the owner's behaviour.
        prefabPool->spawnPool = this;
        prefabPools->Add(prefabPool);
    }
    if (!prefabPool->get_preloaded())
    {
        Info("preloading " + std::to_string(prefabPool->preloadCount) + " of " +
             SpawnReserveNameOf(prefabPool->prefab));
        prefabPool->PreloadInstances();
    }
}

PrefabPool* SpawnReserve::GetPrefabPool(Transform* prefab)
{
    return GetPrefabPool(prefab != nullptr ? prefab->get_gameObject() : nullptr);
}

// Compares by object identity, not by name. A prefab pool without a prefab object is reported and
// passed over, so a null argument never matches such an entry and the result is null.
PrefabPool* SpawnReserve::GetPrefabPool(GameObject* prefab)
{
    for (PrefabPool* prefabPool : *prefabPools)
    {
        if (prefabPool->prefabObject == nullptr)
        {
            Debug::LogError(System::String::New("Pool " + System::String::ToUtf8(poolName) +
                                                ": a prefab pool has no prefab object"));
            continue;
        }
        if (prefabPool->prefabObject == prefab)
            return prefabPool;
    }
    return nullptr;
}

// Asks the prefab pools in turn and takes the first that claims the instance; the result is null
// when none does.
Transform* SpawnReserve::GetPrefab(Transform* instance)
{
    for (PrefabPool* prefabPool : *prefabPools)
        if (prefabPool->Contains(instance))
            return prefabPool->prefab;
    return nullptr;
}

GameObject* SpawnReserve::GetPrefab(GameObject* instance)
{
    Transform* prefab = GetPrefab(instance != nullptr ? instance->get_transform() : nullptr);
    return prefab != nullptr ? prefab->get_gameObject() : nullptr;
}

System::Collections::Generic::Dictionary<System::String*, PrefabPool*>* SpawnReserve::get_prefabPoolsByName()
{
    auto* byName = pravik::New<System::Collections::Generic::Dictionary<System::String*, PrefabPool*>>();
    // The names are read from the prefab objects at the time of the call, while the prefabs
    // dictionary keeps the name a prefab had when its pool joined. After a rename the two can
    // differ.
    for (PrefabPool* prefabPool : *prefabPools)
        byName->set_Item(pravik::NotNull(prefabPool->prefabObject)->get_name(), prefabPool);
    return byName;
}

// One index serves both lists, which keeps them in step: with numbers 4, 7, 9, forgetting the
// second instance leaves 4, 9 beside the first and third. An instance without an entry is ignored,
// so a repeated call changes nothing.
void SpawnReserve::ForgetSpawned(Transform* instance)
{
    const int32_t at = spawnedInstances->IndexOf(instance);
    if (at < 0)
        return;
    spawnedInstances->RemoveAt(at);
    m_SpawnGenerations->RemoveAt(at);
}

// Gives 0 for an instance that is not in use. MarkSpawned increments before it stores, so counting
// up from zero the first number handed out is 1 and 0 stays free for this meaning.
int32_t SpawnReserve::GenerationOf(Transform* instance)
{
    const int32_t at = spawnedInstances->IndexOf(instance);
    return at >= 0 ? m_SpawnGenerations->get_Item(at) : 0;
}

// The form the other Spawn overloads end in. It picks the prefab pool, takes an instance, settles
// its parent and records the use. The result is null when the prefab pool yields no instance.
Transform* SpawnReserve::Spawn(Transform* prefab, Vector3 position, Quaternion rotation, Transform* parent)
{
    Transform* instance = nullptr;
    PrefabPool* found = nullptr;
    if (TavroEngine::Object::op_Implicit(prefab))
    {
        // A prefab pool's prefab object is its prefab's game object, and a
        // live transform's game object never changes: the transform alone
        // names the prefab pool, without asking the engine for the object.
        for (int32_t i = 0, count = prefabPools->get_Count(); i < count; ++i)
        {
            PrefabPool* prefabPool = prefabPools->get_Item(i);
            if (prefabPool->prefab == prefab && prefabPool->prefabObject != nullptr)
            {
                found = prefabPool;
                break;
            }
        }
    }
    else
    {
        // A prefab that fails the validity test is matched through its game object instead of the
        // transform.
        GameObject* prefabObject = pravik::NotNull(prefab)->get_gameObject();
        for (PrefabPool* prefabPool : *prefabPools)
            if (prefabPool->prefabObject == prefabObject)
            {
                found = prefabPool;
                break;
            }
    }
    if (found != nullptr)
    {
        instance = found->SpawnInstance(position, rotation);
        // Leaving before MarkSpawned keeps a failed spawn out of both lists.
        if (instance == nullptr)
            return nullptr;
        // A parent given by the caller wins. Without one the instance goes under the group, unless
        // keepParent leaves it where it is; the comparison avoids setting a parent it already has.
        if (parent != nullptr)
            instance->set_parent(parent);
        else if (!keepParent && instance->get_parent() != m_Group)
            instance->set_parent(m_Group);
    }
    else
    {
        // First use of this prefab: a prefab pool with default settings is made and joined on the
        // spot, and asked directly without a second lookup. keepParent is not consulted on this
        // path.
        auto* created = pravik::New<PrefabPool>(prefab);
        CreatePrefabPool(created);
        instance = created->SpawnInstance(position, rotation);
        if (instance == nullptr)
            return nullptr;
        instance->set_parent(parent != nullptr ? parent : m_Group);
    }
    // Each use gets its new number here, so the audio and particle forms can read it with
    // GenerationOf as soon as this method returns.
    MarkSpawned(instance);
    return instance;
}

// Forms without a position and rotation spawn at the origin with the identity rotation.
Transform* SpawnReserve::Spawn(Transform* prefab)
{
    return Spawn(prefab, Vector3(0, 0, 0), Quaternion::get_identity(), nullptr);
}

Transform* SpawnReserve::Spawn(Transform* prefab, Transform* parent)
{
    return Spawn(prefab, Vector3(0, 0, 0), Quaternion::get_identity(), parent);
}

Transform* SpawnReserve::Spawn(Transform* prefab, Vector3 position, Quaternion rotation)
{
    return Spawn(prefab, position, rotation, nullptr);
}

Transform* SpawnReserve::Spawn(GameObject* prefab, Vector3 position, Quaternion rotation, Transform* parent)
{
    return Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, parent);
}

Transform* SpawnReserve::Spawn(GameObject* prefab)
{
    return Spawn(pravik::NotNull(prefab)->get_transform());
}

// Names are resolved in the prefabs dictionary, which CreatePrefabPool fills. Unlike the forms
// taking a prefab, a name can't introduce a new one: its prefab must have been entered before.
Transform* SpawnReserve::Spawn(System::String* prefabName, Vector3 position, Quaternion rotation,
                               Transform* parent)
{
    return Spawn(prefabs->get_Item(prefabName), position, rotation, parent);
}

Transform* SpawnReserve::Spawn(System::String* prefabName)
{
    return Spawn(prefabs->get_Item(prefabName), Vector3(0, 0, 0), Quaternion::get_identity(), nullptr);
}

Transform* SpawnReserve::Spawn(GameObject* prefab, Transform* parent)
{
    return Spawn(pravik::NotNull(prefab)->get_transform(), parent);
}

Transform* SpawnReserve::Spawn(GameObject* prefab, Vector3 position, Quaternion rotation)
{
    return Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, nullptr);
}

Transform* SpawnReserve::Spawn(System::String* prefabName, Transform* parent)
{
    return Spawn(prefabs->get_Item(prefabName), Vector3(0, 0, 0), Quaternion::get_identity(), parent);
}

Transform* SpawnReserve::Spawn(System::String* prefabName, Vector3 position, Quaternion rotation)
{
    return Spawn(prefabs->get_Item(prefabName), position, rotation, nullptr);
}

AudioSource* SpawnReserve::Spawn(AudioSource* prefab, Vector3 position, Quaternion rotation,
                                 Transform* parent)
{
    Transform* instance = Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, parent);
    if (instance == nullptr)
        return nullptr;
    AudioSource* source = instance->GetComponent<AudioSource>();
    // Play comes before the watch starts, because the watch takes a source that is not playing for
    // one that has finished and would put the instance away.
    pravik::NotNull(source)->Play();
    StartCoroutine(ListenForAudioStop(source, GenerationOf(instance)));
    return source;
}

AudioSource* SpawnReserve::Spawn(AudioSource* prefab)
{
    return Spawn(prefab, Vector3(0, 0, 0), Quaternion::get_identity(), nullptr);
}

AudioSource* SpawnReserve::Spawn(AudioSource* prefab, Transform* parent)
{
    return Spawn(prefab, Vector3(0, 0, 0), Quaternion::get_identity(), parent);
}

AudioSource* SpawnReserve::Spawn(AudioSource* prefab, Vector3 position, Quaternion rotation)
{
    return Spawn(prefab, position, rotation, nullptr);
}

ParticleSystem* SpawnReserve::Spawn(ParticleSystem* prefab, Vector3 position, Quaternion rotation,
                                    Transform* parent)
{
    Transform* instance = Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, parent);
    if (instance == nullptr)
        return nullptr;
    ParticleSystem* system = instance->GetComponent<ParticleSystem>();
    // The generation is read now, straight after the spawn, so the watch is tied to this use and
    // not to a later one of the same instance.
    StartCoroutine(ListenForSystemDespawn(pravik::NotNull(system), GenerationOf(instance)));
    return system;
}

ParticleSystem* SpawnReserve::Spawn(ParticleSystem* prefab, Vector3 position, Quaternion rotation)
{
    return Spawn(prefab, position, rotation, nullptr);
}

ParticleEmitter* SpawnReserve::Spawn(ParticleEmitter* prefab, Vector3 position, Quaternion rotation)
{
    Transform* instance = Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, nullptr);
    if (instance == nullptr)
        return nullptr;
    // An animator that destroyed the object when its particles ran out would take away an instance
    // the prefab pool means to reuse.
    if (ParticleAnimator* animator = instance->GetComponent<ParticleAnimator>())
        animator->set_autodestruct(false);
    ParticleEmitter* emitter = pravik::NotNull(instance->GetComponent<ParticleEmitter>());
    // Needed on every spawn, not just the first: ListenForEmitterDespawn switches emission off
    // before putting the instance away, so a reused one comes back silent.
    emitter->set_emit(true);
    StartCoroutine(ListenForEmitterDespawn(emitter, GenerationOf(instance)));
    return emitter;
}

ParticleEmitter* SpawnReserve::Spawn(ParticleEmitter* prefab, Vector3 position, Quaternion rotation,
                                     TavroEngine::Color color, System::String* colorPropertyName)
{
    Transform* instance = Spawn(pravik::NotNull(prefab)->get_transform(), position, rotation, nullptr);
    if (instance == nullptr)
        return nullptr;
    if (ParticleAnimator* animator = instance->GetComponent<ParticleAnimator>())
        animator->set_autodestruct(false);
    ParticleEmitter* emitter = pravik::NotNull(instance->GetComponent<ParticleEmitter>());
    TavroEngine::Renderer* renderer = pravik::NotNull(emitter->GetComponent<TavroEngine::Renderer>());
    // The colour is set before emission is switched on. The component is looked up on the
    // emitter's own object.
    pravik::NotNull(renderer->get_material())->SetColor(colorPropertyName, color);
    emitter->set_emit(true);
    StartCoroutine(ListenForEmitterDespawn(emitter, GenerationOf(instance)));
    return emitter;
}

// Finds the prefab pool by searching its two lists. A hit in the spawned list is put away by that
// index, without another search, and then loses its entry and generation here, which ends any
// delay or watch still waiting for it. The despawned list is searched only to tell a repeated
// put-away from a foreign instance in the error; neither case changes anything.
void SpawnReserve::Despawn(Transform* instance)
{
    // By index: nothing here changes the list, and a put-away is the pool's
    // hot path.
    for (int32_t i = 0, count = prefabPools->get_Count(); i < count; ++i)
    {
        PrefabPool* prefabPool = prefabPools->get_Item(i);
        const int32_t at = prefabPool->spawnedList->IndexOf(instance);
        if (at >= 0)
        {
            prefabPool->DespawnAt(at, true);
            ForgetSpawned(instance);
            return;
        }
        if (prefabPool->despawnedList->Contains(instance))
        {
            Debug::LogError(System::String::New("Pool " + System::String::ToUtf8(poolName) + ": " +
                                                SpawnReserveNameOf(instance) + " is already put away"));
            return;
        }
    }
    Debug::LogError(System::String::New("Pool " + System::String::ToUtf8(poolName) + ": " +
                                        SpawnReserveNameOf(instance) + " is not part of this pool"));
}

// The new parent is set before the lookup, so the move also happens when Despawn then reports the
// instance as already put away or foreign.
void SpawnReserve::Despawn(Transform* instance, Transform* parent)
{
    pravik::NotNull(instance)->set_parent(parent);
    Despawn(instance);
}

void SpawnReserve::Despawn(Transform* instance, float seconds)
{
    // The generation is taken at the time of the request. If the instance is put away and handed
    // out again during the delay, its number has changed and the delay does nothing.
    StartCoroutine(DespawnAfterSeconds(instance, seconds, false, nullptr, GenerationOf(instance)));
}

void SpawnReserve::Despawn(Transform* instance, Transform* parent, float seconds)
{
    // useParent is passed separately because a null parent is a valid request here; the parent
    // value alone could not tell it from the form that leaves the parent untouched.
    StartCoroutine(DespawnAfterSeconds(instance, seconds, true, parent, GenerationOf(instance)));
}

// Counts the delay down by frame time. With 1 second and frames of 0.25 it resumes four times,
// 0.75, 0.5, 0.25, 0, and puts the instance away on the fourth. A delay of zero or less skips the
// loop and despawns without waiting a frame.
pravik::Routine SpawnReserve::DespawnAfterSeconds(Transform* instance, float seconds, bool useParent,
                                                  Transform* parent, int32_t generation)
{
    GameObject* gameObject = pravik::NotNull(instance)->get_gameObject();
    while (seconds > 0)
    {
        co_yield nullptr;
        // Put away some other way, or put away and handed out again: this
        // delay belonged to a use that is over.
        if (!PoolObjectUtils::IsActive(gameObject) || GenerationOf(instance) != generation)
            co_return;
        seconds -= TavroEngine::Time::get_deltaTime();
    }
    if (useParent)
        Despawn(instance, parent);
    else
        Despawn(instance);
}

// Both tests are needed. An instance destroyed without being put away can still have its entry and
// number, so the number alone proves nothing. The number catches reuse: a watch started for 12
// sees 0 after the put-away, or perhaps 15 after the next hand-out, and stops either way.
bool SpawnReserve::InUse(Transform* instance, int32_t generation)
{
    return TavroEngine::Object::op_Implicit(instance) && GenerationOf(instance) == generation;
}

void SpawnReserve::WarnParticleTimeout()
{
    Debug::LogWarning(System::String::New("Pool " + System::String::ToUtf8(poolName) +
                                          ": a particle effect is still alive after " +
                                          std::to_string(particleTimeoutSeconds) + " seconds"));
}

pravik::Routine SpawnReserve::ListenForAudioStop(AudioSource* source, int32_t generation)
{
    Transform* instance = source->get_transform();
    // The source gets one frame after Play before it is first polled.
    co_yield nullptr;
    // InUse stands first so that the source is not asked once the instance is gone or serves
    // another use. The same order holds in the two particle watches.
    while (InUse(instance, generation) && source->get_isPlaying())
        co_yield nullptr;
    if (InUse(instance, generation))
        Despawn(instance);
}

pravik::Routine SpawnReserve::ListenForEmitterDespawn(ParticleEmitter* emitter, int32_t generation)
{
    Transform* instance = emitter->get_transform();
    co_yield nullptr;
    // Emission was only just switched on. Counting at once could find no particles and end the
    // effect before it showed, so the first count waits for a later frame's end.
    co_yield pravik::New<TavroEngine::WaitForEndOfFrame>();
    float elapsed = 0.0f;
    while (InUse(instance, generation) && emitter->get_particleCount() > 0)
    {
        elapsed += TavroEngine::Time::get_deltaTime();
        // Passing the timeout only logs a warning. The loop goes on and the instance stays in use
        // until its particles are gone.
        if (elapsed > particleTimeoutSeconds)
            WarnParticleTimeout();
        co_yield nullptr;
    }
    if (!InUse(instance, generation))
        co_return;
    // Stopped before the put-away, so the instance does not lie in the pool with emission on; the
    // emitter forms of Spawn turn it on again.
    emitter->set_emit(false);
    Despawn(instance);
}

pravik::Routine SpawnReserve::ListenForSystemDespawn(ParticleSystem* system, int32_t generation)
{
    Transform* instance = system->get_transform();
    // A system that has not begun yet could look finished, so the first check comes after its
    // start delay plus a margin: a delay of 1.5 means 1.75 seconds. The elapsed time below starts
    // counting only after this wait.
    co_yield pravik::New<TavroEngine::WaitForSeconds>(system->get_startDelay() + 0.25f);
    float elapsed = 0.0f;
    while (InUse(instance, generation) && system->IsAlive(true))
    {
        // Switched off while still in the same use: the leftover particles are cleared, including
        // those of the systems below, and the watch ends without a Despawn. The instance keeps its
        // entry until someone puts it away.
        if (!system->get_gameObject()->get_activeInHierarchy())
        {
            system->Clear(true);
            co_return;
        }
        elapsed += TavroEngine::Time::get_deltaTime();
        if (elapsed > particleTimeoutSeconds)
            WarnParticleTimeout();
        co_yield nullptr;
    }
    if (InUse(instance, generation))
        Despawn(instance);
}

void SpawnReserve::DespawnAll()
{
    // Works on a copy, because each Despawn removes an entry from spawnedInstances; walking the
    // live list by index would skip instances.
    pravik::Array<Transform*>* copy = spawnedInstances->ToArray();
    for (uint32_t i = 0; i < copy->Length(); ++i)
        Despawn(copy->Data()[i]);
}

bool SpawnReserve::IsSpawned(Transform* instance)
{
    return spawnedInstances->Contains(instance);
}

// Takes in an object this pool did not create, under the first prefab pool whose prefab object
// bears the given name. With despawn set it is stored as put away and gets no generation;
// otherwise it counts as handed out.
void SpawnReserve::Add(Transform* instance, System::String* prefabName, bool despawn, bool reparent)
{
    for (PrefabPool* prefabPool : *prefabPools)
    {
        // A prefab pool without a valid prefab object ends the whole call if it is met before the
        // match, whereas GetPrefabPool merely passes over such an entry.
        if (!TavroEngine::Object::op_Implicit(prefabPool->prefabObject))
        {
            Debug::LogError(System::String::New("Pool " + System::String::ToUtf8(poolName) +
                                                ": a prefab pool has no prefab object; nothing added"));
            return;
        }
        if (SpawnReserveNameOf(prefabPool->prefabObject) != System::String::ToUtf8(prefabName))
            continue;
        prefabPool->AddUnpooled(instance, despawn);
        Info("added " + SpawnReserveNameOf(instance));
        if (reparent)
            instance->set_parent(m_Group);
        // An object that stays active needs the same two entries as a spawned one, or IsSpawned
        // and DespawnAll would not know it.
        if (!despawn)
            MarkSpawned(instance);
        return;
    }
    Debug::LogError(System::String::New("Pool " + System::String::ToUtf8(poolName) + " has no prefab named " +
                                        System::String::ToUtf8(prefabName)));
}

void PreRuntimePoolItem::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    poolName = System::String::New("");
    prefabName = System::String::New("");
    despawnOnStart = true;
}

// Looks the pool up by name and hands this object over. The pool must have registered by then,
// which its Awake does; otherwise an error is logged and the object stays as it is.
void PreRuntimePoolItem::Start()
{
    SpawnReserve* pool = nullptr;
    if (!PoolRegistry::get_Pools()->TryGetValue(poolName, &pool))
    {
        Debug::LogError(System::String::New(SpawnReserveNameOf(get_gameObject()) + " cannot join the pool " +
                                            System::String::ToUtf8(poolName) + ": no such pool"));
        return;
    }
    // keepParent is inverted into Add's reparent flag. With despawnOnStart and keepParent both
    // false, the object stays in use, moves under the pool's group and gets a generation number.
    pool->Add(get_transform(), prefabName, despawnOnStart, !keepParent);
}

// Lists the names of the instances in use in the order they were handed out, separated by commas.
// One that no longer passes the validity test shows as "(none)", and with nothing in use the text
// is empty.
System::String* SpawnReserve::ToString()
{
    std::string text;
    for (Transform* instance : *spawnedInstances)
    {
        if (!text.empty())
            text += ", ";
        text += SpawnReserveNameOf(instance);
    }
    return System::String::New(text);
}

} // namespace game
