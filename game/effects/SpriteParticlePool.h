#pragma once
// SpriteParticlePool: the scene's owner of the sprite particles: the pool
// they come from, the prefab they are made of and the live ones, oldest
// first. When the pool is at its limit, Spawn hands back the oldest live
// particle (its caller's Init resets it), so a burst never waits.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class SpawnReserve;
class SpriteParticle;

class SpriteParticlePool final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SpriteParticlePool, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPoolName = "Effects";
    static constexpr const char* kPrefabPath = "Prefabs/SpriteParticle";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Awake();

    // A particle, or null when the pool can give none and no particle lives.
    static SpriteParticle* Spawn();
    static void Despawn(SpriteParticle* particle);
    // Drops the scene's pool and live list; Spawn gives null until the next
    // scene's pool wakes. The prefab stays.
    static void Reset();

    static SpriteParticlePool* Instance;
    static SpawnReserve* particlePool;
    static System::Collections::Generic::List<SpriteParticle*>* liveParticles;
    static TavroEngine::Transform* particlePrefab;
};

} // namespace game
