/*
 * Drives a unit that wanders by switching between the guarding state, where it pauses, and the
 * walking state, where it steers at a random nearby point. Both states count down the same
 * wanderTimer, and each sets it afresh when handing over to the other. Priming sets a number of
 * walks; reaching it kills the unit with the reason that OnKilled answers with an explosion. Start
 * and OnKilled keep the class-wide population count in step.
 */
#include "game/units/WanderingUnit.h"
#include "game/plugins/Live.h"

#include "game/board/Tile.h"

#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

int32_t WanderingUnit::s_Population = 0;

namespace
{
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;

} // namespace

void WanderingUnit::Start()
{
    Unit::Start();
    wanderTimer = Random::Range(0.75f, 1.25f);
    SetState(kGuarding);
    // Doubles the values that stand after Unit::Start: these units turn more sharply toward their
    // short-lived targets.
    steerWeight *= 2.0f;
    steerLimitFactor *= 2.0f;
    ++s_Population;
}

void WanderingUnit::Prime()
{
    // The integer range leaves out its upper end, so this is 3 or 4.
    primeLimit = Random::Range(3, 5);
    baseTint = Vector3(0.5f, 0.0f, 0.0f);
    RecalculateConditionModifiers();
}

void WanderingUnit::UpdateGuarding()
{
    wanderTimer -= TavroEngine::Time::get_deltaTime();
    if (wanderTimer > 0.0f)
        return;
    // From here the timer measures the walk, no longer the pause.
    wanderTimer = Random::Range(0.3f, 0.35f);
    SetWanderTarget(PickDirection(90.0f));
    SetState(kWalking);
    if (primeLimit == 0)
        return;
    // With a limit of 3 the first two walks go ahead and the start of the third kills the unit.
    // kKilled is the reason OnKilled needs for the blast.
    if (++walkCount >= primeLimit)
        Kill(kKilled);
}

// Never calls FollowRoute, so a wanderer seeks no target and uses no skill. The walk ends by time,
// whether or not the point was reached.
void WanderingUnit::WalkRoute(Tile*)
{
    wanderTimer -= TavroEngine::Time::get_deltaTime();
    if (wanderTimer < 0.0f)
    {
        SetState(kGuarding);
        wanderTimer = Random::Range(0.75f, 1.25f);
        return;
    }
    // A wanderer pushes through its neighbours: the push-out is off this step.
    colliderToggle = true;
    Steer(wanderTarget - get_Position());
}

void WanderingUnit::OnCollisionEnter2D(TavroEngine::Collision2D* collision)
{
    if (state != kWalking || collision == nullptr)
        return;
    TavroEngine::GameObject* other = collision->get_gameObject();
    // Ends the walk early: the next WalkRoute takes its frame time off 0, finds the timer negative
    // and goes back to guarding.
    if (Live(other) && other->get_layer() == kBarricadeLayer)
        wanderTimer = 0.0f;
}

// The count drops for any reason of death, ahead of the early return; the blast needs both a
// primed unit and kKilled.
void WanderingUnit::OnKilled(int32_t reason)
{
    --s_Population;
    if (primeLimit == 0 || reason != kKilled)
        return;
    const Vector2 at = get_Position();
    DungeonDecorator::SpawnExplosion(at, kExplosionOrder);
    auto* found = TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, 1 << kGroundLayer);
    // Colliders on the ground layer that carry no Unit are passed over.
    for (TavroEngine::Collider2D* collider : *found)
        if (Live(collider))
            if (Unit* unit = collider->GetComponent<Unit>(); Live(unit))
                unit->TakeDamage(0, 0, -1, kBlastDamage);
}

// Draws directions until one lies at least the given angle from the last. For 90 degrees the limit
// is about 0, so roughly half the draws pass. Near 180 almost none would, and the loop could run
// very long. The first call has no last direction and takes any draw.
TavroEngine::Vector2 WanderingUnit::PickDirection(float degrees)
{
    const float limit = std::cos(degrees * kPi / 180.0f);
    Vector2 d;
    do
    {
        const float a = Random::Range(-kPi, kPi);
        d = Vector2(std::cos(a), std::sin(a));
    } while (Vector2::op_Inequality(lastWanderDirection, Vector2::get_zero()) &&
             Vector2::Dot(lastWanderDirection, d) > limit);
    lastWanderDirection = d;
    return d;
}

void WanderingUnit::SetWanderTarget(Vector2 direction)
{
    // The distance is short, 0.36 to 0.48, and starts from where the unit stands now.
    wanderTarget = get_Position() + direction * Random::Range(0.36f, 0.48f);
}

namespace
{
pravik::FieldInfo kWanderingFields[] = {
    PRAVIK_FIELD(WanderingUnit, wanderTimer, kKept),  PRAVIK_FIELD(WanderingUnit, lastWanderDirection, kKept),
    PRAVIK_FIELD(WanderingUnit, primeLimit, kKept),   PRAVIK_FIELD(WanderingUnit, walkCount, kKept),
    PRAVIK_FIELD(WanderingUnit, wanderTarget, kKept), PRAVIK_STATIC_FIELD(WanderingUnit, s_Population, kKept),
};
// OnCollisionEnter2D is called nowhere in this code, so its entry here is what makes it reachable
// by name.
pravik::MethodInfo kWanderingMethods[] = {
    PRAVIK_CTOR(WanderingUnit, kPublicMethod),
    PRAVIK_METHOD(WanderingUnit, UpdateGuarding, kOverride),
    PRAVIK_METHOD(WanderingUnit, WalkRoute, kOverride),
    PRAVIK_METHOD(WanderingUnit, OnKilled, kOverride),
    PRAVIK_METHOD(WanderingUnit, Start, kPublicMethod),
    PRAVIK_METHOD(WanderingUnit, Prime, kPublicMethod),
    PRAVIK_METHOD(WanderingUnit, OnCollisionEnter2D, kPrivateMethod),
    PRAVIK_METHOD(WanderingUnit, PickDirection, kPublicMethod),
    PRAVIK_METHOD(WanderingUnit, SetWanderTarget, kPublicMethod),
    PRAVIK_METHOD(WanderingUnit, get_IsPrimed, kAccessorMethod),
    PRAVIK_METHOD(WanderingUnit, get_Population, kStaticAccessor),
    PRAVIK_METHOD(WanderingUnit, set_Population, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(WanderingUnit, {.image = kGameImage,
                                    .name = "WanderingUnit",
                                    .fields = kWanderingFields,
                                    .methods = kWanderingMethods});

} // namespace game
