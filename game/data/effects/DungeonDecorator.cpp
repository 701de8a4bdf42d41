/*
 * Turns static effect requests into virtual calls on one shared decorator, and describes the class
 * to the managed runtime. A static entry point asks Live for the shared Instance and, if it gets a
 * pointer, passes its arguments unchanged and in the same order to the matching Show member. The
 * base Show members have empty bodies, so a request has a visible result only when the live
 * object's class overrides the member. Initialize must have run on a decorator first; requests
 * made before that are dropped, not queued for later. The tables at the end list the members the
 * runtime can look up.
 */
#include "game/data/effects/DungeonDecorator.h"

#include "game/battle/board/GameBehaviour.h"
#include "game/battle/traps/Trap.h"
#include "game/battle/units/Unit.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

// Initialize overwrites this without looking at the old value, so with two decorators the second
// one to initialise receives the requests and the first gets none from then on.
DungeonDecorator* DungeonDecorator::Instance = nullptr;

// The single gate in front of the Show members. Spawners go through it instead of reading Instance
// themselves, so the rule for when a decorator may be used is kept in one place.
DungeonDecorator* DungeonDecorator::Live()
{
    // The engine object's own conversion to bool decides here, not a bare pointer comparison, so a
    // pointer that is not null can still be turned down. Callers get either a usable decorator or
    // a real null, which is why a plain if on the result is enough for them.
    return TavroEngine::Object::op_Implicit(Instance) ? Instance : nullptr;
}

// The pattern the other spawners repeat: the decorator is looked up afresh on every call and the
// pointer lives only inside the if. Keeping it between calls would miss a decorator that
// initialises later. Nothing is returned, so a caller cannot tell a shown effect from a dropped
// one.
void DungeonDecorator::SpawnFloatingText(System::String* text, float x, float y, TavroEngine::Color colour)
{
    if (DungeonDecorator* d = Live())
        d->ShowFloatingText(text, x, y, colour);
}

void DungeonDecorator::SpawnBloodSplat(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodSplat(position);
}

void DungeonDecorator::SpawnBloodDrop(Vector2 position, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodDrop(position, scale);
}

// Neither the count nor the angles are checked or put in order here. A count of 0 or an angleFrom
// above angleTo reaches the override as it is, so the override has to cope with it.
void DungeonDecorator::SpawnBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                        float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodPieces(count, position, angleFrom, angleTo, speed);
}

void DungeonDecorator::SpawnGorePieces(System::String* sprite, int32_t count, Vector2 position, float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowGorePieces(sprite, count, position, speed);
}

void DungeonDecorator::SpawnGoreParticle(Vector2 position, float size)
{
    if (DungeonDecorator* d = Live())
        d->ShowGoreParticle(position, size);
}

void DungeonDecorator::SpawnBoneBits(int32_t count, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBoneBits(count, position);
}

void DungeonDecorator::SpawnFallDebris(System::String* sprite, int32_t count, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowFallDebris(sprite, count, position);
}

void DungeonDecorator::SpawnScatter(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                    float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowScatter(count, position, angleFrom, angleTo, speed);
}

void DungeonDecorator::SpawnDeathBurst(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowDeathBurst(position);
}

void DungeonDecorator::SpawnVanishEffect(float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowVanishEffect(x, y);
}

// The number is passed on without a range check, so an override that uses it as an index must do
// its own checking.
void DungeonDecorator::SpawnKindEffect(int32_t number, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowKindEffect(number, position);
}

void DungeonDecorator::SpawnTypeThreeParticle(bool large, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTypeThreeParticle(large, position);
}

void DungeonDecorator::SpawnTypeFourParticle(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTypeFourParticle(position);
}

// The source is handed on without a null test; the test above it concerns the decorator alone. The
// same holds for the trap, unit and transform pointers that other spawners take.
void DungeonDecorator::SpawnConditionEffect(GameBehaviour* source, float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowConditionEffect(source, x, y);
}

void DungeonDecorator::SpawnBuildDust(float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowBuildDust(x, y);
}

// The one static entry point here whose name starts with Show. It belongs with the spawners and is
// not a virtual member: the member to override is ShowDisabledTrap.
void DungeonDecorator::ShowDisabledEffect(Trap* trap)
{
    if (DungeonDecorator* d = Live())
        d->ShowDisabledTrap(trap);
}

void DungeonDecorator::SpawnFollowingAnimation(System::String* animation, Unit* unit)
{
    if (DungeonDecorator* d = Live())
        d->ShowFollowingAnimation(animation, unit);
}

// Takes the count first and the position second, while SpawnRubble takes them the other way round.
// Keep the order of each when adding a call or an override.
void DungeonDecorator::SpawnExplosionSmoke(int32_t count, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowExplosionSmoke(count, position);
}

void DungeonDecorator::SpawnRubble(Vector2 position, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowRubble(position, count);
}

void DungeonDecorator::SpawnSplatAnimation(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplatAnimation(position);
}

// The settings travel by reference down to the override. A caller may pass a temporary, so an
// override that needs them after it returns has to keep its own copy.
void DungeonDecorator::SpawnSmokeBurst(const SmokeBurst& burst)
{
    if (DungeonDecorator* d = Live())
        d->ShowSmokeBurst(burst);
}

void DungeonDecorator::SpawnExplosion(Vector2 position, int32_t sortingOrder)
{
    if (DungeonDecorator* d = Live())
        d->ShowExplosion(position, sortingOrder);
}

void DungeonDecorator::SpawnIconPop(Unit* unit, System::String* sprite, float seconds)
{
    if (DungeonDecorator* d = Live())
        d->ShowIconPop(unit, sprite, seconds);
}

void DungeonDecorator::SpawnTintedSplash(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTintedSplash(position);
}

void DungeonDecorator::SpawnImpact(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowImpact(position);
}

void DungeonDecorator::SpawnSplash(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplash(position);
}

// The count comes last here, after the speed, unlike in SpawnBloodPieces and SpawnScatter, where
// it comes first. Numeric arguments convert silently between int and float, so a call written in
// the wrong order can go unnoticed.
void DungeonDecorator::SpawnShardBurst(Vector2 position, float angleFrom, float angleTo, float speed,
                                       int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowShardBurst(position, angleFrom, angleTo, speed, count);
}

void DungeonDecorator::SpawnBolt(Vector2 from, Vector2 to)
{
    if (DungeonDecorator* d = Live())
        d->ShowBolt(from, to);
}

void DungeonDecorator::SpawnDebris(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowDebris(position);
}

void DungeonDecorator::SpawnShieldBreak(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowShieldBreak(position);
}

// Leads to ShowWalkDust, not to ShowDust. ShowDust is the member behind EmitDust, which also takes
// a count, a spread and a direction, so overriding the wrong one leaves this puff without a
// picture.
void DungeonDecorator::SpawnDust(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowWalkDust(position);
}

void DungeonDecorator::SpawnHeavyHit(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowHeavyHit(position);
}

void DungeonDecorator::SpawnRageEffect(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowRageEffect(position);
}

void DungeonDecorator::SpawnBurst(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBurst(position);
}

void DungeonDecorator::SpawnBloodStain(Vector2 position, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodStain(position, scale);
}

void DungeonDecorator::SpawnBodyParts(Vector2 position, System::String* spritePrefix, int32_t count,
                                      float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowBodyParts(position, spritePrefix, count, speed);
}

void DungeonDecorator::SpawnTargetMarker(Trap* trap)
{
    if (DungeonDecorator* d = Live())
        d->ShowTargetMarker(trap);
}

// The Emit spawners drop their prefix in the same way as the Spawn ones: EmitSprite ends in
// ShowSprite and EmitFlash in ShowFlash. The position is a Vector3 here but the direction stays a
// Vector2.
void DungeonDecorator::EmitSprite(int32_t count, int32_t sprite, TavroEngine::Vector3 position, float speed,
                                  Vector2 direction, float size)
{
    if (DungeonDecorator* d = Live())
        d->ShowSprite(count, sprite, position, speed, direction, size);
}

void DungeonDecorator::EmitFlash(System::String* name, Vector2 point, TavroEngine::Vector3 scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowFlash(name, point, scale);
}

void DungeonDecorator::EmitDust(int32_t count, Vector2 position, float spread, Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowDust(count, position, spread, direction);
}

void DungeonDecorator::EmitParticlesA(int32_t count, Vector2 position, float spread, Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticlesA(count, position, spread, direction);
}

void DungeonDecorator::EmitParticlesB(int32_t count, int32_t flag, Vector2 position, float spread,
                                      Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticlesB(count, flag, position, spread, direction);
}

// The point is local to the parent, so the parent and the point belong together: the same point
// under another parent lands somewhere else.
void DungeonDecorator::SpawnParticle(int32_t kind, TavroEngine::Transform* parent, Vector2 point,
                                     float heightFactor, Vector2 velocity)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticle(kind, parent, point, heightFactor, velocity);
}

namespace
{
// Publishes the static Instance under its C++ name, so renaming the member means changing this row
// too.
pravik::FieldInfo kDecoratorFields[] = {
    PRAVIK_STATIC_FIELD(DungeonDecorator, Instance, pravik::kFieldPublic),
};
// Initialize and the constructor are registered as instance methods and the remaining rows as
// static ones. The Show members have no rows: they are reached by C++ virtual dispatch from the
// spawners, so a new override needs no entry here.
pravik::MethodInfo kDecoratorMethods[] = {
    PRAVIK_CTOR(DungeonDecorator, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, Initialize, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFloatingText, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodSplat, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodDrop, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodPieces, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnGorePieces, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnGoreParticle, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBoneBits, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFallDebris, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScatter, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnDeathBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnVanishEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnKindEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTypeThreeParticle, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTypeFourParticle, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnConditionEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBuildDust, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, EmitSprite, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, EmitFlash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, EmitDust, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, EmitParticlesA, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, EmitParticlesB, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnParticle, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, ShowDisabledEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFollowingAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnExplosionSmoke, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRubble, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplatAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnExplosion, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnIconPop, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTintedSplash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnImpact, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShardBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBolt, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnDebris, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodStain, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBodyParts, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTargetMarker, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShieldBreak, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnDust, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnHeavyHit, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRageEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBurst, kStaticMethod),
};
} // namespace

// Joins the two tables to the class. They are defined above because the designated initialisers
// refer to them by name.
PRAVIK_DEFINE_CLASS(DungeonDecorator, {.image = kGameImage,
                                       .name = "DungeonDecorator",
                                       .fields = kDecoratorFields,
                                       .methods = kDecoratorMethods});

} // namespace game
