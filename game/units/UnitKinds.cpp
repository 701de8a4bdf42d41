/*
 * Gives several unit classes their departures from Unit by overriding its height setter, route
 * walk and hit point hooks. The hit point hooks test variant, which is 0 in the first form and 1
 * in the second, so a unit changes form in one direction only. Work that spreads over frames runs
 * in coroutines started by name, which share fields such as bob and variant with the overrides.
 * The tables at the end register the classes, their added fields and their methods with the
 * runtime.
 */
#include "game/units/UnitKinds.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

} // namespace

void HoveringUnit::Start()
{
    Unit::Start();
    // The routine is named by a string, so the text has to match its entry in kHoveringMethods.
    StartCoroutine(System::String::New("HoverBobRoutine"));
}

pravik::Routine HoveringUnit::HoverBobRoutine()
{
    while (true)
    {
        // A thrown unit holds its bob until it lands.
        if (state != kKnocked)
        {
            bobClock += TavroEngine::Time::get_deltaTime();
            // The sine's range of -1 to 1 becomes 0 to 0.2, so the bob only lifts the unit; from a
            // clock of 0 it starts at 0.1.
            bob = (std::sin(4.0f * bobClock) + 1.0f) * 0.1f;
        }
        co_yield nullptr;
    }
}

// Unlike Unit::set_Height this has no early return for an unchanged height or a dead unit, because
// bob alters the scale even while value stays the same.
void HoveringUnit::set_Height(float value)
{
    height = value;
    depthOffset = -value;
    // At its resting height the unit is drawn at 1 plus the bob: value 0.5, baseHeight 0.5 and bob
    // 0.2 give 1.2. A negative baseHeight counts as 0.
    const float s = std::clamp(bob + value + 1.0f - std::max(baseHeight, 0.0f), 0.0f, 2.0f);
    if (Live(sprite))
        sprite->SetScale(Vector3(s, s, s));
}

void TerrainCrossingUnit::WalkRoute(Tile* tile)
{
    // Without a live tile the flag is false, so the ground field is followed.
    FollowRoute(tile, Live(tile) && !tile->walkable);
}

void ArmouredUnit::OnHPLost(float newHP, float oldHP)
{
    // A lethal loss is left to stand even in the first form; only a loss the unit would survive is
    // undone.
    if (variant != 0 || newHP <= 0.0f)
        return;
    set_HP(oldHP);
    // Raised before SetState, so the current state is entered again with the second form in force.
    // It also closes this path for later losses, so the speed-up is applied once: a baseSpeed of
    // 0.4 becomes 0.6.
    variant = 1;
    SetState(state);
    baseSpeed *= kSecondFormSpeedUp;
    DungeonDecorator::SpawnShieldBreak(get_Position());
}

void TransformingUnit::OnHPLost(float newHP, float oldHP)
{
    if (variant != 0)
    {
        if (newHP <= 0.0f)
            AchievementTracker::Unlock(kDeathAchievement);
        return;
    }
    const Vector2 at = get_Position();
    // Measured per loss and whether or not it kills: 100 down to 10 throws gore, 100 down to 11
    // does not.
    if (oldHP - newHP >= kHeavyLoss)
        DungeonDecorator::SpawnGorePieces(System::String::New(kHeavyGoreSprite), 7, at,
                                          Random::Range(1.5f, 2.5f));
    if (newHP > 0.0f)
        return;
    // The hook runs before the setter's death test: the hit points put back
    // here keep the unit alive.
    if (auto* collider = GetComponent<TavroEngine::Collider2D>(); Live(collider))
        collider->set_enabled(false);
    maxHP = kRisenHP;
    set_HP(kRisenHP);
    // Comes before the recalculation, which can then work from the new base speed.
    baseSpeed *= kRisenSpeedUp;
    RecalculateConditionModifiers();
    attackCount = 0;
    skillCount = 0;
    Stun(kTransformStun);
    StartCoroutine(System::String::New("TransformRoutine"));
}

// Picks a random point on a ring 0.06 to 0.12 away from the given one, so that repeated explosions
// do not stack on one spot.
void TransformingUnit::ExplodeNear(Vector2 at)
{
    const float angle = Random::Range(0.0f, 6.2831855f);
    const float reach = Random::Range(0.06f, 0.12f);
    DungeonDecorator::SpawnExplosion(at + Vector2(std::cos(angle), std::sin(angle)) * reach, kExplosionOrder);
}

// The waits add up to 6.1 seconds: 0.3, then 4 bursts of 1.0, then 6 of 0.3. Other code runs
// during each wait, so death is tested again and the position read anew before every burst.
pravik::Routine TransformingUnit::TransformRoutine()
{
    System::String* gore = System::String::New(kHeavyGoreSprite);
    transformStep = 0;
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.3f);
    for (transformBurst = 0; transformBurst < 4; ++transformBurst)
    {
        // A unit killed on the way (by what finds it without its collider) rises no more.
        if (get_IsDead())
            co_return;
        const Vector2 at = get_Position();
        ExplodeNear(at);
        DungeonDecorator::SpawnGorePieces(gore, 7, at, Random::Range(0.5f, 3.0f));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(1.0f);
    }
    transformStep = 1;
    for (transformBurst = 0; transformBurst < 6; ++transformBurst)
    {
        if (get_IsDead())
            co_return;
        const Vector2 at = get_Position();
        ExplodeNear(at);
        DungeonDecorator::SpawnGorePieces(gore, 7, at, Random::Range(0.5f, 2.5f));
        DungeonDecorator::SpawnGorePieces(gore, 7, at, Random::Range(1.5f, 4.5f));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.3f);
    }
    if (get_IsDead())
        co_return;
    transformStep = 2;
    // From here on a loss takes the second-form path of OnHPLost. The knocked state and the height
    // of 0.5 let the unit drop to its floor, and Unit::UpdateKnocked releases it once it rests
    // there.
    variant = 1;
    SetState(kKnocked);
    set_Height(0.5f);
    if (auto* collider = GetComponent<TavroEngine::Collider2D>(); Live(collider))
        collider->set_enabled(true);
}

namespace
{

pravik::FieldInfo kHoveringFields[] = {
    PRAVIK_FIELD(HoveringUnit, bob, kKept),
    PRAVIK_FIELD(HoveringUnit, bobClock, kKept),
};
pravik::MethodInfo kHoveringMethods[] = {
    PRAVIK_CTOR(HoveringUnit, kPublicMethod),
    PRAVIK_METHOD(HoveringUnit, get_Height, kOverrideAccessor),
    PRAVIK_METHOD(HoveringUnit, set_Height, kOverrideAccessor),
    PRAVIK_METHOD(HoveringUnit, Start, kPublicMethod),
    PRAVIK_METHOD(HoveringUnit, HoverBobRoutine, kPrivateMethod),
};
pravik::MethodInfo kCrossingMethods[] = {
    PRAVIK_CTOR(TerrainCrossingUnit, kPublicMethod),
    PRAVIK_METHOD(TerrainCrossingUnit, WalkRoute, kOverride),
};
pravik::MethodInfo kArmouredMethods[] = {
    PRAVIK_CTOR(ArmouredUnit, kPublicMethod),
    PRAVIK_METHOD(ArmouredUnit, OnHPLost, kOverride),
};
pravik::MethodInfo kPlainAMethods[] = {PRAVIK_CTOR(PlainUnitA, kPublicMethod)};
pravik::MethodInfo kPlainBMethods[] = {PRAVIK_CTOR(PlainUnitB, kPublicMethod)};
pravik::FieldInfo kTransformingFields[] = {
    PRAVIK_FIELD(TransformingUnit, transformStep, kKept),
    PRAVIK_FIELD(TransformingUnit, transformBurst, kKept),
};
// ExplodeNear has no entry: it is called directly, never by name.
pravik::MethodInfo kTransformingMethods[] = {
    PRAVIK_CTOR(TransformingUnit, kPublicMethod),
    PRAVIK_METHOD(TransformingUnit, OnHPLost, kOverride),
    PRAVIK_METHOD(TransformingUnit, TransformRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(HoveringUnit, {.image = kGameImage,
                                   .name = "HoveringUnit",
                                   .fields = kHoveringFields,
                                   .methods = kHoveringMethods});
PRAVIK_DEFINE_CLASS(TerrainCrossingUnit,
                    {.image = kGameImage, .name = "TerrainCrossingUnit", .methods = kCrossingMethods});
PRAVIK_DEFINE_CLASS(ArmouredUnit, {.image = kGameImage, .name = "ArmouredUnit", .methods = kArmouredMethods});
PRAVIK_DEFINE_CLASS(PlainUnitA, {.image = kGameImage, .name = "PlainUnitA", .methods = kPlainAMethods});
PRAVIK_DEFINE_CLASS(PlainUnitB, {.image = kGameImage, .name = "PlainUnitB", .methods = kPlainBMethods});
PRAVIK_DEFINE_CLASS(TransformingUnit, {.image = kGameImage,
                                       .name = "TransformingUnit",
                                       .fields = kTransformingFields,
                                       .methods = kTransformingMethods});

} // namespace game
