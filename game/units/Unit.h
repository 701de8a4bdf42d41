#pragma once
// Unit: the creature that walks and fights on the dungeon board. Invaders
// (side 1) follow their route's flow field toward its exits and fight what
// stands in their way; defenders (side 0) guard a home position. Traps hurt,
// push, stun and afflict units through the operations below. A unit is a
// prefab instance the field manager spawns; it destroys its own game object
// after death.
//
// The class is written in four files: life (start, update, death and its
// presentation, here and in Unit.cpp), movement and height (UnitMovement),
// the AI states and actions (UnitAI), damage, hit points and conditions
// (UnitDamage).
#include <algorithm>
#include <cstdint>

#include "game/units/Condition.h"
#include "game/units/SkillTargeting.h"
#include "game/units/UnitAction.h"
#include "game/units/UnitBase.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
} // namespace TavroEngine

namespace game
{

class EntityInfo;
class Route;
class Tile;
class Trap;
class px2dAnimClip;
class px2dSpriteAnimator;
class px2dUIProgressBar;

class Unit : public UnitBase
{
    PRAVIK_OBJECT(Unit, UnitBase)
public:
    using Vector2 = TavroEngine::Vector2;
    using Vector3 = TavroEngine::Vector3;
    template <typename T> using List = System::Collections::Generic::List<T>;

    // Unit.Side: the stored sides and the relative values only target filters use.
    enum class Side : int32_t
    {
        Defender = 0,
        Invader = 1,
        Ally = 2,
        Opponent = 3,
    };

    // States (Unit.SetState).
    static constexpr int32_t kWalking = 0, kKnocked = 1, kActing = 3, kStunned = 5, kDead = 6, kGuarding = 7,
                             kChasing = 8, kAttacking = 9, kReturning = 10, kResume = 11;
    // Death reasons (Unit.Kill).
    static constexpr int32_t kKilled = 0, kFell = 1, kEscaped = 2, kBuriedByBarricade = 3, kReleased = 4,
                             kOffFloor = 5, kReplaced = 6, kThrownAgainstImpact = 7;
    static constexpr int32_t kGroundLayer = 15, kFlyingLayer = 18, kStructureLayer = 23;
    // Pieces of the tile set's gore a fall into a pit scatters.
    static constexpr int32_t kFallDebrisPieces = 9;

    void Ctor();

    // Life (Unit.cpp).
    void Start();
    void Update();
    void Kill(int32_t reason);
    void Remove();
    void PlayDeathEffects(int32_t reason);
    void AttachObject(TavroEngine::GameObject* attached);
    bool get_IsDead() override { return state == kDead; }

    // Accessors other parts of the battle read.
    EntityInfo* get_EntityInfo() { return entityInfo; }
    // What the selection window shows as its strength: 0 without an attack,
    // else the larger of its two damages.
    float GetInfoStrength() { return attackCount < 1 ? 0.0f : std::max(physicalDamage, magicDamage); }
    int32_t get_Variant() { return variant; }
    int32_t get_State() { return state; }
    TavroEngine::Component* get_Target() { return target; }
    // The unit vector of the picture's heading (z rotation of the visual - 90 degrees).
    Vector2 get_Facing();
    bool HasRangedAttack();
    Vector2 get_HomePosition() { return homePosition; }
    void set_HomePosition(Vector2 value) { homePosition = value; }
    bool get_ReachedLink() { return reachedLink; }
    void set_ReachedLink(bool value) { reachedLink = value; }
    bool get_FollowsLink() { return routeHasLink && reachedLink; }
    bool get_IsFlying();
    int32_t get_SourceId() { return sourceId; }
    float get_Speed() { return measuredSpeed; }
    float get_StunTime() { return stunTime; }
    bool get_IsStunned() { return stunTime > 0.0f; }
    bool get_IsFalling() { return falling; }
    void set_HoldingTrap(Trap* trap) { holdingTrap = trap; }

    // Movement, height and knockback (UnitMovement.cpp).
    void Steer(Vector2 direction);
    void SteerToward(Vector2 point);
    virtual void WalkRoute(Tile* tile);
    // The state-0 step with the flow field chosen: the flying one or the ground one.
    void FollowRoute(Tile* tile, bool flying);
    void UpdateSeparation(TavroEngine::Rigidbody2D* rigidbody);
    Vector2 AvoidColliders(TavroEngine::CircleCollider2D* collider, Vector2 wanted);
    void UpdateHeight(Tile* tile);
    float get_Height() override { return height; }
    void set_Height(float value) override;
    void UpdateKnocked(Tile* tile);
    void ApplyKnockback(float directionX, float directionY, float strength, float lift);
    void KnockbackNextFrame(float directionX, float directionY, float strength, float lift);

    // AI states, targets and actions (UnitAI.cpp).
    void SetState(int32_t newState);
    void Stun(float seconds);
    void PlayAnimation(int32_t id);
    void PlayAnimationAtFrameRate(int32_t id, float framesPerSecond);
    bool HasAnimation(int32_t id);
    void TickSkillCooldowns();
    bool TryAcquireTarget();
    bool TrySelectSkill();
    void UseSelectedSkill();
    void ExecuteSelectedSkill();
    virtual void UpdateGuarding();
    void UpdateChasing();
    void UpdateAttacking();
    void UpdateReturning();
    virtual void OnAnimationCompleted(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip);
    virtual void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame);

    // Damage, hit points and conditions (UnitDamage.cpp).
    bool TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount) override;
    float get_HP() override { return hp; }
    void set_HP(float value) override;
    bool ShouldPlayHurtSound(int32_t hitKind);
    void RestartHitFlash();
    TavroEngine::Color GetTintColor();
    void RecordDamageSource(int32_t id);
    int32_t get_ComboCount();
    // A condition of a type outside 0-11 is refused with an error log.
    void AddCondition(Condition* condition);
    void AddConditionIfAbsent(Condition* condition);
    void RecalculateConditionModifiers();
    void UpdateConditions();
    void SetConditionEffect(int32_t slot, TavroEngine::GameObject* effect);
    bool HasConditionEffect(int32_t slot);
    void RemoveConditionEffect(int32_t slot);
    bool get_IsLargeKind();
    bool HasCondition(int32_t type) { return conditions->Data()[type] != nullptr; }

    // The pool and prefab the health bars come from.
    static constexpr const char* kHealthBarPool = "Effects";
    static constexpr const char* kHealthBarPrefab = "HealthBar";

    // Hooks of the unit kinds; empty here.
    virtual void OnKilled(int32_t reason);
    virtual void OnHPLost(float newHP, float oldHP);

    // Routines started by name.
    pravik::Routine RemoveRoutine();
    pravik::Routine CorpseFadeRoutine();
    pravik::Routine FallRoutine();
    pravik::Routine HitFlashRoutine();
    pravik::Routine HurtSoundCooldownRoutine();
    pravik::Routine KnockbackNextFrameRoutine(TavroEngine::Vector4 push);

    // The board's spawner fills these before the first frame; the names
    // the spawner knows them by.
    void SetSpawnPoint(float x, float y) { homePosition = Vector2(x, y); }

    // Prefab references.
    px2dSpriteAnimator* animator;
    TavroEngine::Transform* visual; // carries the picture: heading as z rotation, height as local position
    int32_t variant;                // the unit's form: animation table and display name
    EntityInfo* entityInfo;         // from kind, at start
    // Identity and basic stats.
    int32_t kind;
    int32_t side; // 0 defender, 1 invader
    float baseSpeed;
    float speed; // baseSpeed x the conditions' speed factors, world units a second
    float actionPace;
    float damageTakenFactor;
    Vector2 velocity; // steering velocity
    float maxHP;
    float hp;
    float physicalDamage;
    float magicDamage;
    float regeneration; // hit points a second
    float baseHeight;   // -1 ground units, 0.5 flying units
    float physicalResistance;
    float magicResistance;
    // Movement tuning.
    bool fixedFacing;
    bool ignoresUnits; // never selects units as targets
    float steerWeight;
    float steerLimitFactor;
    int32_t lastDamageType;
    // Attacks and skills.
    int32_t attackCount;
    UnitAction* attack1;
    UnitAction* attack2;
    int32_t skillCount;
    UnitAction* skill1;
    UnitAction* skill2;
    float aggroRadius;
    // Run-time battle state.
    List<UnitAction*>* attacks;
    List<UnitAction*>* skills;
    TavroEngine::Component* target; // may be null
    UnitAction* selectedAction;     // may be null
    float attackReach;
    int32_t routeId;
    Route* route; // null when the field has no such route
    bool routeHasLink;
    bool reachedLink;
    int32_t spawnGroup; // the spawner's; the unit never reads it
    HeadingSmoother* heading;
    // Gore and colour.
    System::String* goreSprite;
    Vector3 baseTint;
    Vector3 tint;
    bool hitFlash;
    List<TavroEngine::GameObject*>* attachedObjects;
    // Sounds.
    System::String* hurtSound;
    int32_t ownHurtSoundChance;
    System::String* deathSound;
    int32_t deathSoundChance;
    // Run-time fields.
    int32_t sourceId;
    int32_t engagementId;
    int32_t hitCount;
    int32_t state;
    float height;
    px2dUIProgressBar* healthBar; // from the effects pool while shown; may be null
    TavroEngine::Rigidbody2D* body;
    TavroEngine::CircleCollider2D* bodyCollider; // may be null
    bool removed;
    float stunTime;
    Trap* holdingTrap; // may be null
    int32_t offFloorFrames;
    float awayFromHomeTime;
    float measuredSpeed;
    float verticalVelocity;
    bool falling;
    bool separationToggle;
    Vector2 separationPush;
    bool wallToggle; // starts true
    Vector2 wallPush;
    bool colliderToggle;
    pravik::Array<Condition*>* conditions;                     // by type
    pravik::Array<TavroEngine::GameObject*>* conditionEffects; // by type
    bool reversed;
    float typeFourFxTimer;
    float typeThreeFxTimer;
    int32_t acquireCounter;
    int32_t selectCounter;
    bool hurtSoundReady;
    System::Collections::Generic::HashSet<int32_t>* comboSources;
    float comboStamp;
    Vector2 homePosition;
    // Spin cycle of the fall routine.
    float fallSpin;
    float fallDuration;
    float fallElapsed;
    Vector2 fallBase;
    int32_t carriedConditions;          // filled slots of conditions
    pravik::Array<Vector2>* exitPoints; // where the route's exits stand, taken at start
    TavroEngine::GameObject* ownObject; // the unit's game object, taken at start
    // The frame's copies (see Here).
    bool inFrame;
    bool frameFlying;
    float frameDelta;
    Vector2 framePosition;

    // The stage clock at the latest update of an invader of a kind other than 24.
    static float LastInvaderUpdate;
    // The circle search of the collider push-out, shared by every unit.
    static pravik::Array<TavroEngine::Collider2D*>* s_PushOutResults;

    // The position setter keeps the frame's copy of the position.
    void set_Position(float x, float y) override;

private:
    // Within Update the frame's time step, the flying test and the position
    // are read once and kept; outside it each read goes to the engine.
    float FrameDelta();
    bool FrameFlying() { return inFrame ? frameFlying : get_IsFlying(); }
    Vector2 Here() { return inFrame ? framePosition : get_Position(); }
    struct FrameScope;
    void ShowHealthBar();
    void ReturnHealthBar();
    void TurnToward(Vector2 point);
    void SetVelocityZero();
    void StopBody();
    Vector2 SideStep(Vector2 v);
    TargetList* FindActionTargets(UnitAction* action);
    bool IsTargetAlive();
};

} // namespace game
