// The ten skill effects of SkillTargeting's second table: what a unit's
// skill does to the targets its selector found. Value i and modifier i are
// the entries of the action's two parameter lists; a missing one raises the
// list's index failure.
#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/plugins/Live.h"
#include "game/traps/Projectile.h"
#include "game/traps/Trap.h"
#include "game/units/Condition.h"
#include "game/units/SkillTargeting.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

using TavroEngine::Vector2;

namespace
{
// The cell width is also the distance ahead of the source at which a summon appears, whichever way
// the source faces.
constexpr float kSkillEffectsTileWidth = FieldManager::kCellWidth;
constexpr float kSkillEffectsTileHeight = FieldManager::kCellHeight;
constexpr int32_t kSmokeBursts = 6;
constexpr const char* kHealAnimation = "HealGlow";
constexpr const char* kConditionAnimation = "ConditionMark";

// The effects read their parameters before they look at the targets, so a list that is too short
// fails even when no target was found, and before anything has been spawned or changed.
int32_t Value(UnitAction* skill, int32_t i)
{
    return int32_t(pravik::NotNull(skill)->parametersA->get_Item(i));
}

float Modifier(UnitAction* skill, int32_t i)
{
    return pravik::NotNull(skill)->parametersB->get_Item(i);
}

// The stage clock of the latest hit, when a stage runs.
void StampLastHit()
{
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        Trap::lastActivationTime = flow->get_GameTime();
}

// Each entry must be a real target: a null one, such as SelectNone puts in its list, fails in
// NotNull. The time is stamped after the loop even if the list was empty.
void Hit(TargetList* targets, int32_t damageType, float power, int32_t sourceId)
{
    for (UnitBase* target : *pravik::NotNull(targets))
        pravik::NotNull(target)->TakeDamage(damageType, 0, sourceId, power);
    StampLastHit();
}

// Only summons of side 1 add to the stage's spawned count, and only while a flow manager is live.
void CountSummon(Unit* summoned)
{
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow) && summoned->side == 1)
        flow->set_SpawnedCount(flow->get_SpawnedCount() + 1);
}

// Steps 1-4 and 6 of a summon ahead of the source; null with no targets.
Unit* Summon(TargetList* targets, Unit* source, UnitAction* skill, Vector2* at)
{
    // The targets are merely a gate here: their count must be at least one, but the entries are
    // not read, so a list holding a single null is enough. With an empty list the out parameter at
    // is left unset, so callers must test the result before using it.
    const int32_t id = Value(skill, 0);
    if (pravik::NotNull(targets)->get_Count() < 1)
        return nullptr;
    *at = source->get_Position() + source->get_Facing() * kSkillEffectsTileWidth;
    Unit* s = pravik::NotNull(FieldManager::Instance)->SpawnObjectAt(id, source->routeId, at->x, at->y);
    // The summon gets the source's route at the spawn and its reached link here, so that it
    // carries on from the source's place on the route.
    s->set_ReachedLink(source->get_ReachedLink());
    CountSummon(s);
    return s;
}
} // namespace

// Damage type 0 goes with physicalDamage and type 1, in HitMagic, with magicDamage. Source is
// checked first because its fields are read while the arguments for Hit are built.
void SkillTargeting::HitPhysical(TargetList* targets, Unit* source, UnitAction*, Vector2)
{
    pravik::NotNull(source);
    Hit(targets, 0, source->physicalDamage, source->get_SourceId());
}

void SkillTargeting::HitMagic(TargetList* targets, Unit* source, UnitAction*, Vector2)
{
    pravik::NotNull(source);
    Hit(targets, 1, source->magicDamage, source->get_SourceId());
}

void SkillTargeting::FireProjectile(TargetList* targets, Unit* source, UnitAction* skill, Vector2 origin)
{
    const int32_t id = Value(skill, 0);
    if (pravik::NotNull(targets)->get_Count() < 1)
        return;
    // Only the first target matters: it gives the direction from origin, and the others are
    // ignored. It must not be null.
    UnitBase* first = pravik::NotNull(targets->get_Item(0));
    const Vector2 dir = (first->get_Position() - origin).get_normalized();
    auto* prefab = PrefabLibrary::GetPrefab(id);
    auto* made =
        pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(pravik::NotNull(prefab)));
    auto* projectile = pravik::NotNull(pravik::NotNull(made)->GetComponent<Projectile>());
    projectile->Launch(nullptr, pravik::NotNull(source)->get_SourceId(), origin, dir);
    // Relation 3 asks for the hostile side: a source of side 0 gets a projectile aimed at side 1,
    // and one of side 1 gets side 0.
    projectile->targetSide = TargetSide(source->side, 3);
    StampLastHit();
}

void SkillTargeting::Heal(TargetList* targets, Unit* source, UnitAction*, Vector2)
{
    // The amount is twice the magic damage and the same for each unit, so a source with 5 heals
    // 10. The sum is handed to set_HP without a cap being applied here.
    const float amount = 2.0f * pravik::NotNull(source)->magicDamage;
    for (UnitBase* target : *pravik::NotNull(targets))
    {
        Unit* unit = pravik::As<Unit>(target);
        if (unit == nullptr)
            continue;
        unit->set_HP(unit->get_HP() + amount);
        DungeonDecorator::SpawnFollowingAnimation(unit, System::String::New(kHealAnimation));
    }
}

void SkillTargeting::SummonAhead(TargetList* targets, Unit* source, UnitAction* skill, Vector2)
{
    Vector2 at;
    // The smoke goes up at the spot Summon wrote into at, which is valid only because the result
    // was not null.
    if (Summon(targets, pravik::NotNull(source), skill, &at) != nullptr)
        DungeonDecorator::SpawnExplosionSmoke(at, kSmokeBursts);
}

// Puts a new unit where the first fallen one lies and then removes the fallen one. It starts on
// route 0, as the source takes no part in this effect.
void SkillTargeting::RaiseFallen(TargetList* targets, Unit*, UnitAction* skill, Vector2)
{
    const int32_t id = Value(skill, 0);
    if (pravik::NotNull(targets)->get_Count() < 1)
        return;
    Unit* fallen = pravik::As<Unit>(targets->get_Item(0));
    if (fallen == nullptr)
        return;
    // The position is taken while the fallen unit is still in place; Remove comes last, once the
    // replacement exists.
    const Vector2 at = fallen->get_Position();
    Unit* s = pravik::NotNull(FieldManager::Instance)->SpawnObjectAt(id, 0, at.x, at.y);
    CountSummon(s);
    fallen->Remove();
}

void SkillTargeting::ApplyCondition(TargetList* targets, Unit*, UnitAction* skill, Vector2)
{
    // Modifier 0 is the duration and modifiers 1 and 2 are the first two factors; the third factor
    // is fixed at 1. All three modifiers must be present, whatever the type.
    const int32_t type = Value(skill, 0);
    const float duration = Modifier(skill, 0);
    const float first = Modifier(skill, 1);
    const float second = Modifier(skill, 2);
    for (UnitBase* target : *pravik::NotNull(targets))
    {
        Unit* unit = pravik::As<Unit>(target);
        if (unit == nullptr)
            continue;
        // A condition is built for one unit, so each target gets its own.
        auto* condition = pravik::New<Condition>(unit, type, 0, duration);
        condition->SetFactors(first, second, 1.0f);
        unit->AddCondition(condition);
        DungeonDecorator::SpawnFollowingAnimation(unit, System::String::New(kConditionAnimation));
    }
}

void SkillTargeting::KnockBack(TargetList* targets, Unit* source, UnitAction* skill, Vector2)
{
    const float strength = Modifier(skill, 0);
    const float lift = Modifier(skill, 1);
    const Vector2 from = pravik::NotNull(source)->get_Position();
    for (UnitBase* target : *pravik::NotNull(targets))
    {
        Unit* unit = pravik::As<Unit>(target);
        if (unit == nullptr)
            continue;
        // The push points from the source to the unit, and strength and lift do not fade with
        // distance.
        const Vector2 dir = (unit->get_Position() - from).get_normalized();
        unit->ApplyKnockback(dir.x, dir.y, strength, lift);
    }
}

// Finds its own traps round the source and ignores the target list, so the selector's part is just
// to decide whether the skill is used.
void SkillTargeting::DamageTraps(TargetList*, Unit* source, UnitAction* skill, Vector2)
{
    const float radius = pravik::NotNull(skill)->maxRange;
    const float damage = Modifier(skill, 0);
    const Vector2 p = pravik::NotNull(source)->get_Position();
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    Tile* s = board->GetTileAtPosition(p.x, p.y);
    if (s == nullptr)
        return;
    // The spans bound a rectangle of tiles round the source's tile: a radius of 2.5 cell heights
    // gives 2 rows each way, 5 in all. The distance test below then cuts the corners off.
    const int32_t rowSpan = int32_t(std::floor(radius / kSkillEffectsTileHeight));
    const int32_t colSpan = int32_t(std::floor(radius / kSkillEffectsTileWidth));
    for (int32_t r = s->row - rowSpan; r <= s->row + rowSpan; ++r)
    {
        for (int32_t c = s->col - colSpan; c <= s->col + colSpan; ++c)
        {
            Tile* t = board->GetTile(r, c);
            // GetTile may give null for a place in the rectangle, and blocking traps are spared.
            if (t == nullptr || !Live(t->trap) || int32_t(t->trap->kind) == kBlockingTrap)
                continue;
            if (Vector2::Distance(t->get_Position(), p) <= radius)
                t->trap->TakeDamage(damage);
        }
    }
}

void SkillTargeting::SummonAndLaunch(TargetList* targets, Unit* source, UnitAction* skill, Vector2)
{
    // Both modifiers are read before Summon, so a missing one fails before a unit has been
    // spawned.
    const float strength = Modifier(skill, 0);
    const float lift = Modifier(skill, 1);
    Vector2 at;
    Unit* s = Summon(targets, pravik::NotNull(source), skill, &at);
    if (s == nullptr)
        return;
    // The direction comes from where the summon actually stands, not from the spot that was asked
    // for.
    const Vector2 dir = (s->get_Position() - source->get_Position()).get_normalized();
    // The launch movement is the unit's push with the skill's strength and lift.
    s->ApplyKnockback(dir.x, dir.y, strength, lift);
}

} // namespace game
