#pragma once
// DungeonDecorator: the stage scene's effects hub. Traps, units, spells,
// skills and the flow code call its static spawners for short-lived
// feedback: smoke, blood, thrown pieces, sparks, flashes, animated splats,
// floating numbers, beams and markers. Every spawned object animates and
// retires itself; the decorator has no per-frame work. Each spawner reaches
// the scene's decorator (the one that initialised last) for the effects
// root and the gore level; before any decorator has initialised a spawner
// does nothing and says so once in the log.
//
// Gore gates: a gore-1 spawner shows only at gore level >= 1, a gore-2 one
// at >= 2; the level is read once on entry, and a refused spawner leaves no
// object and plays no sound.
//
// The board's battle code names some effects in its own words; those entry
// points (further below) forward to the spawner that shows them. A few
// spawners run through an overridable member so that a test scene can
// watch what its rules ask for.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{
class Component;
class GameObject;
class Material;
class Renderer;
class Transform;
} // namespace TavroEngine

namespace game
{

class GameBehaviour;
class ShockLink;
class SpriteParticle;
class Trap;
class Unit;

enum class GoreGate : int32_t
{
    None = 0,
    Gore1 = 1,
    Gore2 = 2,
};

class DungeonDecorator : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DungeonDecorator, TavroEngine::PravikBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;
    using Color = TavroEngine::Color;
    using String = System::String;

    // The pools, prefabs, sprites, clips and sounds the spawners use.
    static constexpr const char* kEffectsPool = "Effects";
    static constexpr const char* kOverlayPool = "Overlay";
    static constexpr const char* kAnimatedEffectPrefab = "AnimatedEffect";
    static constexpr const char* kFloatingTextPrefab = "FloatingText";
    static constexpr const char* kPickupPrefab = "Pickup";
    static constexpr const char* kOverlayParticlePrefab = "OverlayParticle";

    static constexpr const char* kSmokeSprite = "fx_smoke";
    static constexpr const char* kMistSprite = "fx_mist";
    static constexpr const char* kSpraySprite = "fx_spray";
    static constexpr const char* kSparkSprite = "fx_spark";
    static constexpr const char* kStainFamily = "fx_stain";
    static constexpr const char* kScorchSprite = "fx_scorch";
    static constexpr const char* kFlashFamily = "fx_flash";
    static constexpr const char* kAttachedFlashSprite = "fx_muzzle";
    static constexpr const char* kGoreFlashSprite = "fx_goreflash";
    static constexpr const char* kFadingSprite = "fx_fade";
    static constexpr const char* kStuckProjectileSprite = "fx_arrow";
    static constexpr const char* kRingFamily = "fx_ring";
    static constexpr const char* kBoltSprite = "fx_bolt";
    static constexpr const char* kTouchMarkerSprite = "fx_touch";
    static constexpr const char* kDropletSprite = "fx_droplet";
    static constexpr const char* kGibFamily = "fx_gib";
    static constexpr const char* kChunkSprite = "fx_chunk";
    static constexpr const char* kBreakFamily = "fx_break";
    static constexpr const char* kRubbleFamily = "fx_rubble";
    static constexpr const char* kShardFamily = "fx_shard";
    static constexpr const char* kFleshFamily = "fx_flesh";
    static constexpr const char* kSplatterFamily = "fx_splatter";
    static constexpr const char* kShardBurstFamily = "fx_burstshard";
    static constexpr const char* kRecoilSprite = "fx_recoil";
    static constexpr const char* kOverlaySpraySprite = "fx_screenspray";
    static constexpr const char* kOverlayShardSprite = "fx_screenshard";
    static constexpr const char* kBlinkSprite = "fx_blink";
    static constexpr const char* kDotSprite = "dot";

    static constexpr const char* kBreakSound = "break";
    static constexpr const char* kSplatterSoundGroup = "splatter";
    static constexpr const char* kRubbleSoundGroup = "rubble";
    static constexpr const char* kBloodSplatSound = "splat";
    static constexpr const char* kExplosionSound = "explosion";
    static constexpr const char* kImpactSound = "impact";

    static constexpr const char* kSplashClip = "splash";
    static constexpr const char* kBloodSplatClip = "bloodsplat";
    static constexpr const char* kSplatClip = "splat";
    static constexpr const char* kExplosionClip = "explosion";
    static constexpr const char* kBlastClip = "blast";
    static constexpr const char* kHitClipA = "hit_a";
    static constexpr const char* kHitClipB = "hit_b";
    static constexpr const char* kImpactClip = "impact";
    static constexpr const char* kOrientedClip = "swipe";
    static constexpr const char* kLargeSplatClip = "largesplat";
    static constexpr const char* kSplatVariantClip1 = "splat_v1";
    static constexpr const char* kSplatVariantClip2 = "splat_v2";
    static constexpr const char* kSlashFamily = "slash";
    static constexpr const char* kSplatterClip = "splatter";

    void Ctor();
    // Initialises the decorator as the scene wakes, before any spawner runs.
    void Awake() { Initialize(); }
    void Initialize();
    int32_t get_GoreLevel() { return goreLevel; }
    void set_GoreLevel(int32_t value) { goreLevel = value; }

    // Relays.
    static void FlashScreen(float duration);
    static void SpawnFloatingText(String* text, Vector2 position, Color colour);
    static void SpawnBeamFromPoint(GameBehaviour* source, Unit* target, float damage);
    static void SpawnBeamFromObject(Unit* source, Unit* target, float damage);
    static void SpawnTargetMarker(Trap* target);
    static void SpawnTrapMarker(Trap* trap);

    // Thrown pieces.
    static void SpawnBloodDropletsInArc(Vector2 position, int32_t count, float minAngle, float maxAngle);
    static void SpawnBloodDroplets(Vector2 position, int32_t count);
    static void SpawnDebris(Vector2 position);
    static void SpawnBodyParts(Vector2 position, float speed, String* prefix, int32_t count);
    static void SpawnBodyParts(Vector2 position, float speed, String* prefix);
    static void SpawnGibs(Vector2 position, int32_t count, float minAngle, float maxAngle, float speed);
    static void SpawnChunk(Vector2 position);
    static void SpawnBreakPieces(Vector2 position);
    static void SpawnDebrisJet(Vector2 position, Vector2 direction, int32_t count);
    static void SpawnShards(Vector2 position, int32_t count);
    static void SpawnShrinkingShards(Vector2 position, int32_t count);
    static void SpawnFleshBits(Vector2 position, int32_t count);
    static void SpawnSplatterBurst(Vector2 position, int32_t count);
    static void SpawnRecoilDrop(Vector2 position, Vector2 direction);
    static void SpawnRubble(Vector2 position, int32_t count);
    static void SpawnShardBurst(Vector2 position, float minAngle, float maxAngle, float speed, int32_t count);

    // Smoke, sprays, marks, flashes and attached sprites.
    static void SpawnParticleBurst(int32_t count, Vector2 position, float minAngle, float maxAngle,
                                   float speed, float friction, float height, float verticalSpeed,
                                   float gravity, Color colour, float lifetime, float spin, float endScale,
                                   float scaleDuration, float scaleDelay, float spread, float speedVariance,
                                   float verticalSpeedVariance, float lifetimeVariance);
    static void SpawnSmokeBurst(int32_t count, Vector2 position, float minAngle, float maxAngle, float speed,
                                float friction, float height, float verticalSpeed, float gravity,
                                Color colour, float lifetime, float spin, float endScale, float scaleDuration,
                                float scaleDelay, float spread, float speedVariance,
                                float verticalSpeedVariance, float lifetimeVariance);
    static void SpawnSmokePuff(Vector2 position);
    static void SpawnBloodMist(Vector2 position);
    static void SpawnSmokeCloud(Vector2 position, int32_t count, bool stayBehind, float duration);
    static void SpawnExplosionSmoke(Vector2 position, int32_t count);
    static void SpawnBloodSpurt(Vector2 position, float speed, float angle, int32_t count);
    static void SpawnBloodSpray(Vector2 position, float speed, Vector2 direction, int32_t count);
    static void SpawnSparks(Vector2 position, Color colour);
    static void SpawnBloodStain(Vector2 position, float scale);
    static void SpawnScorchMark(Vector2 position);
    static void SpawnHitFlash(Vector2 position, float scale);
    static void SpawnAttachedFlash(GameBehaviour* owner, float scale);
    static void SpawnGoreParticle(Vector2 position, float scale);
    static void SpawnFadingSprite(Vector2 position);
    static void SpawnIconPop(TavroEngine::Component* owner, String* spriteName, float lifetime);
    static void SpawnStuckProjectile(Unit* unit, Vector2 direction);
    static void SpawnRingBurst(Vector2 position);
    static void SpawnBolt(Vector2 endA, Vector2 endB);
    static void SpawnTouchMarker(Vector2 position);

    // Animated effects.
    static void SpawnSplash(Vector2 position);
    static void SpawnBloodSplat(Vector2 position);
    static void SpawnSplatAnimation(Vector2 position);
    static void SpawnExplosion(Vector2 position, int32_t sortingOrder);
    static void SpawnSmokeBlast(Vector2 position, int32_t sortingOrder);
    static void SpawnAnimation(String* clip, Vector2 position, int32_t sortingOrder, bool randomRotation);
    static void SpawnHitAnimation(Vector2 position, bool variant);
    static void SpawnImpact(Vector2 position);
    static void SpawnTintedSplash(Vector2 position);
    static void SpawnOrientedAnimation(Vector2 position, float angle);
    static void SpawnLargeSplat(Vector2 position);
    static void SpawnSplatVariant(Vector2 position, bool large);
    static void SpawnSlashSplat(Vector2 position);
    static void SpawnFollowingAnimation(GameBehaviour* target, String* clip);
    static void SpawnFlyingPickup(Vector2 position, GameBehaviour* target);

    // Overlay effects (HUD, menus, stage window): never gated.
    static void SpawnScreenBloodSpray(Vector2 position, float speed, Vector2 direction, int32_t count);
    static void SpawnScreenDebris(Vector2 position, float speed, Vector2 direction, int32_t count,
                                  bool gravity);
    static void SpawnScreenSpray(Vector2 position, float speed, Vector2 direction, int32_t count,
                                 bool gravity);
    static void SpawnScreenShards(Vector2 position, float speed, Vector2 direction, int32_t count,
                                  bool gravity, TavroEngine::Transform* parent);
    static void SpawnScreenBlink(Vector2 position);
    static void SpawnScreenSmoke(TavroEngine::Vector3 position, float speed, Vector2 direction, float scale,
                                 int32_t count, int32_t sortingOrder);
    static void SpawnScreenSprite(String* spriteName, Vector2 position, TavroEngine::Vector3 scale);

    // The battle code's names for its effects, each shown by a spawner above.
    static void SpawnFloatingText(String* text, float x, float y, Color colour);
    static void SpawnBloodDrop(Vector2 position, float scale); // a blood stain
    static void SpawnBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                 float speed);                                                 // gibs
    static void SpawnGorePieces(String* sprite, int32_t count, Vector2 position, float speed); // body parts
    static void SpawnBoneBits(int32_t count, Vector2 position);                                // rubble
    static void SpawnFallDebris(String* sprite, int32_t count, Vector2 position);              // body parts
    static void SpawnScatter(int32_t count, Vector2 position, float angleFrom, float angleTo,
                             float speed);                            // a shard burst
    static void SpawnDeathBurst(Vector2 position);                    // a splatter burst
    static void SpawnVanishEffect(float x, float y);                  // a smoke puff
    static void SpawnKindEffect(int32_t number, Vector2 position);    // shards
    static void SpawnTypeThreeParticle(bool large, Vector2 position); // a splat variant
    static void SpawnTypeFourParticle(Vector2 position);              // a large splat
    // The effect a type-7 condition carries back to its source (a flying pickup).
    static void SpawnConditionEffect(GameBehaviour* source, float x, float y);
    static void SpawnBuildDust(float x, float y); // a smoke puff around a new building
    static void ShowDisabledEffect(Trap* trap);   // the trap marker
    // Bolts that deal their damage when they end: from a trap (or any board
    // object) to a unit, and from unit to unit (shock links).
    static void SpawnLightning(GameBehaviour* source, Unit* target, float damage);
    static void SpawnChainLightning(Unit* source, Unit* target, float damage);
    // count smoke puffs blown along the angle (degrees) at the speed factor;
    // none below gore 2.
    static void SpawnSmoke(int32_t count, float x, float y, float speedFactor, float angle);
    static void SpawnMuzzleFlash(float x, float y, Color colour);              // a fading flash
    static void SpawnDebris(float x, float y, float angleFrom, float angleTo); // 2 to 5 droplets in the arc
    static void SpawnSpark(float x, float y);                                  // sparks
    static void SpawnSparkBurst(float x, float y, float strength);             // a hit flash of that scale
    static void SpawnSplinters(int32_t count, float x, float y);               // rubble with its sound
    static void SpawnDustPuff(int32_t count, float x, float y);                // a staying smoke cloud
    static void SpawnBlastEffect(float x, float y, float angle);               // the oriented swipe
    static void SpawnShockWave(bool large, float x, float y);                  // the ring burst
    static void SpawnCrushStreak(float fromX, float fromY, float toX, float toY); // a bolt sprite
    static void SpawnShieldBreak(Vector2 position);                               // break pieces
    static void SpawnDust(Vector2 position);       // a small staying smoke cloud
    static void SpawnHeavyHit(Vector2 position);   // the hit animation's first clip
    static void SpawnRageEffect(Vector2 position); // a ring burst
    static void SpawnBurst(Vector2 position);      // seven shards
    // One thrown piece of the kind (1: rubble, else a chunk) under the
    // parent at the local point, lifted by the height factor, at the velocity.
    static void SpawnParticle(int32_t kind, TavroEngine::Transform* parent, Vector2 point, float heightFactor,
                              Vector2 velocity);
    // One pooled sprite particle: from the position along the angle
    // (degrees) at the speed, drawn at the size, turning at the spin
    // (degrees a second), tinted, fading out over its lifetime (seconds).
    static void SpawnParticle(Vector2 position, float angle, float size, float speed, float spin,
                              Color colour, float lifetime);
    // The marker effect of the number at a point: a pulse on the cell the
    // player just chose.
    static void SpawnMarkerEffect(int32_t number, float x, float y);
    // The windows' and the scene changes' names for overlay effects.
    static void EmitSprite(int32_t count, int32_t sortingOrder, TavroEngine::Vector3 position, float speed,
                           Vector2 direction, float scale);                           // overlay smoke
    static void EmitFlash(String* sprite, Vector2 point, TavroEngine::Vector3 scale); // an overlay sprite
    static void EmitDust(int32_t count, Vector2 position, float speed, Vector2 direction); // an overlay spray
    static void EmitParticlesA(int32_t count, Vector2 position, float speed,
                               Vector2 direction); // an overlay blood spray
    static void EmitParticlesB(int32_t count, int32_t gravity, Vector2 position, float speed,
                               Vector2 direction); // overlay debris, falling when the flag is set

    // The projectiles' and the rolling hazard's names for effects: sparks
    // thrown along a direction at a speed, a hit marked on a unit, a flash
    // of sparks, puffs and shards at a point, pieces and particles thrown
    // along a direction (size factor per particle), debris at random angles
    // and the animated blast.
    static void EmitSparks(int32_t count, Vector2 point, float speed, Vector2 direction);
    static void EmitOnUnit(Unit* unit, Vector2 direction);
    static void EmitSparkBurst(int32_t kind, int32_t count, bool bright, Vector2 point, float scale);
    static void EmitPuffs(int32_t count, Vector2 point);
    static void EmitBurst(int32_t count, Vector2 point);
    static void EmitDirectedBurst(int32_t count, Vector2 point, Vector2 direction);
    static void EmitDirectedParticles(int32_t count, float size, Vector2 point, Vector2 direction);
    static void SpawnDebris(int32_t count, Vector2 point);
    static void PlayBlast(Vector2 point, int32_t sortingOrder);

    static DungeonDecorator* Instance; // the decorator that initialised last; null until one has

    TavroEngine::Transform* effectsRoot;
    pravik::Object* sceneReferenceA;
    pravik::Object* sceneReferenceB;
    TavroEngine::GameObject* beamPrefab;
    pravik::Object* sceneReferenceC;
    pravik::Object* sceneReferenceD;
    TavroEngine::GameObject* trapMarkerPrefab;
    TavroEngine::GameObject* targetMarkerPrefab;
    TavroEngine::Renderer* firstRenderer;
    TavroEngine::Material* firstMaterial;
    TavroEngine::Renderer* secondRenderer;
    TavroEngine::Material* secondMaterial;
    int32_t goreLevel;

    // The decorator the spawners reach, or null (logged once) before any
    // has initialised.
    static DungeonDecorator* Live();
    // Whether the gate lets an effect show now (false without a decorator).
    static bool Allows(GoreGate gate);
    // Particles of the particle pool: parented to the effects root (or the
    // given parent), sprite set by name when one is given, placed. Null when
    // the pool gives none.
    static SpriteParticle* TakeParticle(String* sprite, TavroEngine::Transform* parent = nullptr);
    static SpriteParticle* TakeParticle(const char* sprite);
    // The managed text of one of the hub's fixed names, made once.
    static String* Name(const char* text);
    // An instance of the named prefab of the named pool; null when the pool
    // gives none or the scene has no such pool or prefab (an effect never
    // breaks the game code that asked for it).
    static TavroEngine::Transform* SpawnPooled(const char* pool, const char* prefab);
    // A family's numbered sprite: prefix followed by the decimal number.
    static String* Numbered(const char* prefix, int32_t number);
    static String* Numbered(String* prefix, int32_t number);
    // The shared draws: U[a, b] inclusive, integer m..n inclusive, x var v,
    // an offset of +-d and a random direction.
    static float Uniform(float a, float b);
    static int32_t Integer(int32_t m, int32_t n);
    static float Vary(float x, float v);
    static Vector2 Offset(float d);
    static Vector2 RandomDirection();
    static Vector2 Direction(float radians);

protected:
    // Overridable pieces a test scene may watch.
    virtual void ShowFloatingText(String* text, float x, float y, Color colour);
    virtual void ShowBloodSplat(Vector2 position);
    virtual void ShowBloodStain(Vector2 position, float scale);
    virtual void ShowGibs(Vector2 position, int32_t count, float minAngle, float maxAngle, float speed);
    virtual void ShowBodyParts(Vector2 position, float speed, String* prefix, int32_t count);
    virtual void ShowGoreParticle(Vector2 position, float scale);
    virtual void ShowRubble(Vector2 position, int32_t count);
    virtual void ShowShardBurst(Vector2 position, float minAngle, float maxAngle, float speed, int32_t count);
    virtual void ShowSplatterBurst(Vector2 position, int32_t count);
    virtual void ShowSmokePuff(Vector2 position);
    virtual void ShowShards(Vector2 position, int32_t count);
    virtual void ShowSplatVariant(Vector2 position, bool large);
    virtual void ShowLargeSplat(Vector2 position);
    virtual void ShowFlyingPickup(Vector2 position, GameBehaviour* target);
    virtual void ShowTrapMarker(Trap* trap);
    virtual void ShowTargetMarker(Trap* target);
    virtual void ShowFollowingAnimation(GameBehaviour* target, String* clip);
    virtual void ShowExplosionSmoke(Vector2 position, int32_t count);
    virtual void ShowSplatAnimation(Vector2 position);
    virtual void ShowSmokeBurst(int32_t count, Vector2 position, float minAngle, float maxAngle, float speed,
                                float friction, float height, float verticalSpeed, float gravity,
                                Color colour, float lifetime, float spin, float endScale, float scaleDuration,
                                float scaleDelay, float spread, float speedVariance,
                                float verticalSpeedVariance, float lifetimeVariance);
    virtual void ShowExplosion(Vector2 position, int32_t sortingOrder);
    virtual void ShowIconPop(TavroEngine::Component* owner, String* spriteName, float lifetime);
    virtual void ShowTintedSplash(Vector2 position);
    virtual void ShowImpact(Vector2 position);
    virtual void ShowSplash(Vector2 position);
    virtual void ShowBolt(Vector2 endA, Vector2 endB);
    virtual void ShowDebris(Vector2 position);
    // The battle code's names, each showing its spawner.
    virtual void ShowBloodDrop(Vector2 position, float scale);
    virtual void ShowBloodPieces(int32_t count, Vector2 position, float angleFrom, float angleTo,
                                 float speed);
    virtual void ShowGorePieces(String* sprite, int32_t count, Vector2 position, float speed);
    virtual void ShowBoneBits(int32_t count, Vector2 position);
    virtual void ShowFallDebris(String* sprite, int32_t count, Vector2 position);
    virtual void ShowScatter(int32_t count, Vector2 position, float angleFrom, float angleTo, float speed);
    virtual void ShowDeathBurst(Vector2 position);
    virtual void ShowVanishEffect(float x, float y);
    virtual void ShowKindEffect(int32_t number, Vector2 position);
    virtual void ShowTypeThreeParticle(bool large, Vector2 position);
    virtual void ShowTypeFourParticle(Vector2 position);
    virtual void ShowConditionEffect(GameBehaviour* source, float x, float y);
    virtual void ShowBuildDust(float x, float y);
    virtual void ShowDisabledTrap(Trap* trap);
    virtual void ShowShieldBreak(Vector2 position);
    virtual void ShowWalkDust(Vector2 position);
    virtual void ShowHeavyHit(Vector2 position);
    virtual void ShowRageEffect(Vector2 position);
    virtual void ShowBurst(Vector2 position);
    virtual void ShowSprite(int32_t count, int32_t sortingOrder, TavroEngine::Vector3 position, float speed,
                            Vector2 direction, float scale);
    virtual void ShowFlash(String* sprite, Vector2 point, TavroEngine::Vector3 scale);
    virtual void ShowDust(int32_t count, Vector2 position, float speed, Vector2 direction);
    virtual void ShowParticlesA(int32_t count, Vector2 position, float speed, Vector2 direction);
    virtual void ShowParticlesB(int32_t count, int32_t gravity, Vector2 position, float speed,
                                Vector2 direction);
    virtual void ShowParticle(int32_t kind, TavroEngine::Transform* parent, Vector2 point, float heightFactor,
                              Vector2 velocity);
    virtual void ShowSpriteParticle(Vector2 position, float angle, float size, float speed, float spin,
                                    Color colour, float lifetime);
    virtual void ShowMarkerEffect(int32_t number, float x, float y);

private:
    // A beam clone under the effects root; null (the damage dealt at once)
    // when the scene has no beam.
    static ShockLink* MakeBeam(Unit* target, float damage);
    static bool s_MissingLogged;
};

} // namespace game
