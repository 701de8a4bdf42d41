// Unit: the steering step, route following, the picture's heading, the
// height model with floors, pits and the fall, and knockback.
#include <algorithm>
#include <cmath>

#include "game/board/CrowdMap.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/Live.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/units/Unit.h"
#include "game/units/UnitSounds.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Degrees in a radian, 180 / pi.
constexpr float kUnitMovementDegrees = 57.29578f;
// Pulls the height down; UpdateHeight caps the fall at 1 per second, which a unit starting from
// rest reaches after 0.1 seconds.
constexpr float kGravity = -10.0f;
// The share of each radius that counts in the push-out: two circles may overlap until their
// centres are closer than 60 percent of their summed radii.
constexpr float kPushOutScale = 0.6f;
constexpr float kKnockSpeedCap = 5.0f;
constexpr float kRestingSpeed = 0.05f;
// This kind gets neither the crowd's separation push nor the push-out from other circles.
constexpr int32_t kUnitMovementBossKind = 25;
System::String* s_NoPushOutTag = nullptr; // made once

// The callers here pass only vectors longer than the length they ask for, so there is a direction
// to keep.
Vector2 Rescaled(Vector2 v, float length)
{
    return v.get_normalized() * length;
}

// A turn about z alone, as its quaternion (0, 0, sin(a / 2), cos(a / 2)).
void SetZRotation(TavroEngine::Transform* transform, float degrees)
{
    if (transform == nullptr)
        return;
    // A quaternion takes half the angle, in radians: 90 degrees gives 0.785 and so (0, 0, 0.707,
    // 0.707).
    const float half = degrees * 0.5f * 0.017453292f;
    transform->set_localRotation(TavroEngine::Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
}
} // namespace

// |velocity| / speed, the share of full speed the pushes scale with; a unit
// that cannot move (speed 0) gets none of them.
static float SpeedRatio(Vector2 velocity, float speed)
{
    return speed > 0.0f ? velocity.get_magnitude() / speed : 0.0f;
}

// Moves the unit one step. It sums the separation push, the wall push and the side-step, adds the
// pull toward the wanted velocity, caps that sum, and then caps the speed. The velocity field is
// written only at the end, so the helpers that read it still see the previous step's value.
void Unit::Steer(Vector2 direction)
{
    const float dt = FrameDelta();
    const Vector2 position = Here();
    Vector2 steer = Vector2::get_zero();
    Vector2 v = velocity;
    const float ratio = SpeedRatio(v, speed);

    UpdateSeparation(body);
    steer = steer + separationPush;

    // The wall push is looked up on every other call and reused in between, already scaled by the
    // ratio of the call that fetched it. It has to be settled before SideStep, which gives way to
    // any wall push.
    const bool wallWasOn = wallToggle;
    wallToggle = !wallToggle;
    if (!wallWasOn)
    {
        FieldManager* board = FieldManager::Instance;
        wallPush = Live(board) ? board->GetWallPush(FrameFlying(), position.x, position.y) * 0.3f * ratio
                               : Vector2::get_zero();
    }
    steer = steer + wallPush;
    steer = steer + SideStep(v) * 0.5f * ratio;

    // The pull is the gap between full speed in the wanted direction and the present velocity, so
    // it fades as the unit comes up to speed.
    steer = steer + (direction.get_normalized() * speed - v) * steerWeight;
    const float limit = steerLimitFactor * speed;
    if (steer.get_magnitude() > limit)
        steer = Rescaled(steer, limit);
    v = v + steer * dt;
    if (v.get_magnitude() > speed)
        v = Rescaled(v, speed);

    // A reversed unit moves and faces against its velocity, while the velocity itself keeps
    // pointing along the wanted direction. The next step therefore steers as usual.
    const float sense = reversed ? -1.0f : 1.0f;
    Vector2 wanted = position + v * (dt * sense);
    wanted = AvoidColliders(bodyCollider, wanted);
    set_Position(wanted.x, wanted.y);

    if (!fixedFacing)
    {
        heading->Add(v.get_normalized() * sense);
        // The angle is for the picture alone: a unit without one keeps its
        // heading and skips the arc tangent.
        if (visual != nullptr)
        {
            const Vector2 h = heading->get_Value();
            // The 90 degrees fit a picture that looks down when unturned: heading (0, -1) has an
            // angle of -90 and gives a rotation of 0.
            SetZRotation(visual, std::atan2(h.y, h.x) * kUnitMovementDegrees + 90.0f);
        }
    }
    velocity = v;
}

// The side-step around a fighting spot the unit walks into, before scaling.
Vector2 Unit::SideStep(Vector2 v)
{
    // Only a ground unit that is moving and feels no wall steps aside.
    if (FrameFlying() || !Vector2::op_Inequality(v, Vector2::get_zero()) ||
        !Vector2::op_Equality(wallPush, Vector2::get_zero()))
        return Vector2::get_zero();
    const Vector2 position = Here();
    CrowdGroup* zone = CrowdMap::FindGroupAt(position.x, position.y);
    if (zone == nullptr)
        return Vector2::get_zero();
    const Vector2 n = v.get_normalized();
    // Strongest along an axis and 0 on the diagonal: a direction of (0.8, 0.6) gives 0.2.
    const float k = std::fabs(std::fabs(n.x) - std::fabs(n.y));
    if (std::fabs(n.x) > std::fabs(n.y))
    {
        const int32_t s = n.x > 0.0f ? 1 : -1;
        const bool above = zone->HasClearanceAbove(s, position.x);
        const bool below = zone->HasClearanceBelow(s, position.x);
        if (above != below)
            return Vector2(0.0f, above ? k : -k);
        // Both sides are free or both blocked, so the unit moves away from the group's centre: up
        // when the centre lies below it.
        return Vector2(0.0f, zone->center.y < position.y ? k : -k);
    }
    const int32_t s = n.y > 0.0f ? 1 : -1;
    const bool left = zone->HasClearanceLeft(s, position.y);
    const bool right = zone->HasClearanceRight(s, position.y);
    if (left != right)
        return Vector2(left ? -k : k, 0.0f);
    return Vector2(zone->center.x < position.x ? k : -k, 0.0f);
}

void Unit::SteerToward(Vector2 point)
{
    Steer(point - Here());
}

// Renews the separation push on every other call; on the calls between, Steer adds the stored push
// again.
void Unit::UpdateSeparation(TavroEngine::Rigidbody2D* rigidbody)
{
    const bool wasOn = separationToggle;
    separationToggle = !separationToggle;
    if (wasOn || kind == kUnitMovementBossKind)
        return;
    const Vector2 at = Live(rigidbody) ? rigidbody->get_position() : Here();
    separationPush = -CrowdMap::SeparationAt(at.x, at.y) * 0.2f * SpeedRatio(velocity, speed);
}

// Corrects a wanted position so that the unit's circle stays off its neighbours. It works on every
// other call and returns the position unchanged otherwise; a caller can skip the correction by
// setting colliderToggle beforehand, as WanderingUnit does.
Vector2 Unit::AvoidColliders(TavroEngine::CircleCollider2D* collider, Vector2 wanted)
{
    const bool wasOn = colliderToggle;
    colliderToggle = !colliderToggle;
    if (wasOn || FrameFlying() || kind == kUnitMovementBossKind || !Live(collider))
        return wanted;
    // The result array is made once and shared by all calls, so its entries are valid only up to
    // the count of the latest query. Hits beyond 256 are not reported.
    if (s_PushOutResults == nullptr)
        s_PushOutResults = pravik::Array<TavroEngine::Collider2D*>::New(256);
    const float r = collider->get_radius() * kPushOutScale;
    const int32_t found =
        TavroEngine::Physics2D::OverlapCircleNonAlloc(wanted, r, s_PushOutResults, 1 << kGroundLayer);
    Vector2 push = Vector2::get_zero();
    for (int32_t i = 0; i < found; ++i)
    {
        // The unit's own circle is nearly always among the hits: it is passed
        // over before the cast.
        TavroEngine::Collider2D* hit = s_PushOutResults->Data()[i];
        if (hit == collider)
            continue;
        auto* other = pravik::As<TavroEngine::CircleCollider2D>(hit);
        if (other == nullptr || !Live(other))
            continue;
        TavroEngine::Rigidbody2D* otherBody = other->get_attachedRigidbody();
        const Vector2 o = Live(otherBody) ? otherBody->get_position()
                                          : Vector2::op_Implicit(other->get_transform()->get_position());
        // The overlap of the two shrunken circles. With both radii 0.2 each counts as 0.12, so
        // centres 0.2 apart give a gap of 0.04.
        const float gap = r + other->get_radius() * kPushOutScale - Vector2::Distance(wanted, o);
        // The tag test is the dearest: only for a circle that would push.
        if (gap <= 0.0f)
            continue;
        if (s_NoPushOutTag == nullptr)
            s_NoPushOutTag = System::String::New(UnitSounds::kNoPushOutTag);
        if (other->CompareTag(s_NoPushOutTag))
            continue;
        push = push + (wanted - o).get_normalized() * gap;
    }
    // However many neighbours push, the unit is shifted by no more than its own shrunken radius.
    if (push.get_magnitude() > r)
        push = Rescaled(push, r);
    return wanted + push;
}

void Unit::WalkRoute(Tile* tile)
{
    FollowRoute(tile, FrameFlying());
}

void Unit::FollowRoute(Tile* tile, bool flying)
{
    // A skill is looked for only when no target was acquired. Either way the unit still takes its
    // walking step below.
    if (!TryAcquireTarget() && TrySelectSkill())
        UseSelectedSkill();
    // The wall's direction overrides the route: 0 is down, 1 left, 2 up and 3 right. Any other
    // value steers with a zero direction.
    if (Live(tile) && tile->type == Tile::kSpikedWall)
    {
        static const Vector2 kSteps[4] = {Vector2(0.0f, -1.0f), Vector2(-1.0f, 0.0f), Vector2(0.0f, 1.0f),
                                          Vector2(1.0f, 0.0f)};
        const int32_t direction = tile->get_Direction();
        Steer(direction >= 0 && direction < 4 ? kSteps[direction] : Vector2::get_zero());
        return;
    }
    // Without a route there is no flow to follow: the unit stands.
    FieldManager* board = FieldManager::Instance;
    if (route == nullptr || !Live(board))
        return;
    const Vector2 position = Here();
    // The route has two legs when it has a link: leg 0 leads up to the link and leg 1 continues
    // after it.
    const int32_t leg = routeHasLink && reachedLink ? 1 : 0;
    SteerToward(board->GetFlowTarget(routeId, leg, flying, position.x, position.y));
}

// Applies gravity and then the two floors, the unit's own baseHeight first and the tile's second.
// The tile is used without a test, so it must not be null.
void Unit::UpdateHeight(Tile* tile)
{
    const float dt = FrameDelta();
    verticalVelocity = std::max(verticalVelocity + kGravity * dt, -1.0f);
    float h = height + verticalVelocity * dt;
    if (h <= baseHeight)
    {
        verticalVelocity = 0.0f;
        h = baseHeight;
    }
    // A baseHeight above the tile's floor has already stopped the unit higher up, so it never
    // reaches this branch, and a pit does not kill it.
    if (h <= tile->floorHeight)
    {
        verticalVelocity = 0.0f;
        if (tile->isPit)
            Kill(kFell);
        h = tile->floorHeight;
    }
    // Below ground level but still alive means the unit is dropping into a pit.
    if (h < 0.0f && !get_IsDead())
    {
        if (state != kKnocked)
            SetState(kKnocked);
        // FallRoutine raises falling as it begins, which keeps later steps from starting a second
        // one.
        if (!falling)
            StartCoroutine(System::String::New("FallRoutine"));
        if (Live(visual))
            visual->set_localPosition(Vector2::op_Implicit(tile->GetPitPull(Here(), h)));
    }
    set_Height(h);
}

// An unchanged height costs nothing, and a dead unit keeps the height it died at.
void Unit::set_Height(float value)
{
    if (get_IsDead() || value == height)
        return;
    height = value;
    depthOffset = -value;
    // Height shows as size, measured from the resting height: with baseHeight 0.5 a height of 0.5
    // gives scale 1 and a height of 1.0 gives 1.5.
    const float s = std::clamp(value + 1.0f - std::max(baseHeight, 0.0f), 0.0f, 2.0f);
    if (Live(sprite))
        sprite->SetScale(Vector3(s, s, s));
}

void Unit::UpdateKnocked(Tile* tile)
{
    measuredSpeed = Live(body) ? body->get_velocity().get_magnitude() : 0.0f;
    // The exact comparison works because UpdateHeight assigns these very values on landing. A unit
    // without a live body counts as still.
    if (measuredSpeed < kRestingSpeed && (height == tile->floorHeight || height == baseHeight))
    {
        SetState(stunTime > 0.0f ? kStunned : kResume);
        measuredSpeed = 0.0f;
    }
}

void Unit::ApplyKnockback(float directionX, float directionY, float strength, float lift)
{
    if (falling || get_IsDead() || !Live(body))
        return;
    SetState(kKnocked);
    PlayAnimation(0);
    GameGlobals::EnsureConstructed();
    // An impulse, so the speed gained is this force divided by the body's mass: strength 100 with
    // a factor of 1 gives 2, or a speed of 1 at mass 2.
    const float force = strength * GameGlobals::forceFactor * 0.02f;
    body->AddForce(Vector2(directionX * force, directionY * force), TavroEngine::ForceMode2D::Impulse);
    Vector2 bodyVelocity = body->get_velocity();
    if (bodyVelocity.get_magnitude() > kKnockSpeedCap)
    {
        bodyVelocity = Rescaled(bodyVelocity, kKnockSpeedCap);
        body->set_velocity(bodyVelocity);
    }
    measuredSpeed = bodyVelocity.get_magnitude();
    // Replaces any earlier vertical speed instead of adding to it: lift 4 at mass 2 gives 1.
    verticalVelocity = 0.5f * lift / body->get_mass();
}

void Unit::KnockbackNextFrame(float directionX, float directionY, float strength, float lift)
{
    StartCoroutine(KnockbackNextFrameRoutine(TavroEngine::Vector4(directionX, directionY, strength, lift)));
}

// The push carries direction x and y, then strength, then lift. ApplyKnockback makes its tests
// after the wait, so a unit that died or began to fall in between is left alone.
pravik::Routine Unit::KnockbackNextFrameRoutine(TavroEngine::Vector4 push)
{
    co_yield nullptr;
    ApplyKnockback(push.x, push.y, push.z, push.w);
}

// Hides what would look wrong in a pit and then spins the picture until the unit dies, which
// happens when UpdateHeight reaches the pit's floor.
pravik::Routine Unit::FallRoutine()
{
    using TavroEngine::Random;
    falling = true;
    for (TavroEngine::GameObject* attached : *attachedObjects)
        if (Live(attached))
            if (auto* piece = attached->GetComponent<px2dBaseSprite>(); Live(piece))
                piece->SetColor(TavroEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    if (Live(healthBar))
        healthBar->get_gameObject()->SetActive(false);
    if (Live(body))
        body->set_velocity(Vector2::get_zero());
    PlayAnimationAtFrameRate(1, 30.0f);
    const Vector2 p = get_Position();
    if (kind == 18)
        GameGlobals::PlaySfxAt(System::String::New(UnitSounds::kKind18Fall), p.x, p.y);
    else if (kind != 24)
        GameGlobals::PlayGroupSfxAt(System::String::New(UnitSounds::kFallGroup), p.x, p.y);
    // Starts a new spin from the current facing. The duration is at least 0.2, so the division by
    // it below is sound.
    auto newCycle = [this]()
    {
        fallSpin = Random::Range(-360.0f, 360.0f);
        fallDuration = Random::Range(0.2f, 0.5f);
        fallBase = get_Facing();
        fallElapsed = 0.0f;
    };
    newCycle();
    while (true)
    {
        co_yield nullptr;
        if (get_IsDead())
            co_return;
        fallElapsed += TavroEngine::Time::get_deltaTime();
        if (fallElapsed >= fallDuration)
            newCycle();
        const float t = fallElapsed / fallDuration;
        // Eases in and out from 0 to fallDuration, with half of it at t = 0.5. A cycle thus turns
        // by fallSpin * fallDuration in total: 300 over 0.4 seconds makes 120 degrees.
        const float e = fallDuration * t * t / (t * t + (1.0f - t) * (1.0f - t));
        SetZRotation(visual,
                     std::atan2(fallBase.y, fallBase.x) * kUnitMovementDegrees + 90.0f + e * fallSpin);
    }
}

} // namespace game
