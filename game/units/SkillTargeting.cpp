/*
 * Finds the targets of a skill and applies its effect through two tables of delegates indexed by
 * kind. The static constructor allocates the tables and Init fills them; after that SelectTargets
 * and ApplyEffect look up a row and invoke it, and SetSelector and SetEffect can replace one.
 * SelectInSight does the shared work of range, side and line of sight, and the nearest,
 * nearest-ahead and injured selectors narrow its list. The fallen, current-target and trap
 * selectors use tests of their own. The selectors return a list, empty when nothing fits, which
 * callers pass on to the effect.
 */
#include "game/units/SkillTargeting.h"
#include "game/plugins/Live.h"

#include <cfloat>
#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/RaycastHit.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Collider2D;
using TavroEngine::Physics2D;
using TavroEngine::Vector2;

// These three stay null until the static constructor has run, so code that uses them calls
// EnsureTables first.
pravik::Array<TargetSelector*>* SkillTargeting::selectors = nullptr;
pravik::Array<SkillEffect*>* SkillTargeting::effects = nullptr;
// One buffer is shared by all sight searches and overwritten by each, so its contents hold only
// until the next search; SelectInSight copies what it keeps into a new list.
pravik::Array<Collider2D*>* SkillTargeting::overlapBuffer = nullptr;

namespace
{
constexpr float kSkillTargetingTileWidth = FieldManager::kCellWidth;
constexpr float kSkillTargetingTileHeight = FieldManager::kCellHeight;

// Guarantees that the arrays exist, not that they are filled: before Init the rows are still
// empty.
void EnsureTables()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SkillTargeting>());
}

// The function is a template argument, so each selector gets its delegate fixed at compile time;
// Effect does the same for the other table.
template <auto Function> TargetSelector* Selector()
{
    return pravik::NewDelegate<TargetSelector, Function>();
}
template <auto Function> SkillEffect* Effect()
{
    return pravik::NewDelegate<SkillEffect, Function>();
}
} // namespace

void SkillTargeting::StaticCtor()
{
    selectors = pravik::Array<TargetSelector*>::New(kSelectorCount);
    effects = pravik::Array<SkillEffect*>::New(kEffectCount);
    overlapBuffer = pravik::Array<Collider2D*>::New(kOverlapCapacity);
}

// Writes every row of both tables, so calling it again undoes whatever SetSelector and SetEffect
// installed.
void SkillTargeting::Init()
{
    EnsureTables();
    // One row per kind; kinds 1 and 5 share one selector and differ only in
    // the side their callers look for.
    TargetSelector* nearest = Selector<&SelectNearest>();
    // The position in the list is the kind, so rows must not be reordered. A list shorter than the
    // count would still compile and leave null rows at its end.
    TargetSelector* const selectorRows[kSelectorCount] = {
        Selector<&SelectInSight>(),       // 0 hostile
        nearest,                          // 1 hostile
        Selector<&SelectCurrentTarget>(), // 2 hostile
        Selector<&SelectNearestAhead>(),  // 3 hostile
        Selector<&SelectInjured>(),       // 4 friendly
        nearest,                          // 5 friendly
        Selector<&SelectFallen>(),        // 6 hostile
        Selector<&SelectNone>(),          // 7 hostile
        Selector<&SelectTrapCluster>(),   // 8 hostile
    };
    SkillEffect* const effectRows[kEffectCount] = {
        Effect<&HitPhysical>(),     // 0
        Effect<&HitMagic>(),        // 1
        Effect<&FireProjectile>(),  // 2
        Effect<&Heal>(),            // 3
        Effect<&SummonAhead>(),     // 4
        Effect<&RaiseFallen>(),     // 5
        Effect<&ApplyCondition>(),  // 6
        Effect<&KnockBack>(),       // 7
        Effect<&DamageTraps>(),     // 8
        Effect<&SummonAndLaunch>(), // 9
    };
    for (int32_t kind = 0; kind < kSelectorCount; ++kind)
        (*selectors)[kind] = selectorRows[kind];
    for (int32_t kind = 0; kind < kEffectCount; ++kind)
        (*effects)[kind] = effectRows[kind];
}

// Relation 0 always means side 0 and relation 1 side 1; relation 2 is friendly and relation 3
// hostile. Side 1 thus gets 1 for relation 2 and 0 for relation 3, while side 2 gets 0 for both
// and side 3 gets 1 for both.
int32_t SkillTargeting::TargetSide(int32_t side, int32_t relation)
{
    // Rows by relation, columns by side 0-3; any other side or relation looks for side 1.
    static constexpr int32_t kTable[4][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    if (relation < 0 || relation > 3)
        return 1;
    // Relation 0 keeps its answer of side 0 even for a side outside the table.
    if (side < 0 || side > 3)
        return relation == 0 ? 0 : 1;
    return kTable[relation][side];
}

int32_t SkillTargeting::TargetSideForKind(int32_t side, int32_t kind)
{
    // Kinds 4 and 5 are the friendly rows of the selector table. For a source of side 1, kind 4
    // looks for side 1 and kind 0 for side 0. A new friendly kind has to be added here as well as
    // in Init.
    return TargetSide(side, kind == 4 || kind == 5 ? 2 : 3);
}

// Sums count terms that start at first and are each multiplied by ratio. With 3, 2 and 0.5 it
// gives (1 - 0.125) / 0.5 * 2 = 3.5, which is 2 + 1 + 0.5. The ratio must not be 1, as the divisor
// would be 0.
float SkillTargeting::GeometricSum(int32_t count, float first, float ratio)
{
    return (1.0f - std::pow(ratio, float(count))) / (1.0f - ratio) * first;
}

TargetList* SkillTargeting::SelectTargets(int32_t kind, UnitBase* source, int32_t side, int32_t layerMask,
                                          float minRange, float maxRange)
{
    EnsureTables();
    TargetSelector* selector = (*selectors)[kind];
    // An empty row yields an empty list instead of null, so callers can loop over the result
    // without a test.
    if (selector == nullptr)
        return pravik::New<TargetList>();
    return selector->Invoke(source, side, layerMask, minRange, maxRange);
}

void SkillTargeting::ApplyEffect(int32_t kind, TargetList* targets, Unit* source, UnitAction* action,
                                 TavroEngine::Vector2 origin)
{
    EnsureTables();
    // An empty row means the skill does nothing.
    if (SkillEffect* effect = (*effects)[kind])
        effect->Invoke(targets, source, action, origin);
}

// Passing null empties the row, which SelectTargets then treats as finding nobody.
void SkillTargeting::SetSelector(int32_t kind, TargetSelector* selector)
{
    EnsureTables();
    (*selectors)[kind] = selector;
}

void SkillTargeting::SetEffect(int32_t kind, SkillEffect* effect)
{
    EnsureTables();
    (*effects)[kind] = effect;
}

// Collects the living targets of the wanted side between the two ranges that nothing hides from
// the source. The list follows the order of the physics query and is not sorted by distance.
TargetList* SkillTargeting::SelectInSight(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                          float maxRange)
{
    EnsureTables();
    const Vector2 p = pravik::NotNull(source)->get_Position();
    auto* result = pravik::New<TargetList>();
    // The query writes into the fixed buffer and returns how many it wrote, so colliders beyond
    // its capacity are left out. Entries from n onward are leftovers of earlier searches and must
    // not be read.
    const int32_t n = Physics2D::OverlapCircleNonAlloc(p, maxRange, overlapBuffer, layerMask);
    if (n < 1)
        return result;

    Unit* sourceUnit = pravik::As<Unit>(source);
    // A source with this flag passes over each Unit and can pick only other kinds of UnitBase.
    const bool ignoresUnits = sourceUnit != nullptr && sourceUnit->ignoresUnits;
    int32_t sightMask = 1 << kLineOfSightLayer;
    // The extra layer blocks sight only when the wanted side is not 1 and the source has no ranged
    // attack; a source that is not a Unit counts as having none.
    if (side != 1 && !(sourceUnit != nullptr && sourceUnit->HasRangedAttack()))
        sightMask |= 1 << kExtraLineOfSightLayer;

    Collider2D** found = overlapBuffer->Data();
    for (int32_t i = 0; i < n; ++i)
    {
        Collider2D* c = found[i];
        if (side == 0 && c->get_usedByEffector())
            continue;
        UnitBase* t = c->GetComponent<UnitBase>();
        if (t == nullptr || t->get_IsDead())
            continue;
        Unit* u = pravik::As<Unit>(t);
        // Only a Unit has a side to compare. Other UnitBase targets pass here, and the next test
        // drops them when side 1 is wanted.
        if (u != nullptr && (u->side != side || ignoresUnits))
            continue;
        if (side == 1 && u == nullptr)
            continue;
        const Vector2 toTarget = t->get_Position() - p;
        const float d = toTarget.get_magnitude();
        // The lower bound is exclusive. With a minimum of 0 this also keeps the source out of its
        // own result, since its distance is 0.
        if (d <= minRange)
            continue;
        const Vector2 dir = toTarget.get_normalized();
        // Only a hit nearer than the candidate hides it, so the ray need not
        // reach past the candidate: the same answer as a ray over the whole
        // range, with less of the world to walk.
        const float length = d < maxRange ? d : maxRange;
        // The ray starts kRayStart along the way to the candidate instead of at the source's
        // centre.
        const TavroEngine::RaycastHit2D hit = Physics2D::Raycast(p + dir * kRayStart, dir, length, sightMask);
        Collider2D* blocker = hit.m_Collider;
        // The candidate's own collider may lie on a sight layer, so meeting it does not count as
        // being hidden.
        if (Live(blocker) && blocker != c && hit.get_distance() < d)
            continue;
        result->Add(t);
    }
    return result;
}

TargetList* SkillTargeting::SelectNearest(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                          float maxRange)
{
    // The search checks source for null, which is why the next line can use it directly.
    TargetList* seen = SelectInSight(source, side, layerMask, minRange, maxRange);
    const Vector2 p = source->get_Position();
    UnitBase* best = nullptr;
    float bestDistance = FLT_MAX;
    for (UnitBase* t : *seen)
    {
        const float d = Vector2::Distance(t->get_Position(), p);
        // The comparison is strict, so of two targets at the same distance the earlier one in the
        // list wins.
        if (best == nullptr || d < bestDistance)
        {
            best = t;
            bestDistance = d;
        }
    }
    auto* result = pravik::New<TargetList>();
    if (best != nullptr)
        result->Add(best);
    return result;
}

TargetList* SkillTargeting::SelectCurrentTarget(UnitBase* source, int32_t, int32_t, float minRange,
                                                float maxRange)
{
    // Needs a source that is a Unit, as only a Unit holds a current target; any other source fails
    // here.
    Unit* unit = pravik::NotNull(pravik::As<Unit>(pravik::NotNull(source)));
    auto* result = pravik::New<TargetList>();
    UnitBase* t = Live(unit->target) ? pravik::As<UnitBase>(unit->target) : nullptr;
    if (t == nullptr)
        return result;
    const float d = Vector2::Distance(t->get_Position(), unit->get_Position());
    // Side, layer and sight are not checked, and both bounds are inclusive. A target at exactly
    // the minimum range is kept here, while SelectInSight would drop it.
    if (minRange <= d && d <= maxRange)
        result->Add(t);
    return result;
}

TargetList* SkillTargeting::SelectNearestAhead(UnitBase* source, int32_t side, int32_t layerMask,
                                               float minRange, float maxRange)
{
    Unit* unit = pravik::NotNull(pravik::As<Unit>(pravik::NotNull(source)));
    const Vector2 f = unit->get_Facing();
    TargetList* seen = SelectInSight(source, side, layerMask, minRange, maxRange);
    const Vector2 p = source->get_Position();
    UnitBase* best = nullptr;
    float bestDistance = FLT_MAX;
    for (UnitBase* t : *seen)
    {
        const Vector2 offset = t->get_Position() - p;
        const float d = offset.get_magnitude();
        // A positive dot product means the half-plane ahead. Facing (1, 0), an offset of (0.1, 2)
        // passes with 0.1, while (0, 2), exactly sideways, gives 0 and is refused.
        if (d < bestDistance && Vector2::Dot(f, offset) > 0.0f)
        {
            best = t;
            bestDistance = d;
        }
    }
    auto* result = pravik::New<TargetList>();
    if (best != nullptr)
        result->Add(best);
    return result;
}

// Returns all the injured units in sight, not just the worst off. With a minimum range of 0 or
// more the source is not among them, however hurt it is.
TargetList* SkillTargeting::SelectInjured(UnitBase* source, int32_t side, int32_t layerMask, float minRange,
                                          float maxRange)
{
    TargetList* seen = SelectInSight(source, side, layerMask, minRange, maxRange);
    auto* result = pravik::New<TargetList>();
    for (UnitBase* t : *seen)
    {
        Unit* u = pravik::As<Unit>(t);
        if (u != nullptr && u->get_HP() < u->maxHP)
            result->Add(u);
    }
    return result;
}

// SelectInSight drops the dead, so this selector runs its own query on its own layer mask. Side,
// the passed mask and line of sight play no part, so the fallen of either side qualify.
TargetList* SkillTargeting::SelectFallen(UnitBase* source, int32_t, int32_t, float minRange, float maxRange)
{
    const Vector2 p = pravik::NotNull(source)->get_Position();
    auto* result = pravik::New<TargetList>();
    pravik::Array<Collider2D*>* found = Physics2D::OverlapCircleAll(p, maxRange, kFallenLayerMask);
    for (int32_t i = 0; i < found->get_Length(); ++i)
    {
        Unit* t = pravik::As<Unit>(found->Data()[i]->GetComponent<UnitBase>());
        if (t == nullptr || !t->get_IsDead())
            continue;
        if (Vector2::Distance(t->get_Position(), p) <= minRange)
            continue;
        result->Add(t);
    }
    return result;
}

// The single null entry makes the count 1, which is enough for effects that test only the count,
// such as SummonAhead. Effects that use the entries as targets cannot take this list.
TargetList* SkillTargeting::SelectNone(UnitBase*, int32_t, int32_t, float, float)
{
    auto* result = pravik::New<TargetList>();
    result->Add(nullptr);
    return result;
}

// Counts the tiles near the source that hold a live, non-blocking trap and answers through the
// length of the list. The entries are null placeholders, since DamageTraps scans the board again
// for the traps themselves.
TargetList* SkillTargeting::SelectTrapCluster(UnitBase* source, int32_t, int32_t, float, float maxRange)
{
    auto* result = pravik::New<TargetList>();
    const Vector2 p = pravik::NotNull(source)->get_Position();
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    Tile* s = board->GetTileAtPosition(p.x, p.y);
    if (s == nullptr)
        return result;
    // The cast drops the fraction, so a range of 2.5 cells reaches 2 rows or columns each way.
    const int32_t rowSpan = int32_t(maxRange / kSkillTargetingTileHeight);
    const int32_t colSpan = int32_t(maxRange / kSkillTargetingTileWidth);
    for (int32_t r = s->row - rowSpan; r <= s->row + rowSpan; ++r)
    {
        for (int32_t c = s->col - colSpan; c <= s->col + colSpan; ++c)
        {
            Tile* t = board->GetTile(r, c);
            if (t == nullptr || !Live(t->trap) || int32_t(t->trap->kind) == kBlockingTrap)
                continue;
            if (Vector2::Distance(t->get_Position(), p) > maxRange)
                continue;
            result->Add(nullptr);
        }
    }
    // Below the minimum the list is emptied, so too few traps look the same to a caller as none.
    if (result->get_Count() < kClusterMinimum)
        result->Clear();
    return result;
}

namespace
{
pravik::FieldInfo kTargetingFields[] = {
    PRAVIK_STATIC_FIELD(SkillTargeting, selectors, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SkillTargeting, effects, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SkillTargeting, overlapBuffer, pravik::kFieldPublic),
};
pravik::MethodInfo kTargetingMethods[] = {
    PRAVIK_METHOD(SkillTargeting, Init, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, TargetSide, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, TargetSideForKind, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, GeometricSum, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectTargets, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, ApplyEffect, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SetSelector, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SetEffect, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectInSight, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectNearest, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectCurrentTarget, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectNearestAhead, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectInjured, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectFallen, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectNone, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectTrapCluster, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TargetSelector, {.image = kGameImage, .name = "TargetSelector"});
PRAVIK_DEFINE_CLASS(SkillEffect, {.image = kGameImage, .name = "SkillEffect"});
// Abstract and sealed together mark a static class, one with neither instances nor subclasses. The
// static constructor named here is what EnsureTables relies on to create the arrays.
PRAVIK_DEFINE_CLASS(SkillTargeting,
                    {.image = kGameImage,
                     .name = "SkillTargeting",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kTargetingFields,
                     .methods = kTargetingMethods,
                     .staticConstructor = &SkillTargeting::StaticCtor});

} // namespace game
