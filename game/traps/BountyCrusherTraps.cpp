/*
 * Runs two traps that act on units found by an area query. The bounty trap works from its own
 * frame update: when its cooldown runs out it puts a short mark, naming itself as the source, on
 * units in its area, and gold comes later, when an arriving pickup triggers the payment. The
 * crusher waits for an animation event instead, then picks one unit, damages or replaces it and
 * plays the effects. Its four spots must be worked out at placement before the first crush, and
 * tier changes decide what it leaves behind.
 */
#include "game/traps/BountyCrusherTraps.h"

#include "game/units/WanderingUnit.h"

#include "game/board/FieldManager.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Physics2D.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

void BountyTrap::Ctor()
{
    Trap::Ctor();
    reward = 5;
}

void BountyTrap::OnTierChanged(int32_t newTier, int32_t)
{
    static constexpr int32_t kRewards[] = {5, 8, 10, 12};
    // Guards the table index as well: any other tier keeps the reward already set, so tier 4 still
    // pays the 12 of tier 3.
    if (newTier >= 1 && newTier <= 3)
        reward = kRewards[newTier];
}

// Shared walk behind HasTargetInArea and GetTargetsInArea. The visitor returns false to stop it
// early. Sides are not filtered here, so each caller must do that itself.
template <typename Visit> void BountyTrap::VisitMarkable(Visit visit)
{
    const bool withFalling = tier >= 3;
    const Vector2 at = get_Position();
    pravik::Array<TavroEngine::Collider2D*>* hits = TavroEngine::Physics2D::OverlapAreaAll(
        at + triggerCornerA, at + triggerCornerB, GameGlobals::LayerMaskForSide(targetLayers));
    if (hits == nullptr)
        return;
    for (uint32_t i = 0; i < hits->Length(); ++i)
    {
        TavroEngine::Collider2D* hit = hits->Data()[i];
        if (!Object::op_Implicit(hit))
            continue;
        Unit* unit = UnitOfHit(hit, i);
        if (unit == nullptr || unit->get_IsDead() || (unit->get_IsFalling() && !withFalling))
            continue;
        if (!visit(unit))
            return;
    }
}

bool BountyTrap::HasTargetInArea()
{
    bool found = false;
    VisitMarkable(
        [&](Unit* unit)
        {
            // Overwritten for each unit visited, yet a true value survives because the walk stops
            // on it.
            found = unit->side == kInvaderSide;
            return !found;
        });
    return found;
}

Trap::List<Unit*>* BountyTrap::GetTargetsInArea()
{
    auto* targets = pravik::New<List<Unit*>>();
    VisitMarkable(
        [&](Unit* unit)
        {
            targets->Add(unit);
            return true;
        });
    return targets;
}

// Does its own timing without calling Trap::Update. While disabled it returns early, so the
// cooldown stands still and the indicator is not refreshed.
void BountyTrap::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    if (disableTimer > 0.0f)
    {
        disableTimer -= dt;
        return;
    }
    cooldownTimer -= dt;
    if (cooldownTimer < 0.0f)
    {
        for (Unit* unit : *GetTargetsInArea())
        {
            // GetTargetsInArea returns units whatever their side, so side 0 has to be dropped here
            // before marking.
            if (unit->side == 0)
                continue;
            auto* mark = pravik::New<Condition>(unit, kMarkCondition, tier, kMarkSeconds);
            // Set before the unit receives the mark, so the condition already names the trap that
            // the reward must fly back to.
            mark->Source = this;
            unit->AddCondition(mark);
            unit->RecordDamageSource(sourceKind);
        }
        cooldownTimer = cooldown;
    }
    UpdateIndicator();
}

void BountyTrap::PayReward()
{
    if (Object::op_Implicit(GameFlowManager::Instance))
        GameFlowManager::Instance->ChangeGold(reward, GameFlowManager::kGoldTraps);
    // Grows even when there is no flow manager to take the gold. The tracker gets this running
    // total, not the single payment: two rewards of 8, counted from 0, report 8 and then 16.
    earned += reward;
    AchievementTracker::ReportTrapGold(earned);
    const Vector2 at = get_Position();
    DungeonDecorator::SpawnFloatingText(System::String::Format(kGoldTextFormat, reward), at.x, at.y,
                                        TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlayAnimation(kActivationClip);
    GameGlobals::PlayGroupSfxAt(System::String::New(kRewardSounds), at.x, at.y);
}

void CrusherTrap::Ctor()
{
    Trap::Ctor();
    spawnId = 24;
}

// Sets what Crush spawns in place of a weak unit. Tier 2 also has the spawn primed; tier 3
// switches to another object and must clear that flag again. Other tiers leave both values alone.
void CrusherTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 2)
    {
        spawnId = 24;
        convertSpawn = true;
    }
    else if (newTier == 3)
    {
        spawnId = 11;
        convertSpawn = false;
    }
}

// Turns the fixed offsets with the trap and stores them as world positions. Crush reads the stored
// values, so they hold only while the trap keeps its place and direction.
void CrusherTrap::AfterPlaced()
{
    const Vector2 at = get_Position();
    Vector2* spots[4] = {&spotA, &spotB, &spotC, &spotD};
    for (int32_t i = 0; i < 4; ++i)
        *spots[i] = at + TurnOffset(Vector2(kSpotOffsets[i][0], kSpotOffsets[i][1]));
}

bool CrusherTrap::HasTargetInArea()
{
    for (Unit* unit : *GetTargetsInArea())
        if (unit->side == kInvaderSide && unit->kind != 24 && unit->kind != 25)
            return true;
    return false;
}

// Takes the first unit in list order that is neither spared nor on side 0, not the nearest one.
// With none it returns null before any effect plays.
Unit* CrusherTrap::Crush()
{
    Unit* seized = nullptr;
    for (Unit* unit : *GetTargetsInArea())
        if (!IsSpared(unit->kind) && unit->side != 0)
        {
            seized = unit;
            break;
        }
    if (seized == nullptr)
        return nullptr;
    // Read before the damage or kill, so the spawn, the streaks and the chips all use the place
    // where the unit stood.
    const Vector2 at = seized->get_Position();
    // The comparison is strict: a unit with exactly 100 HP counts as weak and is killed.
    if (seized->get_HP() > kStrongHP)
    {
        seized->TakeDamage(0, 0, sourceKind, kCrushDamage);
    }
    else
    {
        // Must come before Kill, which is told the kind of death but not which trap caused it.
        seized->RecordDamageSource(sourceKind);
        seized->Kill(kCrushDeath);
        FieldManager* board = FieldManager::Instance;
        if (Object::op_Implicit(board))
        {
            // The replacement continues on the victim's route from the victim's position. A strong
            // unit leaves lastSpawn unchanged.
            lastSpawn = board->SpawnObjectAt(spawnId, seized->routeId, at.x, at.y);
            if (convertSpawn)
                if (auto* wanderer = pravik::As<WanderingUnit>(lastSpawn); Object::op_Implicit(wanderer))
                    wanderer->Prime();
        }
    }
    // The jaws close from the crusher's four spots onto the unit, and
    // white chips fly all round it.
    for (Vector2 spot : {spotA, spotB, spotC, spotD})
        DungeonDecorator::SpawnCrushStreak(spot.x, spot.y, at.x, at.y);
    // The + 1 lets the upper count be drawn too, giving 5 or 6 chips.
    const int32_t chips = TavroEngine::Random::Range(kCrushChipsLeast, kCrushChipsMost + 1);
    for (int32_t i = 0; i < chips; ++i)
        DungeonDecorator::SpawnParticle(
            at, TavroEngine::Random::Range(0.0f, 360.0f), TavroEngine::Random::Range(0.6f, 1.0f),
            TavroEngine::Random::Range(0.6f, 1.2f), TavroEngine::Random::Range(-400.0f, 400.0f),
            TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f), TavroEngine::Random::Range(0.4f, 0.7f));
    return seized;
}

// The clip's frame event sets the moment of the crush, so the hit matches the picture. Two events
// in one clip would seize two times.
void CrusherTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    Crush();
}

namespace
{
pravik::FieldInfo kBountyFields[] = {
    PRAVIK_FIELD(BountyTrap, reward, pravik::kFieldPublic),
    PRAVIK_FIELD(BountyTrap, earned, kRunField),
};
pravik::MethodInfo kBountyMethods[] = {
    PRAVIK_CTOR(BountyTrap, kPublicMethod),
    PRAVIK_METHOD(BountyTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, HasTargetInArea, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, GetTargetsInArea, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, PayReward, kPublicMethod),
    PRAVIK_METHOD(BountyTrap, GetPickupPosition, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, IsPickupTargetAlive, kVirtualMethod),
    PRAVIK_METHOD(BountyTrap, ReceivePickup, kVirtualMethod),
};
// Lists the pickup interface by its getter function, so the class itself is not looked up while
// this table is built.
const pravik::ClassGetter kBountyInterfaces[] = {&pravik::ClassOf<IPickupTarget>};
pravik::FieldInfo kCrusherFields[] = {
    PRAVIK_FIELD(CrusherTrap, spawnId, pravik::kFieldPublic),
    PRAVIK_FIELD(CrusherTrap, convertSpawn, kRunField),
    PRAVIK_FIELD(CrusherTrap, spotA, kRunField),
    PRAVIK_FIELD(CrusherTrap, spotB, kRunField),
    PRAVIK_FIELD(CrusherTrap, spotC, kRunField),
    PRAVIK_FIELD(CrusherTrap, spotD, kRunField),
    PRAVIK_FIELD(CrusherTrap, lastSpawn, kRunField),
};
pravik::MethodInfo kCrusherMethods[] = {
    PRAVIK_CTOR(CrusherTrap, kPublicMethod),
    PRAVIK_METHOD(CrusherTrap, AfterPlaced, kVirtualMethod),
    PRAVIK_METHOD(CrusherTrap, HasTargetInArea, kVirtualMethod),
    PRAVIK_METHOD(CrusherTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(CrusherTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(CrusherTrap, Crush, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BountyTrap, {.image = kGameImage,
                                 .name = "BountyTrap",
                                 .interfaces = kBountyInterfaces,
                                 .fields = kBountyFields,
                                 .methods = kBountyMethods});
PRAVIK_DEFINE_CLASS(CrusherTrap, {.image = kGameImage,
                                  .name = "CrusherTrap",
                                  .fields = kCrusherFields,
                                  .methods = kCrusherMethods});

} // namespace game
