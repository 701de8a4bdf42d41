/*
 * Turns requests from game code into short-lived scene effects, either by building one from a pool
 * or prefab or by passing the request to another spawner with its arguments rearranged. Many entry
 * points are static: they fetch the current decorator through Live and call a virtual Show method
 * on it, so an override sees the request before anything appears. Initialize publishes the
 * decorator and copies the gore level that Allows tests, so it has to run before those spawners
 * can show anything. Two paths work without a decorator: the screen flash goes to GameFlowManager,
 * and a lightning bolt still deals its damage when no beam can be made. Particles, names and
 * random draws come from small shared helpers, and the tables at the end describe the class to the
 * runtime.
 */
#include "game/effects/DungeonDecorator.h"

#include <cmath>
#include <iterator>
#include <string>

#include "game/board/GameBehaviour.h"
#include "game/effects/FloatingText.h"
#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/effects/TargetMarker.h"
#include "game/effects/TrapMarker.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Trap.h"
#include "game/types/GameUtil.h"
#include "game/units/ShockLink.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Transform;

// Set by Initialize and not cleared here, so code should reach it through Live, which tests it on
// each call, rather than use the pointer directly.
DungeonDecorator* DungeonDecorator::Instance = nullptr;
// One flag for all spawners. Nothing here resets it, so the warning appears at most once per run,
// even if a later scene also lacks a decorator.
bool DungeonDecorator::s_MissingLogged = false;

namespace
{
constexpr const char* kNoDecoratorText =
    "DungeonDecorator: an effect was asked for before the scene's decorator initialised; effects are skipped";
} // namespace

// Construction alone does not make the decorator reachable; Instance stays as it was until
// Initialize runs.
void DungeonDecorator::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
}

// Running this on a second decorator simply replaces the first as the target of the static
// spawners. It can run again on the same object, which then picks up the player's current gore
// option.
void DungeonDecorator::Initialize()
{
    Instance = this;
    // Each renderer and material pair is optional and handled on its own. If either half is unset,
    // the renderer keeps the material it already has.
    if (Object::op_Implicit(firstRenderer) && Object::op_Implicit(firstMaterial))
        firstRenderer->set_material(firstMaterial);
    if (Object::op_Implicit(secondRenderer) && Object::op_Implicit(secondMaterial))
        secondRenderer->set_material(secondMaterial);
    // This is a copy: the gates compare against goreLevel, so a change to the player's option has
    // no effect on them until set_GoreLevel or another Initialize stores it here.
    goreLevel = PlayerOptions::GetGoreLevel();
}

DungeonDecorator* DungeonDecorator::Live()
{
    // Testing with op_Implicit and returning a plain nullptr below lets callers use an ordinary
    // null check on the result.
    if (Object::op_Implicit(Instance))
        return Instance;
    // A spawner before any decorator would dereference nothing: skip the
    // effect, and say so once rather than on every hit of a battle.
    if (!s_MissingLogged)
    {
        // The flag is shared, so whichever effect is asked for first uses up the only warning.
        s_MissingLogged = true;
        TavroEngine::Debug::LogWarning(String::New(kNoDecoratorText));
    }
    return nullptr;
}

// The gate's enum value is the lowest level that passes. At goreLevel 1, Gore1 passes (1 >= 1) and
// Gore2 does not (1 >= 2). Without a decorator the answer is false even for None, so a caller that
// gets true knows Live returned a decorator.
bool DungeonDecorator::Allows(GoreGate gate)
{
    DungeonDecorator* d = Live();
    return d != nullptr && d->goreLevel >= int32_t(gate);
}

// Live is asked before the pool, so no particle is taken when there is no effects root to hang it
// on. The particle comes back without a position, motion or lifetime set here; callers such as
// ShowParticle set these straight away. Callers must handle null.
SpriteParticle* DungeonDecorator::TakeParticle(String* sprite, Transform* parent)
{
    DungeonDecorator* d = Live();
    if (d == nullptr)
        return nullptr;
    SpriteParticle* particle = SpriteParticlePool::Spawn();
    if (particle == nullptr)
        return nullptr;
    // A null parent means the effects root, so callers without a special parent can leave the
    // argument out.
    particle->CachedTransform()->set_parent(parent != nullptr ? parent : d->effectsRoot);
    // With no name given, the particle keeps whatever sprite it came out of the pool with.
    if (sprite != nullptr)
        pravik::NotNull(particle->sprite)->SetSpriteByName(sprite);
    return particle;
}

SpriteParticle* DungeonDecorator::TakeParticle(const char* sprite)
{
    // The conditional has type String*, so this picks the other overload and does not call itself.
    // A null text stays null and so leaves the sprite unchanged.
    return TakeParticle(sprite != nullptr ? Name(sprite) : nullptr);
}

namespace
{
// The fixed names in use, each made once; static data, so the collector sees them.
struct NamedText
{
    // Compared by address, not by content, so it must point to text that lives and stays unchanged
    // for the whole run, such as the header's constants.
    const char* text;
    System::String* managed;
};
// Only the first g_NameCount entries are filled. Entries are added at the end and never removed,
// so a managed string stored here stays referenced.
NamedText g_Names[96];
int32_t g_NameCount = 0;
} // namespace

// Searches the table for the same pointer and makes the string on the first miss. Equal texts at
// different addresses get separate entries. Do not pass a temporary buffer: its address could
// later hold other text, and the old string would be returned for it.
System::String* DungeonDecorator::Name(const char* text)
{
    for (int32_t i = 0; i < g_NameCount; ++i)
        if (g_Names[i].text == text)
            return g_Names[i].managed;
    String* made = String::New(text);
    // Once all 96 places are taken, a new text still gets a correct string, but it is made afresh
    // on each call instead of being remembered.
    if (g_NameCount < int32_t(std::size(g_Names)))
        g_Names[g_NameCount++] = {text, made};
    return made;
}

// Resolves the pool, then the prefab, then the instance, and gives null at the first step that
// fails. A wrong pool or prefab name therefore shows up only as a missing effect, with no log
// entry from here.
Transform* DungeonDecorator::SpawnPooled(const char* pool, const char* prefab)
{
    SpawnReserve* reserve = nullptr;
    if (!PoolRegistry::get_Pools()->TryGetValue(String::New(pool), &reserve) || !Object::op_Implicit(reserve))
        return nullptr;
    String* name = String::New(prefab);
    // The prefab is looked up before Spawn is called, so Spawn is asked only for names the reserve
    // holds.
    if (reserve->prefabs == nullptr || !reserve->prefabs->ContainsKey(name))
        return nullptr;
    Transform* instance = reserve->Spawn(name);
    // An instance that fails the engine's validity test is turned into a plain null, so callers
    // need only one kind of check.
    return Object::op_Implicit(instance) ? instance : nullptr;
}

// The number is appended without padding: "fx_rubble" and 4 give "fx_rubble4". A new string is
// made on each call; the joined text is a temporary, so it could not be cached by address through
// Name.
System::String* DungeonDecorator::Numbered(const char* prefix, int32_t number)
{
    return String::New(std::string(prefix) + std::to_string(number));
}

// For a prefix that is already managed text, such as a unit's sprite name; it goes through UTF-8
// so the number can be joined in the same way.
System::String* DungeonDecorator::Numbered(String* prefix, int32_t number)
{
    return String::New(String::ToUtf8(prefix) + std::to_string(number));
}

float DungeonDecorator::Uniform(float a, float b)
{
    return TavroEngine::Random::Range(a, b);
}

// Integer(1, 6) asks for Range(1, 7) and so draws 1 to 6. Keep n below the largest int32_t, since
// n + 1 would overflow.
int32_t DungeonDecorator::Integer(int32_t m, int32_t n)
{
    // The engine's integer range leaves out its upper bound.
    return TavroEngine::Random::Range(m, n + 1);
}

// The variation is a fraction of x, not an amount: x = 10 with v = 0.2 gives 8 to 12. An x of 0
// stays 0 whatever v is.
float DungeonDecorator::Vary(float x, float v)
{
    return x * (1.0f + Uniform(-v, v));
}

// The axes are drawn separately, so points fill a square, not a disc. With d = 2 a corner such as
// (2, 2) lies about 2.83 away from the centre.
TavroEngine::Vector2 DungeonDecorator::Offset(float d)
{
    // Drawn into a local first because C++ does not fix the order in which arguments are
    // evaluated; two draws inside one call could swap x and y between builds using the same random
    // seed.
    const float x = Uniform(-d, d);
    return Vector2(x, Uniform(-d, d));
}

// Gives a vector of length 1: 0 is (1, 0) and a quarter turn is (0, 1). The spawners' angles are
// in degrees, so convert first, as ShowSpriteParticle does.
TavroEngine::Vector2 DungeonDecorator::Direction(float radians)
{
    return Vector2(std::cos(radians), std::sin(radians));
}

TavroEngine::Vector2 DungeonDecorator::RandomDirection()
{
    // The upper bound is 2 pi rounded, so the draw covers one full turn.
    return Direction(Uniform(0.0f, 6.28319f));
}

// Relays.

void DungeonDecorator::FlashScreen(float duration)
{
    // This relay uses the flow manager instead of Live, so it works with no decorator in the scene
    // and does not trigger the missing-decorator warning.
    if (GameFlowManager* flow = GameFlowManager::Instance; Object::op_Implicit(flow))
        flow->FlashScreen(duration);
}

void DungeonDecorator::SpawnFloatingText(String* text, Vector2 position, Color colour)
{
    if (DungeonDecorator* d = Live())
        d->ShowFloatingText(text, position.x, position.y, colour);
}

// Both SpawnFloatingText forms end here, so an override sees each text asked for while a decorator
// is live, including those that the game-over test would drop.
void DungeonDecorator::ShowFloatingText(String* text, float x, float y, Color colour)
{
    // Has to come before gameOver is read, so that the flag is read from initialised globals.
    GameGlobals::EnsureConstructed();
    // New texts stop once the game is over; texts already on screen are not touched by this.
    if (GameGlobals::gameOver)
        return;
    Transform* instance = SpawnPooled(kEffectsPool, kFloatingTextPrefab);
    if (!Object::op_Implicit(instance))
        return;
    if (FloatingText* floating = instance->GetComponent<FloatingText>(); Object::op_Implicit(floating))
        floating->Show(text, x, y, colour.r, colour.g, colour.b, colour.a);
}

// Decides who deals the damage. When a beam is returned, the caller must attach it, since the
// damage travels with that call. When null is returned, the damage has either been dealt here or
// there was no valid target to receive it, so the caller must do nothing more.
ShockLink* DungeonDecorator::MakeBeam(Unit* target, float damage)
{
    // Without a valid target there is nothing to hit, so neither a beam nor damage results.
    if (!Object::op_Implicit(target))
        return nullptr;
    DungeonDecorator* d = Live();
    ShockLink* beam = nullptr;
    if (d != nullptr && Object::op_Implicit(d->beamPrefab))
        if (auto* clone = Object::Instantiate<TavroEngine::GameObject>(d->beamPrefab);
            Object::op_Implicit(clone))
            beam = clone->GetComponent<ShockLink>();
    // One test covers every way of having no beam: no decorator, no prefab, a failed clone, or a
    // clone without a ShockLink component.
    if (!Object::op_Implicit(beam))
    {
        // The bolt is the damage: a scene without the beam still deals it.
        target->TakeDamage(1, 0, ShockLink::kDamageKind, damage);
        // Null tells the caller not to attach anything, which keeps the damage from being dealt
        // twice.
        return nullptr;
    }
    // d cannot be null here, because a beam is only looked for when Live gave a decorator.
    beam->get_transform()->set_parent(d->effectsRoot);
    return beam;
}

// The damage is handed over in Attach, so the target is not hurt by this function itself unless
// MakeBeam fell back to direct damage.
void DungeonDecorator::SpawnBeamFromPoint(GameBehaviour* source, Unit* target, float damage)
{
    if (ShockLink* beam = MakeBeam(target, damage))
        beam->Attach(source, target, damage);
}

void DungeonDecorator::SpawnBeamFromObject(Unit* source, Unit* target, float damage)
{
    if (ShockLink* beam = MakeBeam(target, damage))
        beam->AttachBetween(source, target, damage);
}

void DungeonDecorator::SpawnTargetMarker(Trap* target)
{
    if (DungeonDecorator* d = Live())
        d->ShowTargetMarker(target);
}

void DungeonDecorator::ShowTargetMarker(Trap* target)
{
    // The marker is a child of the effects root, not of the trap; it learns its trap only through
    // Attach. If no marker could be made, nothing is shown.
    if (auto* marker = GameUtil::InstantiateAsChild<TargetMarker>(targetMarkerPrefab, effectsRoot))
        marker->Attach(target);
}

void DungeonDecorator::SpawnTrapMarker(Trap* trap)
{
    if (DungeonDecorator* d = Live())
        d->ShowTrapMarker(trap);
}

void DungeonDecorator::ShowTrapMarker(Trap* trap)
{
    // Disabled traps arrive here too, through ShowDisabledTrap and SpawnTrapMarker.
    if (auto* marker = GameUtil::InstantiateAsChild<TrapMarker>(trapMarkerPrefab, effectsRoot))
        marker->Attach(trap);
}

// The battle code's names.

void DungeonDecorator::SpawnFloatingText(String* text, float x, float y, Color colour)
{
    SpawnFloatingText(text, Vector2(x, y), colour);
}

// No gore gate is tested at this level, so an override of ShowBloodDrop is called at any gore
// level. The same holds for the battle-name spawners that follow this pattern of Live and then
// Show.
void DungeonDecorator::SpawnBloodDrop(Vector2 position, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodDrop(position, scale);
}

void DungeonDecorator::ShowBloodDrop(Vector2 position, float scale)
{
    SpawnBloodStain(position, scale);
}

void DungeonDecorator::SpawnBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                        float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodPieces(count, position, angleFrom, angleTo, speed);
}

void DungeonDecorator::ShowBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                       float speed)
{
    // The position moves ahead of the count here; the angles and speed keep their order.
    SpawnGibs(position, count, angleFrom, angleTo, speed);
}

void DungeonDecorator::SpawnGorePieces(String* sprite, int32_t count, Vector2 position, float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowGorePieces(sprite, count, position, speed);
}

void DungeonDecorator::ShowGorePieces(String* sprite, int32_t count, Vector2 position, float speed)
{
    // Speed and count change places relative to this method's own list. Both are numbers that
    // convert into each other silently, so a swap would compile and throw the wrong number of
    // pieces at the wrong speed.
    SpawnBodyParts(position, speed, sprite, count);
}

void DungeonDecorator::SpawnBoneBits(int32_t count, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBoneBits(count, position);
}

void DungeonDecorator::ShowBoneBits(int32_t count, Vector2 position)
{
    SpawnRubble(position, count);
}

void DungeonDecorator::SpawnFallDebris(String* sprite, int32_t count, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowFallDebris(sprite, count, position);
}

void DungeonDecorator::ShowFallDebris(String* sprite, int32_t count, Vector2 position)
{
    // Pieces tumbling into a pit: the body parts at a slow throw.
    SpawnBodyParts(position, 1.0f, sprite, count);
}

void DungeonDecorator::SpawnScatter(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                    float speed)
{
    if (DungeonDecorator* d = Live())
        d->ShowScatter(count, position, angleFrom, angleTo, speed);
}

void DungeonDecorator::ShowScatter(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                   float speed)
{
    // The count goes last, behind three floats. Passing it in this method's own order would still
    // convert without an error, so check the order by hand when editing.
    SpawnShardBurst(position, angleFrom, angleTo, speed, count);
}

void DungeonDecorator::SpawnDeathBurst(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowDeathBurst(position);
}

void DungeonDecorator::ShowDeathBurst(Vector2 position)
{
    // The burst size is fixed at 3; callers have no say in it.
    SpawnSplatterBurst(position, 3);
}

void DungeonDecorator::SpawnVanishEffect(float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowVanishEffect(x, y);
}

void DungeonDecorator::ShowVanishEffect(float x, float y)
{
    SpawnSmokePuff(Vector2(x, y));
}

void DungeonDecorator::SpawnKindEffect(int32_t number, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowKindEffect(number, position);
}

void DungeonDecorator::ShowKindEffect(int32_t number, Vector2 position)
{
    // The number becomes the count of shards, so a kind of 5 asks for five shards. It does not
    // select a different look.
    SpawnShards(position, number);
}

void DungeonDecorator::SpawnTypeThreeParticle(bool large, Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTypeThreeParticle(large, position);
}

void DungeonDecorator::ShowTypeThreeParticle(bool large, Vector2 position)
{
    SpawnSplatVariant(position, large);
}

void DungeonDecorator::SpawnTypeFourParticle(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTypeFourParticle(position);
}

void DungeonDecorator::ShowTypeFourParticle(Vector2 position)
{
    SpawnLargeSplat(position);
}

void DungeonDecorator::SpawnConditionEffect(GameBehaviour* source, float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowConditionEffect(source, x, y);
}

void DungeonDecorator::ShowConditionEffect(GameBehaviour* source, float x, float y)
{
    // The source is passed as the pickup's target: the effect starts at the given point and flies
    // to the object that caused it.
    SpawnFlyingPickup(Vector2(x, y), source);
}

void DungeonDecorator::SpawnBuildDust(float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowBuildDust(x, y);
}

void DungeonDecorator::ShowBuildDust(float x, float y)
{
    SpawnSmokePuff(Vector2(x, y));
}

// Despite its Show prefix this is a static entry point; the overridable member is
// ShowDisabledTrap. The request then passes through SpawnTrapMarker, so an override of
// ShowTrapMarker sees it as well.
void DungeonDecorator::ShowDisabledEffect(Trap* trap)
{
    if (DungeonDecorator* d = Live())
        d->ShowDisabledTrap(trap);
}

void DungeonDecorator::ShowDisabledTrap(Trap* trap)
{
    SpawnTrapMarker(trap);
}

void DungeonDecorator::SpawnShieldBreak(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowShieldBreak(position);
}

void DungeonDecorator::ShowShieldBreak(Vector2 position)
{
    SpawnBreakPieces(position);
}

void DungeonDecorator::SpawnDust(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowWalkDust(position);
}

void DungeonDecorator::ShowWalkDust(Vector2 position)
{
    // One puff, staying behind, with a duration of 1. SpawnDustPuff uses the same spawner with the
    // caller's count and a duration of 1.5.
    SpawnSmokeCloud(position, 1, true, 1.0f);
}

void DungeonDecorator::SpawnHeavyHit(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowHeavyHit(position);
}

void DungeonDecorator::ShowHeavyHit(Vector2 position)
{
    SpawnHitAnimation(position, true);
}

void DungeonDecorator::SpawnRageEffect(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowRageEffect(position);
}

void DungeonDecorator::ShowRageEffect(Vector2 position)
{
    SpawnRingBurst(position);
}

void DungeonDecorator::SpawnBurst(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBurst(position);
}

void DungeonDecorator::ShowBurst(Vector2 position)
{
    // Uses the same spawner as ShowKindEffect, with the count fixed at 7.
    SpawnShards(position, 7);
}

void DungeonDecorator::SpawnLightning(GameBehaviour* source, Unit* target, float damage)
{
    // There is deliberately no Live check as in the neighbouring spawners: MakeBeam deals the
    // damage even without a decorator, and returning early here would lose it.
    SpawnBeamFromPoint(source, target, damage);
}

void DungeonDecorator::SpawnChainLightning(Unit* source, Unit* target, float damage)
{
    SpawnBeamFromObject(source, target, damage);
}

// The angle is the middle of a cone 30 degrees wide, and the speed factor scales a base speed of
// 0.3. An angle of 90 with a factor of 2 gives directions from 75 to 105 degrees at a speed of
// 0.6. The spin is drawn once per call, so the whole burst is given the same value.
void DungeonDecorator::SpawnSmoke(int32_t count, float x, float y, float speedFactor, float angle)
{
    // A count of zero or less is refused here, before the spin is drawn or the burst is asked for.
    if (!Allows(GoreGate::Gore2) || count < 1)
        return;
    // A short cone of puffs along the angle, slowing, growing and fading.
    SpawnSmokeBurst(count, Vector2(x, y), angle - 15.0f, angle + 15.0f, 0.3f * speedFactor, 1.0f, 0.01f, 0.0f,
                    0.0f, Color(1.0f, 1.0f, 1.0f, 0.8f), 1.2f, Uniform(120.0f, 240.0f), 0.0f, 0.8f, 0.3f,
                    0.03f, 0.3f, 0.0f, 0.2f);
}

void DungeonDecorator::SpawnMuzzleFlash(float x, float y, Color colour)
{
    SpawnFadingSprite(Vector2(x, y));
    (void)colour; // the flash sprite carries its own colour
}

// One of three overloads named SpawnDebris; the others take a position alone, or a count and a
// point. This one draws the number of droplets, and only after the gate has passed.
void DungeonDecorator::SpawnDebris(float x, float y, float angleFrom, float angleTo)
{
    if (Allows(GoreGate::Gore2))
        SpawnBloodDropletsInArc(Vector2(x, y), Integer(2, 5), angleFrom, angleTo);
}

void DungeonDecorator::SpawnSpark(float x, float y)
{
    SpawnSparks(Vector2(x, y), Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void DungeonDecorator::SpawnSparkBurst(float x, float y, float strength)
{
    SpawnHitFlash(Vector2(x, y), strength);
}

void DungeonDecorator::SpawnSplinters(int32_t count, float x, float y)
{
    SpawnRubble(Vector2(x, y), count);
}

void DungeonDecorator::SpawnDustPuff(int32_t count, float x, float y)
{
    SpawnSmokeCloud(Vector2(x, y), count, true, 1.5f);
}

void DungeonDecorator::SpawnBlastEffect(float x, float y, float angle)
{
    SpawnOrientedAnimation(Vector2(x, y), angle);
}

void DungeonDecorator::SpawnShockWave(bool large, float x, float y)
{
    (void)large; // one ring burst for both sizes
    SpawnRingBurst(Vector2(x, y));
}

void DungeonDecorator::SpawnCrushStreak(float fromX, float fromY, float toX, float toY)
{
    SpawnBolt(Vector2(fromX, fromY), Vector2(toX, toY));
}

void DungeonDecorator::SpawnParticle(int32_t kind, Transform* parent, Vector2 point, float heightFactor,
                                     Vector2 velocity)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticle(kind, parent, point, heightFactor, velocity);
}

void DungeonDecorator::ShowParticle(int32_t kind, Transform* parent, Vector2 point, float heightFactor,
                                    Vector2 velocity)
{
    // Kind 1 picks one of the six sprites "fx_rubble1" to "fx_rubble6" at random. Any other kind,
    // including 0 and negative numbers, uses the single chunk sprite, whose string is cached by
    // Name.
    String* sprite = kind == 1 ? Numbered(kRubbleFamily, Integer(1, 6)) : Name(kChunkSprite);
    SpriteParticle* piece = TakeParticle(sprite, parent);
    // Null covers both a missing decorator and a pool that gave no particle; the piece is then
    // just dropped.
    if (piece == nullptr)
        return;
    piece->set_Position(point.x, point.y);
    piece->Init(Color(1.0f, 1.0f, 1.0f, 1.0f), velocity, heightFactor, 1.0f, 2.0f, -25.0f, 1.5f);
    // The range spans zero, so pieces turn in either direction.
    piece->SetSpin(Uniform(-500.0f, 500.0f));
    // The two values add up to the 1.5 passed last to Init, where ShowSpriteParticle passes the
    // lifetime; look at both calls when changing either.
    piece->FadeOutFrom(0.5f, 1.0f);
}

void DungeonDecorator::SpawnParticle(Vector2 position, float angle, float size, float speed, float spin,
                                     Color colour, float lifetime)
{
    if (DungeonDecorator* d = Live())
        d->ShowSpriteParticle(position, angle, size, speed, spin, colour, lifetime);
}

void DungeonDecorator::ShowSpriteParticle(Vector2 position, float angle, float size, float speed, float spin,
                                          Color colour, float lifetime)
{
    SpriteParticle* particle = TakeParticle(kDotSprite);
    if (particle == nullptr)
        return;
    particle->set_Position(position.x, position.y);
    // The angle is converted from degrees and the unit direction is scaled by the speed. An angle
    // of 90 with a speed of 3 gives a velocity of about (0, 3), and the fourth argument becomes 6,
    // as it grows in step with the speed.
    particle->Init(colour, Direction(angle * (3.14159265f / 180.0f)) * speed, 0.0f, 2.0f * speed, 0.0f, 0.0f,
                   lifetime);
    particle->SetSpin(spin);
    particle->SetSortingOrder(11);
    // The size is set as the scale on all three axes, so 1 is the sprite's own size and 0 makes it
    // vanish.
    particle->CachedTransform()->set_localScale(TavroEngine::Vector3(size, size, size));
    // The fade gets the same lifetime as Init, so the particle is faded out as its time ends.
    particle->FadeOut(lifetime);
}

void DungeonDecorator::SpawnMarkerEffect(int32_t number, float x, float y)
{
    if (DungeonDecorator* d = Live())
        d->ShowMarkerEffect(number, x, y);
}

// The number is left unnamed because it is not used: any value shows the same touch marker. An
// override still receives it.
void DungeonDecorator::ShowMarkerEffect(int32_t, float x, float y)
{
    SpawnTouchMarker(Vector2(x, y));
}

void DungeonDecorator::EmitSprite(int32_t count, int32_t sortingOrder, TavroEngine::Vector3 position,
                                  float speed, Vector2 direction, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowSprite(count, sortingOrder, position, speed, direction, scale);
}

void DungeonDecorator::ShowSprite(int32_t count, int32_t sortingOrder, TavroEngine::Vector3 position,
                                  float speed, Vector2 direction, float scale)
{
    // Count and sorting order come last and both are int32_t, so the compiler cannot catch a swap
    // of the two.
    SpawnScreenSmoke(position, speed, direction, scale, count, sortingOrder);
}

void DungeonDecorator::EmitFlash(String* sprite, Vector2 point, TavroEngine::Vector3 scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowFlash(sprite, point, scale);
}

void DungeonDecorator::ShowFlash(String* sprite, Vector2 point, TavroEngine::Vector3 scale)
{
    SpawnScreenSprite(sprite, point, scale);
}

void DungeonDecorator::EmitDust(int32_t count, Vector2 position, float speed, Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowDust(count, position, speed, direction);
}

void DungeonDecorator::ShowDust(int32_t count, Vector2 position, float speed, Vector2 direction)
{
    // The last argument keeps gravity off for this spray. ShowParticlesB is the variant where the
    // caller decides.
    SpawnScreenSpray(position, speed, direction, count, false);
}

void DungeonDecorator::EmitParticlesA(int32_t count, Vector2 position, float speed, Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticlesA(count, position, speed, direction);
}

void DungeonDecorator::ShowParticlesA(int32_t count, Vector2 position, float speed, Vector2 direction)
{
    SpawnScreenBloodSpray(position, speed, direction, count);
}

void DungeonDecorator::EmitParticlesB(int32_t count, int32_t gravity, Vector2 position, float speed,
                                      Vector2 direction)
{
    if (DungeonDecorator* d = Live())
        d->ShowParticlesB(count, gravity, position, speed, direction);
}

void DungeonDecorator::ShowParticlesB(int32_t count, int32_t gravity, Vector2 position, float speed,
                                      Vector2 direction)
{
    // The integer works as a flag: 0 means no gravity and any other value, negative ones included,
    // turns it on. Its size has no effect.
    SpawnScreenDebris(position, speed, direction, count, gravity != 0);
}

namespace
{
// Lists the instance fields in the order in which the header declares them. goreLevel is marked
// private here although it is a public C++ member. The statics Instance and s_MissingLogged are
// not listed.
pravik::FieldInfo kDecoratorFields[] = {
    PRAVIK_FIELD(DungeonDecorator, effectsRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, sceneReferenceA, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, sceneReferenceB, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, beamPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, sceneReferenceC, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, sceneReferenceD, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, trapMarkerPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, targetMarkerPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, firstRenderer, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, firstMaterial, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, secondRenderer, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, secondMaterial, pravik::kFieldPublic),
    PRAVIK_FIELD(DungeonDecorator, goreLevel, pravik::kFieldPrivate),
};

using D = DungeonDecorator;
using V2 = TavroEngine::Vector2;
using Str = System::String;

// Names with several C++ overloads use PRAVIK_METHOD_AS with a static_cast, because the bare
// member name would be ambiguous. SpawnParticle is therefore listed twice under one name, while
// SpawnFloatingText, SpawnDebris and SpawnBodyParts expose only the chosen signature. Giving a
// plainly listed method a second overload means changing its entry to this form.
pravik::MethodInfo kDecoratorMethods[] = {
    PRAVIK_CTOR(DungeonDecorator, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, Awake, kPrivateMethod),
    PRAVIK_METHOD(DungeonDecorator, Initialize, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, get_GoreLevel, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, set_GoreLevel, kPublicMethod),
    PRAVIK_METHOD(DungeonDecorator, FlashScreen, kStaticMethod),
    PRAVIK_METHOD_AS("SpawnFloatingText",
                     static_cast<void (*)(Str*, V2, TavroEngine::Color)>(&D::SpawnFloatingText),
                     kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBeamFromPoint, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBeamFromObject, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTargetMarker, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTrapMarker, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodDropletsInArc, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodDroplets, kStaticMethod),
    PRAVIK_METHOD_AS("SpawnDebris", static_cast<void (*)(V2)>(&D::SpawnDebris), kStaticMethod),
    PRAVIK_METHOD_AS("SpawnBodyParts", static_cast<void (*)(V2, float, Str*, int32_t)>(&D::SpawnBodyParts),
                     kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnGibs, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnChunk, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBreakPieces, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnDebrisJet, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShards, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShrinkingShards, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFleshBits, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplatterBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRecoilDrop, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRubble, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShardBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnParticleBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSmokeBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSmokePuff, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodMist, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSmokeCloud, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnExplosionSmoke, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodSpurt, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodSpray, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSparks, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodStain, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScorchMark, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnHitFlash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnAttachedFlash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnGoreParticle, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFadingSprite, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnIconPop, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnStuckProjectile, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRingBurst, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBolt, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTouchMarker, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBloodSplat, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplatAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnExplosion, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSmokeBlast, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnHitAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnImpact, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnTintedSplash, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnOrientedAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnLargeSplat, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSplatVariant, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnSlashSplat, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFollowingAnimation, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnFlyingPickup, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenBloodSpray, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenDebris, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenSpray, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenShards, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenBlink, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenSmoke, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnScreenSprite, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnShieldBreak, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnDust, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnHeavyHit, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnRageEffect, kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnBurst, kStaticMethod),
    PRAVIK_METHOD_AS(
        "SpawnParticle",
        static_cast<void (*)(int32_t, TavroEngine::Transform*, V2, float, V2)>(&D::SpawnParticle),
        kStaticMethod),
    PRAVIK_METHOD_AS(
        "SpawnParticle",
        static_cast<void (*)(V2, float, float, float, float, TavroEngine::Color, float)>(&D::SpawnParticle),
        kStaticMethod),
    PRAVIK_METHOD(DungeonDecorator, SpawnMarkerEffect, kStaticMethod),
};
} // namespace

// Joins the two tables above to the class; a field or method left out of them is not part of this
// description, even though C++ code can still use it.
PRAVIK_DEFINE_CLASS(DungeonDecorator, {.image = kGameImage,
                                       .name = "DungeonDecorator",
                                       .fields = kDecoratorFields,
                                       .methods = kDecoratorMethods});

} // namespace game
