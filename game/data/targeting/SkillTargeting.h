#pragma once
// SkillTargeting: the two tables a unit's actions go through: target
// selectors by targeting kind (0-8) and skill effects by effect kind (0-9).
// A unit asks a selector for the objects its action would act on, then has
// the effect applied to them. Entries are delegates registered at start-up;
// a kind whose entry is not registered selects nothing and applies nothing.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Collections/List.h"
#include "platform/pravik/Delegate.h"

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

    static void StaticCtor();

    // The side to look for: relation 0 always side 0, 1 always side 1,
    // 2 friends, 3 enemies (sides 2 and 3 pair up as the table pairs them).
    static int32_t TargetSide(int32_t side, int32_t relation);
    // Kinds 4 and 5 look for friends, every other kind for enemies.
    static int32_t TargetSideForKind(int32_t side, int32_t kind);

    // An empty list for a kind without a selector; a kind outside 0-8
    // raises the index failure of the table.
    static TargetList* SelectTargets(int32_t kind, UnitBase* source, int32_t side, int32_t layerMask,
                                     float minRange, float maxRange);
    static void ApplyEffect(int32_t kind, TargetList* targets, Unit* source, UnitAction* action,
                            TavroEngine::Vector2 origin);
    static void SetSelector(int32_t kind, TargetSelector* selector);
    static void SetEffect(int32_t kind, SkillEffect* effect);

    static pravik::Array<TargetSelector*>* selectors;
    static pravik::Array<SkillEffect*>* effects;
};

} // namespace game
