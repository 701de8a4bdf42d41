/*
 * Runs a structure that takes damage until its hit points run out and is then removed. Hits land
 * on a DefendedObjectPart, which passes them to its owner's TakeDamage; that keeps a map marker
 * going and lowers the value through SetHitPoints, where destruction is decided. The destroyed
 * flag ties this together: once it is set, damage, new values and repairs are ignored and the
 * parts report themselves dead. Invulnerability and the delayed removal run as routines.
 */
#include "game/board/DefendedObject.h"
#include "game/plugins/Live.h"

#include <cfloat>
#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HealthBar.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/player/AchievementTracker.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The marker id of -1 tells TakeDamage that no marker has been added yet.
void DefendedObject::Ctor()
{
    GameBehaviour::Ctor();
    markerId = -1;
    maxHitPoints = kMaxHitPoints;
    hitPoints = kMaxHitPoints;
}

void DefendedObject::Start()
{
    // maxHitPoints is a public field, so a maximum given to the object between Ctor and Start
    // takes effect here.
    hitPoints = maxHitPoints;
    if (healthBarPrefab == nullptr)
        return;
    auto* bar = TavroEngine::Object::Instantiate<TavroEngine::GameObject>(healthBarPrefab);
    TavroEngine::Transform* barTransform = bar->get_transform();
    // Parented first, so that the zero local position below means the structure's own origin.
    barTransform->set_parent(get_transform());
    barTransform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    // Turned by 90 or 270 degrees the bar takes its other place.
    const float s = std::sin(get_transform()->get_localEulerAngles().z * 0.017453292f);
    // The strict test fails where the sine reaches 1 or -1. At 0 degrees the sine is 0 and
    // barOffset is used; at 90 it rounds to 1 and turnedBarOffset is used.
    const Vector2 offset = -1.0f < s && s < 1.0f ? barOffset : turnedBarOffset;
    barTransform->Translate(offset.x, offset.y, 0.0f);
    healthBar = bar->GetComponent<HealthBar>();
}

void DefendedObject::Update()
{
    HudController* hud = HudController::Instance;
    if (Live(hud) && hud->AreHealthBarsShown())
        ShowHealthBar();
}

void DefendedObject::TakeDamage(int32_t, float amount)
{
    if (destroyed)
        return;
    if (!invulnerable)
    {
        // The first hit adds a marker and keeps its id; later hits restart that marker instead of
        // adding one for each blow.
        if (markerId == -1)
            markerId = MarkerManager::AddMarker(kMarkerType, get_Position(), kMarkerSeconds);
        else
            MarkerManager::RestartMarker(markerId, kMarkerSeconds);
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
            flow->set_UnderAttack(true);
        SetHitPoints(hitPoints - amount);
    }
    // The destroying hit gets its sound and clip too, since the object stays until RemovalRoutine
    // removes it.
    const Vector2 p = get_Position();
    GameGlobals::PlayGroupSfxAt(System::String::New(kHitSoundGroup), p.x, p.y);
    if (Live(animator))
        animator->PlayByName(System::String::New(kHitClip));
}

void DefendedObject::SetHitPoints(float value)
{
    if (destroyed)
        return;
    // Values above the maximum are cut to it: with a maximum of 20, 25 becomes 20.
    hitPoints = std::fmin(value, maxHitPoints);
    if (hitPoints <= 0.0f)
    {
        const Vector2 p = get_Position();
        DungeonDecorator::SpawnRubble(p, kRubblePieces);
        DungeonDecorator::SpawnSplatAnimation(p);
        // count, position, angles, speed, friction, height, vertical speed,
        // gravity, colour, lifetime, spin, end scale, duration, delay,
        // spread and the speed, vertical-speed and lifetime variances
        DungeonDecorator::SpawnSmokeBurst(1, p, 0.0f, 360.0f, 1.0f, 0.5f, 0.01f, 0.0f, 0.0f,
                                          Color(1.0f, 1.0f, 1.0f, 1.0f), 2.0f, 120.0f, 1.0f, 1.0f, 0.1f, 0.2f,
                                          0.0f, 0.2f, 0.0f);
        // Set before the removal starts, so a further hit that arrives while the object still
        // exists cannot spawn the rubble and smoke a second time.
        destroyed = true;
        StartCoroutine(RemovalRoutine());
    }
    // Maps the share of hit points left onto 0.1 to 0.91: 20 of 20 gives 0.91, and 10 of 20 gives
    // 0.505.
    if (Live(healthBar))
        healthBar->SetFill(hitPoints / maxHitPoints * 0.81f + 0.1f);
    ShowHealthBar();
}

void DefendedObject::Repair(bool large)
{
    // A destroyed object is only waiting for its removal: repairing it would
    // bring back a structure the board no longer counts, and report a repair
    // that never stood.
    if (destroyed)
        return;
    // Reported before the refill, so the tracker receives the hit points as they stood before the
    // repair.
    AchievementTracker::OnStructureRepaired(hitPoints);
    hitPoints = maxHitPoints;
    if (large)
        StartInvulnerability(kRepairGrace);
}

void DefendedObject::StartInvulnerability(float seconds)
{
    StartCoroutine(InvulnerabilityRoutine(seconds));
}

void DefendedObject::ShowHealthBar()
{
    if (Live(healthBar))
        healthBar->Show();
}

Vector2 DefendedObject::GetNearestBodyPosition(GameBehaviour* other)
{
    const Vector2 from = pravik::NotNull(other)->get_Position();
    // Also the result when the array holds no live body, so a caller cannot tell that case from a
    // body at the origin.
    Vector2 best(0.0f, 0.0f);
    float bestDistance = FLT_MAX;
    if (bodies == nullptr)
        return best;
    for (int32_t i = 0; i < bodies->get_Length(); ++i)
    {
        TavroEngine::Rigidbody2D* body = bodies->Data()[i];
        if (!Live(body))
            continue;
        const Vector2 at = body->get_position();
        const float d = Vector2::Distance(at, from);
        if (d < bestDistance)
        {
            best = at;
            bestDistance = d;
        }
    }
    return best;
}

void DefendedObject::SetTint(Color colour)
{
    if (Live(sprite))
        sprite->SetColor(colour);
}

// Holds the flag for the whole time and blinks the sprite meanwhile. 0.25 seconds gives two tints
// of 0.1 s, grey 0.7 then 0.5, and a last wait of 0.05 s that brings the total to the length asked
// for.
pravik::Routine DefendedObject::InvulnerabilityRoutine(float seconds)
{
    invulnerable = true;
    const int32_t steps = int32_t(std::floor(seconds / kTintStep));
    for (int32_t i = 0; i < steps; ++i)
    {
        const float g = i % 2 == 1 ? 0.5f : 0.7f;
        SetTint(Color(g, g, g, 1.0f));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kTintStep);
    }
    co_yield pravik::New<TavroEngine::WaitForSeconds>(seconds - float(steps) * kTintStep);
    SetTint(Color(1.0f, 1.0f, 1.0f, 1.0f));
    invulnerable = false;
}

pravik::Routine DefendedObject::RemovalRoutine()
{
    // Puts the Destroy off until the routine is resumed, so SetHitPoints can still update the
    // health bar after starting it.
    co_yield nullptr;
    TavroEngine::Object::Destroy(get_gameObject());
}

// The damage type and hit kind are dropped, as the owner takes just the source and the amount. The
// owner must be set before a part can be hit or asked whether it is dead.
bool DefendedObjectPart::TakeDamage(int32_t, int32_t, int32_t sourceId, float amount)
{
    pravik::NotNull(owner)->TakeDamage(sourceId, amount);
    return false;
}

// Follows the owner, so parts that share one owner turn dead together, at the hit that destroys
// it.
bool DefendedObjectPart::get_IsDead()
{
    return pravik::NotNull(owner)->get_IsDestroyed();
}

Vector2 DefendedObjectPart::get_Position()
{
    const Vector3 p = get_transform()->get_position();
    return Vector2(p.x, p.y);
}

namespace
{
// In the order the class declares them. healthBar, markerId, destroyed, hitPoints and invulnerable
// are flagged private here although the C++ members are public.
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(DefendedObject, animator, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, bodies, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, healthBarPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, turnedBarOffset, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, barOffset, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, healthBar, pravik::kFieldPrivate),
    PRAVIK_FIELD(DefendedObject, markerId, pravik::kFieldPrivate),
    PRAVIK_FIELD(DefendedObject, maxHitPoints, pravik::kFieldPublic),
    PRAVIK_FIELD(DefendedObject, destroyed, pravik::kFieldPrivate),
    PRAVIK_FIELD(DefendedObject, hitPoints, pravik::kFieldPrivate),
    PRAVIK_FIELD(DefendedObject, invulnerable, pravik::kFieldPrivate),
};
// The two routines are listed with the rest; get_IsDestroyed and SetTint have no entry in this
// table.
pravik::MethodInfo kObjectMethods[] = {
    PRAVIK_CTOR(DefendedObject, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, Start, kPrivateMethod),
    PRAVIK_METHOD(DefendedObject, Update, kPrivateMethod),
    PRAVIK_METHOD(DefendedObject, TakeDamage, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, SetHitPoints, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, get_HitPoints, kAccessorMethod),
    PRAVIK_METHOD(DefendedObject, Repair, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, StartInvulnerability, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, ShowHealthBar, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, GetNearestBodyPosition, kPublicMethod),
    PRAVIK_METHOD(DefendedObject, InvulnerabilityRoutine, kPrivateMethod),
    PRAVIK_METHOD(DefendedObject, RemovalRoutine, kPrivateMethod),
};
pravik::FieldInfo kPartFields[] = {
    PRAVIK_FIELD(DefendedObjectPart, owner, pravik::kFieldPublic),
};
// The overrides of UnitBase's methods, such as TakeDamage and get_IsDead, have no entry here.
pravik::MethodInfo kPartMethods[] = {
    PRAVIK_CTOR(DefendedObjectPart, kPublicMethod),
    PRAVIK_METHOD(DefendedObjectPart, get_Owner, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DefendedObject, {.image = kGameImage,
                                     .name = "DefendedObject",
                                     .fields = kObjectFields,
                                     .methods = kObjectMethods});
PRAVIK_DEFINE_CLASS(DefendedObjectPart, {.image = kGameImage,
                                         .name = "DefendedObjectPart",
                                         .fields = kPartFields,
                                         .methods = kPartMethods});

} // namespace game
