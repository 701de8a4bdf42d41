#pragma once
// SkillTargeting: the two tables a unit's actions go through: target
// selectors by targeting kind (0-8) and skill effects by effect kind (0-9).
// A unit asks a selector for the objects its action would act on, then has
// the effect applied to them. Init fills both tables; before it runs, a kind
// whose entry is empty selects nothing and applies nothing. A kind outside
// the table raises the managed index failure.
//
// Every in-sight query writes into one preallocated 256-entry collider
// buffer, so that target selection allocates nothing but its result list;
// the buffer is shared, so selection runs on the main thread only and never
// re-entrantly.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Collider2D;
}

namespace game
{

class Unit;
class UnitAction;
class UnitBase;

using TargetList = System::Collections::Generic::List<UnitBase*>;

// (source, side looked for, layer mask, minimum range, maximum range) -> a new list.
class TargetSelector final : public pravik::DelegateOf<TargetList*(UnitBase*, int32_t, int32_t, float, float)>
{
    PRAVIK_OBJECT(TargetSelector, pravik::DelegateOf<TargetList*(UnitBase*, int32_t, int32_t, float, float)>)
};

// (targets, acting unit, its action, origin).
class SkillEffect final
    : public pravik::DelegateOf<void(TargetList*, Unit*, UnitAction*, TavroEngine::Vector2)>
{
    PRAVIK_OBJECT(SkillEffect,
                  pravik::DelegateOf<void(TargetList*, Unit*, UnitAction*, TavroEngine::Vector2)>)
};

class SkillTargeting final : public pravik::Object
{
    PRAVIK_OBJECT(SkillTargeting, pravik::Object)
public:
    static constexpr int32_t kSelectorCount = 9;
    static constexpr int32_t kEffectCount = 10;
    static constexpr int32_t kOverlapCapacity = 256;
    static constexpr int32_t kLineOfSightLayer = 14;
    static constexpr int32_t kExtraLineOfSightLayer = 15;
    static constexpr int32_t kFallenLayerMask = 1; // layer 0
    static constexpr float kRayStart = 0.08f;      // past the source's own body
    static constexpr int32_t kBlockingTrap = 2;    // never counted, never damaged
    static constexpr int32_t kClusterMinimum = 4;  // fewer counted trap cells report none

    static void StaticCtor();

    // Fills both tables (selectors by kind, effects by kind); again replaces
    // them with equal ones.
    static void Init();

    // The side to look for: relation 0 always side 0, 1 always side 1,
    // 2 friends, 3 enemies (sides 2 and 3 pair up as the table pairs them).
    static int32_t TargetSide(int32_t side, int32_t relation);
    // Kinds 4 and 5 look for friends, every other kind for enemies.
    static int32_t TargetSideForKind(int32_t side, int32_t kind);
    // (1 - ratio^count) / (1 - ratio) x first.
    static float GeometricSum(int32_t count, float first, float ratio);

    static TargetList* SelectTargets(int32_t kind, UnitBase* source, int32_t side, int32_t layerMask,
                                     float minRange, float maxRange);
    static void ApplyEffect(int32_t kind, TargetList* targets, Unit* source, UnitAction* action,
                            TavroEngine::Vector2 origin);
    static void SetSelector(int32_t kind, TargetSelector* selector);
    static void SetEffect(int32_t kind, SkillEffect* effect);

    // The selectors (kind in brackets).
    // [0] Every live candidate in the circle, past the minimum range, that
    // no nearer collider of the sight layers hides.
    static TargetList* SelectInSight(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                     float maxRange);
    // [1, 5] The nearest in sight, the first of equals.
    static TargetList* SelectNearest(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                     float maxRange);
    // [2] The source's current target when it lies within both bounds, inclusive.
    static TargetList* SelectCurrentTarget(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                           float maxRange);
    // [3] The nearest in sight in front of the source's facing.
    static TargetList* SelectNearestAhead(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                          float maxRange);
    // [4] The units in sight below their maximum hit points.
    static TargetList* SelectInjured(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                     float maxRange);
    // [6] Dead units on layer 0 past the minimum range.
    static TargetList* SelectFallen(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                    float maxRange);
    // [7] One empty entry, so that an effect without targets still fires.
    static TargetList* SelectNone(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                  float maxRange);
    // [8] One empty entry per trap cell in range (blocking traps aside), or
    // none when there are fewer than four.
    static TargetList* SelectTrapCluster(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                         float maxRange);

    // The effects (kind in brackets; SkillEffects.cpp).
    static void HitPhysical(TargetList* targets, Unit* source, UnitAction* skill,
                            TavroEngine::Vector2 origin);
    static void HitMagic(TargetList* targets, Unit* source, UnitAction* skill, TavroEngine::Vector2 origin);
    static void FireProjectile(TargetList* targets, Unit* source, UnitAction* skill,
                               TavroEngine::Vector2 origin);
    static void Heal(TargetList* targets, Unit* source, UnitAction* skill, TavroEngine::Vector2 origin);
    static void SummonAhead(TargetList* targets, Unit* source, UnitAction* skill,
                            TavroEngine::Vector2 origin);
    static void RaiseFallen(TargetList* targets, Unit* source, UnitAction* skill,
                            TavroEngine::Vector2 origin);
    static void ApplyCondition(TargetList* targets, Unit* source, UnitAction* skill,
                               TavroEngine::Vector2 origin);
    static void KnockBack(TargetList* targets, Unit* source, UnitAction* skill, TavroEngine::Vector2 origin);
    static void DamageTraps(TargetList* targets, Unit* source, UnitAction* skill,
                            TavroEngine::Vector2 origin);
    static void SummonAndLaunch(TargetList* targets, Unit* source, UnitAction* skill,
                                TavroEngine::Vector2 origin);

    static pravik::Array<TargetSelector*>* selectors;
    static pravik::Array<SkillEffect*>* effects;
    static pravik::Array<TavroEngine::Collider2D*>* overlapBuffer;
};

} // namespace game
