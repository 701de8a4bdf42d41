/*
 * Hands out sprite particles from a shared reserve and keeps the live ones in a list ordered by
 * age. Awake must run first: it fills the static state that Spawn and Despawn work on, and Reset
 * drops all of it but the prefab. A spawned particle joins the end of the list and leaves it
 * through Despawn; when the reserve yields nothing, Spawn reuses the one at the front.
 */
#include "game/effects/SpriteParticlePool.h"

#include "game/effects/SpriteParticle.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Transform;

// Static, so one set serves all callers: a later Awake replaces the pool and list of an earlier
// one.
SpriteParticlePool* SpriteParticlePool::Instance = nullptr;
SpawnReserve* SpriteParticlePool::particlePool = nullptr;
System::Collections::Generic::List<SpriteParticle*>* SpriteParticlePool::liveParticles = nullptr;
Transform* SpriteParticlePool::particlePrefab = nullptr;

void SpriteParticlePool::Awake()
{
    Instance = this;
    PoolRegistry::get_Pools()->TryGetValue(System::String::New(kPoolName), &particlePool);
    // A fresh list each time, so that no particle of an earlier scene can be handed out again.
    liveParticles = pravik::New<System::Collections::Generic::List<SpriteParticle*>>();
    auto* prefab = TavroEngine::Resources::Load<TavroEngine::GameObject>(System::String::New(kPrefabPath));
    // A failed load leaves the prefab as it was, perhaps still set from an earlier scene.
    if (Object::op_Implicit(prefab))
        particlePrefab = prefab->get_transform();
}

SpriteParticle* SpriteParticlePool::Spawn()
{
    // Spawning never fails loudly: a burst that gets no particle just ends.
    try
    {
        Transform* instance = pravik::NotNull(particlePool)->Spawn(particlePrefab);
        if (Object::op_Implicit(instance))
        {
            SpriteParticle* particle = instance->GetComponent<SpriteParticle>();
            if (particle == nullptr)
                return nullptr;
            pravik::NotNull(liveParticles)->Add(particle);
            return particle;
        }
        if (pravik::NotNull(liveParticles)->get_Count() == 0)
            return nullptr;
        // Moving the front entry to the end keeps the list in age order without a second entry:
        // with A, B, C live, A is returned and the list becomes B, C, A, so the next call takes B.
        SpriteParticle* oldest = liveParticles->get_Item(0);
        liveParticles->RemoveAt(0);
        liveParticles->Add(oldest);
        return oldest;
    }
    catch (...)
    {
        return nullptr;
    }
}

void SpriteParticlePool::Despawn(SpriteParticle* particle)
{
    try
    {
        // Off the live list first, so that Spawn can't reuse as live a particle that is back in
        // the reserve.
        pravik::NotNull(liveParticles)->Remove(particle);
        Transform* transform = particle->CachedTransform();
        transform->set_parent(pravik::NotNull(particlePool)->get_transform());
        particlePool->Despawn(transform);
    }
    catch (...)
    {
    }
}

void SpriteParticlePool::Reset()
{
    Instance = nullptr;
    particlePool = nullptr;
    liveParticles = nullptr;
}

namespace
{
// Listed so that the unloading of unused assets after a scene load sees
// the particle prefab, which nothing of the scene references, as in use.
pravik::FieldInfo kPoolFields[] = {
    PRAVIK_STATIC_FIELD(SpriteParticlePool, Instance, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SpriteParticlePool, particlePool, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SpriteParticlePool, liveParticles, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SpriteParticlePool, particlePrefab, pravik::kFieldPublic),
};
pravik::MethodInfo kPoolMethods[] = {
    PRAVIK_CTOR(SpriteParticlePool, kPublicMethod),
    PRAVIK_METHOD(SpriteParticlePool, Awake, kPrivateMethod),
    PRAVIK_METHOD(SpriteParticlePool, Spawn, kStaticMethod),
    PRAVIK_METHOD(SpriteParticlePool, Despawn, kStaticMethod),
    PRAVIK_METHOD(SpriteParticlePool, Reset, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpriteParticlePool, {.image = kGameImage,
                                         .name = "SpriteParticlePool",
                                         .fields = kPoolFields,
                                         .methods = kPoolMethods});

} // namespace game
