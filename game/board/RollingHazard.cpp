/*
 * Moves a hazard cell by cell along a path, turns it to its heading, hurts units it meets and
 * removes it when it breaks or arrives. Init must run first: it stores the path, fills the hit
 * points and creates the hit list, and without these Update and the touch handler return early.
 * Touches and TakeHit both lower hitPoints and end in Break, with Explode ahead of it for the
 * explosive variant. Break and the path's end meet in StartRemoval, whose coroutine stops the
 * sound and destroys the object. The flag broken shuts out further damage, while removing stops
 * the rolling.
 */
#include "game/board/RollingHazard.h"

#include <algorithm>
#include <cmath>

#include "game/audio/GameSound.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/sound/SoundManager.h"
#include "game/traps/Barricade.h"
#include "game/types/Utility.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2D.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;

namespace
{
constexpr float kRollingHazardRadToDeg = 57.29578f;

// Asked only before starting the rolling sound. StopRollingSound tests the manager alone, so a
// sound begun before the player muted effects can still be stopped.
bool SoundAvailable()
{
    return !GameSound::IsSfxMuted() && SoundDeck::Singleton<SoundDeck::SoundManager>::Instance != nullptr;
}
} // namespace

// Sets defaults only. The path, hit list, current hitPoints and rolling sound come from Init,
// which also replaces this segmentTime with one worked out from speed.
void RollingHazard::Ctor()
{
    GameBehaviour::Ctor();
    maxHitPoints = 10.0f;
    speed = 5.0f;
    touchDamage = 2.0f;
    knockbackLow = 100.0f;
    knockbackHigh = 250.0f;
    knockLow = 3.0f;
    knockHigh = 9.0f;
    dustInterval = 0.2f;
    segmentTime = 1.0f;
}

void RollingHazard::Init(List<GameBehaviour*>* cells, int32_t kind)
{
    variant = kind;
    path = cells;
    segmentIndex = 0;
    if (path != nullptr && path->get_Count() > 0)
    {
        const Vector2 first = path->get_Item(0)->get_Position();
        set_Position(first.x, first.y);
    }
    // Keep this ahead of the read of tileWidth below. Each segment gets the same time whatever the
    // distance between its two cells: a tile width of 1 at speed 5 would give 0.2 seconds.
    GameGlobals::EnsureConstructed();
    // No speed, no roll: each frame then finishes a whole segment.
    segmentTime = speed > 0.0f ? GameGlobals::tileWidth / speed : 0.0f;
    hitList = pravik::New<List<Unit*>>();
    hitPoints = maxHitPoints;
    if (SoundAvailable())
        rollingSound =
            SoundDeck::SoundManager::PlaySfxOn(get_gameObject(), System::String::New(kRollingSound), true,
                                               nullptr, SoundDeck::DuckMode::None, 0.0f, 0.2f, speed / 1.2f);
    // A path of fewer than two cells has no segment to roll along.
    if (path == nullptr || path->get_Count() < 2)
        StartRemoval();
}

// Unit vector from one path cell to the next. It reads from + 1, so the highest valid argument is
// the cell count minus 2.
Vector2 RollingHazard::SegmentDirection(int32_t from)
{
    return (path->get_Item(from + 1)->get_Position() - path->get_Item(from)->get_Position()).get_normalized();
}

void RollingHazard::Update()
{
    if (removing || path == nullptr || path->get_Count() < 2)
        return;
    const float dt = TavroEngine::Time::get_deltaTime();
    const int32_t cells = path->get_Count();
    // Progress is elapsed time over segmentTime, clamped to 1, so a long frame ends at the
    // segment's far cell and not beyond it. Cell positions are read afresh each frame, so the
    // hazard follows cells that move.
    segmentElapsed += dt;
    float t = segmentTime > 0.0f ? std::clamp(segmentElapsed / segmentTime, 0.0f, 1.0f) : 1.0f;
    const Vector2 p0 = path->get_Item(segmentIndex)->get_Position();
    const Vector2 p1 = path->get_Item(segmentIndex + 1)->get_Position();
    const Vector2 along = (p1 - p0).get_normalized();
    const Vector2 at = p1 * t + p0 * (1.0f - t);
    set_Position(at.x, at.y);
    if (t >= 1.0f)
    {
        // With four cells the segments are 0, 1 and 2: from 0 and 1 the index advances, and at 2
        // the test 3 < 3 fails and the roll ends.
        if (segmentIndex + 1 < cells - 1)
        {
            ++segmentIndex;
            // Subtracting instead of zeroing carries the surplus time into the next segment, which
            // keeps the pace even across frames.
            segmentElapsed -= segmentTime;
            // The heading below must see the start of the new segment. Leaving t at 1 beside the
            // raised index would pick the corner one cell too far ahead.
            t = 0.0f;
        }
        else
        {
            StopRollingSound();
            StartRemoval();
        }
    }
    // The heading turns through each corner, centred on the cell.
    const int32_t k = segmentIndex + (t > 0.5f ? 1 : 0);
    // Here k is the cell nearest the hazard and w runs from 0 to 1 between the midpoints on either
    // side of it. On a path of five cells, t = 0.75 in segment 0 gives k = 1 and w = 0.25, a
    // quarter of the way from the first direction to the second. At the cell itself both halves of
    // the formula give 0.5, so the turn does not jump.
    const float w = t <= 0.5f ? t + 0.5f : t - 0.5f;
    Vector2 a, b;
    if (k == 0)
        a = b = SegmentDirection(0);
    else if (k < cells - 2)
    {
        a = SegmentDirection(k - 1);
        b = SegmentDirection(k);
    }
    else
        a = b = SegmentDirection(k - 1);
    const Vector2 heading = a * (1.0f - w) + b * w;
    // The 90 degrees make a downward heading the unrotated pose: (0, -1) gives -90 + 90 = 0, and a
    // roll to the right gives 90.
    const float turn = std::atan2(heading.y, heading.x) * kRollingHazardRadToDeg + 90.0f;
    get_transform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, turn));

    // Dust comes in pairs, one puff from each of two offsets rotated with the hazard. After each
    // pair a new random wait is drawn, at most 0.2 for the explosive and gold variants and 0.6 for
    // the plain one, so the 0.2 from Ctor serves only the first wait.
    dustTimer += dt;
    if (dustTimer > dustInterval)
    {
        for (const Vector2 offset : {Vector2(-0.05f, 0.05f), Vector2(0.05f, 0.05f)})
            DungeonDecorator::EmitDirectedParticles(Random::Range(1, 5), Random::Range(0.1f, 0.5f),
                                                    at + Utility::RotateVector(offset, turn), along);
        dustTimer = 0.0f;
        dustInterval = Random::Range(0.01f, variant == kExplosive || variant == kGold ? 0.2f : 0.6f);
    }
}

// One random w drives both strengths in opposite directions, so a harder push comes with a smaller
// last argument. With the defaults w = 0 gives 100 and 9, w = 0.5 gives 175 and 6, and w = 1 gives
// 250 and 3.
void RollingHazard::KnockBack(Unit* unit)
{
    const Vector2 away = (unit->get_Position() - get_Position()).get_normalized();
    const float w = Random::Range(0.0f, 1.0f);
    unit->ApplyKnockback(away.x, away.y, knockbackLow + w * (knockbackHigh - knockbackLow),
                         knockLow + (1.0f - w) * (knockHigh - knockLow));
}

void RollingHazard::OnTriggerEnter2D(TavroEngine::Collider2D* other)
{
    if (broken || !Object::op_Implicit(other))
        return;
    GameGlobals::EnsureConstructed();
    TavroEngine::GameObject* touched = other->get_gameObject();
    const int32_t layer = touched->get_layer();
    // The range test comes first because shifting by a negative count or by more than 31 is
    // undefined. The shift binds tighter than the mask, so layer 9 tests bit 512.
    if (layer < 0 || layer > 31 || (GameGlobals::layerMaskSide1 & 1 << layer) == 0)
        return;
    Unit* unit = touched->GetComponent<Unit>();
    // A hazard not yet set on its course (a prefab standing in a scene) rolls
    // into nobody.
    if (hitList == nullptr || !Object::op_Implicit(unit) || unit->get_State() == Unit::kKnocked ||
        hitList->Contains(unit))
        return;
    const Vector2 at = get_Position();
    // Taken before KnockBack, so the debris of Break flies along the line of contact even if the
    // push moves the unit.
    const Vector2 away = (unit->get_Position() - at).get_normalized();
    KnockBack(unit);
    unit->TakeDamage(0, 0, GameGlobals::specialIdB, touchDamage);
    hitList->Add(unit);
    DungeonDecorator::EmitPuffs(Random::Range(1, 3), at);
    GameGlobals::PlayGroupSfxAt(System::String::New(kHitSounds), at.x, at.y);
    // Gold is paid before the hit points are checked, so the touch that breaks the hazard pays
    // too.
    if (variant == kGold)
    {
        DungeonDecorator::EmitBurst(1, at);
        if (Object::op_Implicit(GameFlowManager::Instance))
            GameFlowManager::Instance->ChangeGold(1, GameFlowManager::kGoldTraps);
    }
    if (variant == kExplosive)
    {
        Explode();
        hitPoints = -1.0f;
    }
    else
    {
        // A touch costs one point whatever touchDamage is. With the default 10 points and no other
        // hits, the tenth unit touched brings it to 0 and breaks it.
        hitPoints -= 1.0f;
        if (hitPoints > 0.0f)
            return;
    }
    Break(away.x, away.y);
}

// The explosive variant goes off at whatever amount arrives; the others survive while points
// remain. With 3 points left, a hit of 5 leaves -2 and breaks the hazard.
void RollingHazard::TakeHit(float amount, float hitX, float hitY)
{
    if (broken)
        return;
    hitPoints -= amount;
    const Vector2 at = get_Position();
    DungeonDecorator::EmitPuffs(Random::Range(1, 3), at);
    if (variant == kExplosive)
    {
        Explode();
        hitPoints = 0.0f;
    }
    else if (hitPoints > 0.0f)
    {
        return;
    }
    // Points from the hazard toward the hit, matching the touch handler, where the direction runs
    // toward the unit.
    const Vector2 from = (Vector2(hitX, hitY) - at).get_normalized();
    Break(from.x, from.y);
}

// Must run before Break, since it does nothing once broken is set. It neither sets that flag nor
// starts the removal, so both callers follow it with Break.
void RollingHazard::Explode()
{
    if (broken)
        return;
    GameGlobals::EnsureConstructed();
    const Vector2 at = get_Position();
    DungeonDecorator::PlayBlast(at, 12);
    int32_t kills = 0;
    for (TavroEngine::Collider2D* near :
         *TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, GameGlobals::layerMaskSide1))
    {
        Unit* unit = near->GetComponent<Unit>();
        if (!Object::op_Implicit(unit))
            continue;
        KnockBack(unit);
        kills += unit->TakeDamage(0, 0, GameGlobals::specialIdB, kBlastDamage) ? 1 : 0;
        AchievementTracker::ReportBlastKills(kills);
    }
    for (TavroEngine::Collider2D* near :
         *TavroEngine::Physics2D::OverlapCircleAll(at, kBlastRadius, GameGlobals::layerMask14))
    {
        Trap* trap = near->GetComponent<Trap>();
        if (!Object::op_Implicit(trap))
            continue;
        // A barricade takes its damage through Hit with a whole count; other traps go through
        // TakeDamage. Colliders without a Trap are skipped.
        if (auto* barricade = pravik::As<Barricade>(trap))
            barricade->Hit(1);
        else
            trap->TakeDamage(1.0f);
    }
}

void RollingHazard::Break(float directionX, float directionY)
{
    if (broken)
        return;
    // Set before the effects and the removal, so a later touch, hit or second Break returns at
    // once during the frame the object still lives.
    broken = true;
    const Vector2 at = get_Position();
    const Vector2 along(directionX, directionY);
    GameGlobals::PlayGroupSfxAt(System::String::New(kBreakSounds), at.x, at.y);
    DungeonDecorator::EmitPuffs(10, at);
    DungeonDecorator::EmitDirectedBurst(7, at, along);
    DungeonDecorator::SpawnGoreParticle(at, 0.5f);
    DungeonDecorator::EmitDirectedParticles(10, 1.0f, at, along);
    StartRemoval();
}

void RollingHazard::StartRemoval()
{
    // Once: a hazard at its end stays there, and the removal must not
    // begin again each frame.
    if (removing)
        return;
    removing = true;
    // Started by name, so kRemoveRoutine must stay equal to the method's name as listed in
    // kHazardMethods.
    StartCoroutine(System::String::New(kRemoveRoutine));
}

void RollingHazard::StopRollingSound()
{
    // Reached twice when the path ends, from Update and again from RemoveRoutine; clearing the
    // pointer makes the second call harmless. The pointer is also null if sound was unavailable in
    // Init.
    if (rollingSound != nullptr && SoundDeck::Singleton<SoundDeck::SoundManager>::Instance != nullptr)
        SoundDeck::SoundManager::StopSfx(rollingSound);
    rollingSound = nullptr;
}

// Waits one step before cleaning up. A broken hazard's rolling sound is stopped here, because
// Break does not do it.
pravik::Routine RollingHazard::RemoveRoutine()
{
    co_yield nullptr;
    StopRollingSound();
    Object::Destroy(get_gameObject());
}

namespace
{
// Tuning values are entered as prefab fields, and state that changes during the roll as run
// fields. dustInterval belongs to the latter because Update redraws it.
pravik::FieldInfo kHazardFields[] = {
    PRAVIK_FIELD(RollingHazard, maxHitPoints, kPrefabField),
    PRAVIK_FIELD(RollingHazard, speed, kPrefabField),
    PRAVIK_FIELD(RollingHazard, touchDamage, kPrefabField),
    PRAVIK_FIELD(RollingHazard, knockbackLow, kPrefabField),
    PRAVIK_FIELD(RollingHazard, knockbackHigh, kPrefabField),
    PRAVIK_FIELD(RollingHazard, knockLow, kPrefabField),
    PRAVIK_FIELD(RollingHazard, knockHigh, kPrefabField),
    PRAVIK_FIELD(RollingHazard, hitList, kRunField),
    PRAVIK_FIELD(RollingHazard, path, kRunField),
    PRAVIK_FIELD(RollingHazard, segmentIndex, kRunField),
    PRAVIK_FIELD(RollingHazard, hitPoints, kRunField),
    PRAVIK_FIELD(RollingHazard, variant, kRunField),
    PRAVIK_FIELD(RollingHazard, dustInterval, kRunField),
    PRAVIK_FIELD(RollingHazard, dustTimer, kRunField),
    PRAVIK_FIELD(RollingHazard, rollingSound, kRunField),
    PRAVIK_FIELD(RollingHazard, broken, kRunField),
    PRAVIK_FIELD(RollingHazard, segmentTime, kRunField),
    PRAVIK_FIELD(RollingHazard, segmentElapsed, kRunField),
    PRAVIK_FIELD(RollingHazard, removing, kRunField),
};
pravik::MethodInfo kHazardMethods[] = {
    PRAVIK_CTOR(RollingHazard, kPublicMethod),
    PRAVIK_METHOD(RollingHazard, Init, kPublicMethod),
    PRAVIK_METHOD(RollingHazard, Update, kPrivateMethod),
    PRAVIK_METHOD(RollingHazard, OnTriggerEnter2D, kPrivateMethod),
    PRAVIK_METHOD(RollingHazard, TakeHit, kPublicMethod),
    PRAVIK_METHOD(RollingHazard, get_HitPoints, kPublicMethod),
    PRAVIK_METHOD(RollingHazard, get_Variant, kPublicMethod),
    PRAVIK_METHOD(RollingHazard, Explode, kPrivateMethod),
    PRAVIK_METHOD(RollingHazard, Break, kPrivateMethod),
    PRAVIK_METHOD(RollingHazard, RemoveRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RollingHazard, {.image = kGameImage,
                                    .name = "RollingHazard",
                                    .fields = kHazardFields,
                                    .methods = kHazardMethods});

} // namespace game
