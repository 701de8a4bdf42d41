#pragma once
// DungeonDecorator: the stage scene's effects hub. Units, traps and spells
// call its static spawners for short-lived feedback (blood, gore, dust,
// vanishing puffs, floating text); each reaches the scene's decorator (the
// one that initialised last) and does nothing while there is none. The
// spawners' pieces are the decorator's own overridable members, one per
// spawner; this holds the ones the battle's units call.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class GameBehaviour;
class Trap;
class Unit;

// The settings of one smoke burst.
struct SmokeBurst
{
    TavroEngine::Vector2 position;
    int32_t count;
    float angleFrom, angleTo; // degrees
    float speed, friction, height;
    TavroEngine::Color colour;
    float lifetime, spin, endScale, scaleDuration, scaleDelay, spread, verticalSpeedVariance;
};

class DungeonDecorator : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DungeonDecorator, TavroEngine::PravikBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    // Makes this the decorator the spawners reach.
    void Initialize() { Instance = this; }

    static void SpawnFloatingText(System::String* text, float x, float y, TavroEngine::Color colour);
    static void SpawnBloodSplat(Vector2 position);
    static void SpawnBloodDrop(Vector2 position, float scale);
    static void SpawnBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                 float speed);
    static void SpawnGorePieces(System::String* sprite, int32_t count, Vector2 position, float speed);
    static void SpawnGoreParticle(Vector2 position, float size);
    static void SpawnBoneBits(int32_t count, Vector2 position);
    static void SpawnFallDebris(System::String* sprite, int32_t count, Vector2 position);
    static void SpawnScatter(int32_t count, Vector2 position, float angleFrom, float angleTo, float speed);
    static void SpawnDeathBurst(Vector2 position);
    static void SpawnVanishEffect(float x, float y);
    static void SpawnKindEffect(int32_t number, Vector2 position);
    static void SpawnTypeThreeParticle(bool large, Vector2 position);
    static void SpawnTypeFourParticle(Vector2 position);
    // The effect a type-7 condition carries back to its source when its unit dies.
    static void SpawnConditionEffect(GameBehaviour* source, float x, float y);
    // 10 to 14 dust particles around a new building.
    static void SpawnBuildDust(float x, float y);
    // The disabled-trap effect, attached to the trap.
    static void ShowDisabledEffect(Trap* trap);

    // The named animation playing on and following the unit (skills' heal
    // and condition marks).
    static void SpawnFollowingAnimation(System::String* animation, Unit* unit);
    // count smoke bursts of an explosion at the position.
    static void SpawnExplosionSmoke(int32_t count, Vector2 position);
    // A destroyed structure: count rubble pieces, the splat animation, and
    // smoke bursts (count, angles, speed, friction, height, colour,
    // lifetime, spin, end scale, scale duration and delay, spread, vertical
    // speed variance).
    static void SpawnRubble(Vector2 position, int32_t count);
    static void SpawnSplatAnimation(Vector2 position);
    static void SpawnSmokeBurst(const SmokeBurst& burst);

    // The spells' effects.
    // An explosion drawn at the sorting order.
    static void SpawnExplosion(Vector2 position, int32_t sortingOrder);
    // An icon popping over the unit for the seconds.
    static void SpawnIconPop(Unit* unit, System::String* sprite, float seconds);
    static void SpawnTintedSplash(Vector2 position);
    static void SpawnImpact(Vector2 position);
    static void SpawnSplash(Vector2 position);
    // count shards thrown between the angles (degrees).
    static void SpawnShardBurst(Vector2 position, float angleFrom, float angleTo, float speed, int32_t count);
    static void SpawnBolt(Vector2 from, Vector2 to);
    static void SpawnDebris(Vector2 position);
    static void SpawnBloodStain(Vector2 position, float scale);
    static void SpawnBodyParts(Vector2 position, System::String* spritePrefix, int32_t count, float speed);
    // The marker over a trap a spell acts on.
    static void SpawnTargetMarker(Trap* trap);

    // The unit kinds' effects: a broken shield, a dust puff, a heavy hit,
    // a rage burst, the seven-particle burst a beam starts with.
    static void SpawnShieldBreak(Vector2 position);
    static void SpawnDust(Vector2 position);
    static void SpawnHeavyHit(Vector2 position);
    static void SpawnRageEffect(Vector2 position);
    static void SpawnBurst(Vector2 position);

    // The windows' and the scene changes' effects.
    // count debris sprites (the sprite's number) from the point, thrown
    // along the direction at the speed; the size is the piece's scale.
    static void EmitSprite(int32_t count, int32_t sprite, TavroEngine::Vector3 position, float speed,
                           Vector2 direction, float size);
    // The named flash sprite at the point, at the scale.
    static void EmitFlash(System::String* name, Vector2 point, TavroEngine::Vector3 scale);
    // Dust, and two particle kinds, from the point along the direction; the
    // spread is how far the particles scatter.
    static void EmitDust(int32_t count, Vector2 position, float spread, Vector2 direction);
    static void EmitParticlesA(int32_t count, Vector2 position, float spread, Vector2 direction);
    static void EmitParticlesB(int32_t count, int32_t flag, Vector2 position, float spread,
                               Vector2 direction);
    // One pooled sprite particle of the kind under the parent, at the local
    // point, with the height factor and the velocity (a stage button's
    // breaking lock throws 16 of kind 1).
    static void SpawnParticle(int32_t kind, TavroEngine::Transform* parent, Vector2 point, float heightFactor,
                              Vector2 velocity);

    static DungeonDecorator* Instance; // null until a decorator initialised

protected:
    virtual void ShowFloatingText(System::String*, float, float, TavroEngine::Color) {}
    virtual void ShowBloodSplat(Vector2) {}
    virtual void ShowBloodDrop(Vector2, float) {}
    virtual void ShowBloodPieces(int32_t, Vector2, float, float, float) {}
    virtual void ShowGorePieces(System::String*, int32_t, Vector2, float) {}
    virtual void ShowGoreParticle(Vector2, float) {}
    virtual void ShowBoneBits(int32_t, Vector2) {}
    virtual void ShowFallDebris(System::String*, int32_t, Vector2) {}
    virtual void ShowScatter(int32_t, Vector2, float, float, float) {}
    virtual void ShowDeathBurst(Vector2) {}
    virtual void ShowVanishEffect(float, float) {}
    virtual void ShowKindEffect(int32_t, Vector2) {}
    virtual void ShowTypeThreeParticle(bool, Vector2) {}
    virtual void ShowTypeFourParticle(Vector2) {}
    virtual void ShowConditionEffect(GameBehaviour*, float, float) {}
    virtual void ShowBuildDust(float, float) {}
    virtual void ShowDisabledTrap(Trap*) {}
    virtual void ShowFollowingAnimation(System::String*, Unit*) {}
    virtual void ShowExplosionSmoke(int32_t, Vector2) {}
    virtual void ShowRubble(Vector2, int32_t) {}
    virtual void ShowSplatAnimation(Vector2) {}
    virtual void ShowSmokeBurst(const SmokeBurst&) {}
    virtual void ShowExplosion(Vector2, int32_t) {}
    virtual void ShowIconPop(Unit*, System::String*, float) {}
    virtual void ShowTintedSplash(Vector2) {}
    virtual void ShowImpact(Vector2) {}
    virtual void ShowSplash(Vector2) {}
    virtual void ShowShardBurst(Vector2, float, float, float, int32_t) {}
    virtual void ShowBolt(Vector2, Vector2) {}
    virtual void ShowDebris(Vector2) {}
    virtual void ShowBloodStain(Vector2, float) {}
    virtual void ShowBodyParts(Vector2, System::String*, int32_t, float) {}
    virtual void ShowTargetMarker(Trap*) {}
    virtual void ShowShieldBreak(Vector2) {}
    virtual void ShowWalkDust(Vector2) {}
    virtual void ShowHeavyHit(Vector2) {}
    virtual void ShowRageEffect(Vector2) {}
    virtual void ShowBurst(Vector2) {}
    virtual void ShowSprite(int32_t, int32_t, TavroEngine::Vector3, float, Vector2, float) {}
    virtual void ShowFlash(System::String*, Vector2, TavroEngine::Vector3) {}
    virtual void ShowDust(int32_t, Vector2, float, Vector2) {}
    virtual void ShowParticlesA(int32_t, Vector2, float, Vector2) {}
    virtual void ShowParticlesB(int32_t, int32_t, Vector2, float, Vector2) {}
    virtual void ShowParticle(int32_t, TavroEngine::Transform*, Vector2, float, Vector2) {}

private:
    static DungeonDecorator* Live();
};

} // namespace game
