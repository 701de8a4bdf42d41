/*
 * Runs the firing cycle that the trap kinds share. Update counts the cooldown down and calls
 * Reload; once the trap is ready and an invader is in the trigger area, Fire starts a coroutine
 * that plays the activation clip. The end of that clip comes back through OnAnimationCompleted,
 * which clears isActivating and lets the cooldown count again. Placement comes before Start:
 * SetDirection turns the area corners that Start saves, and OnPlaced supplies the tile that
 * clamping walks from. Research scales cooldown and damage once, and tiers then add their flat
 * bonuses on top.
 */
#include "game/traps/Trap.h"

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/TrapPanel.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/traps/Projectile.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2D.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

// Shared by all traps: the game time at which one of them last played its activation clip.
float Trap::lastActivationTime = 0.0f;

namespace
{
// Goes through the engine's own comparison rather than a pointer test, so a destroyed object that
// is still referenced counts as absent.
bool TrapPresent(Object* object)
{
    return Object::op_Inequality(object, nullptr);
}

// A cooldown never goes below 0, whatever the data says (NaN included).
float NonNegative(float value)
{
    return value >= 0.0f ? value : 0.0f;
}
} // namespace

// A cooldownScale of exactly 1 means that no speed boost is running, and Update divides by it, so
// it must not start at 0. sourceKind stays -1 until Start copies the kind into it.
void Trap::Ctor()
{
    GameBehaviour::Ctor();
    cooldown = 3.0f;
    autoFire = true;
    kind = TrapType::None;
    sourceKind = -1;
    cooldownScale = 1.0f;
}

// Must run once per trap: it scales the corners in place and adds the animator handlers, so a
// second run would scale the area again and handle each event twice.
void Trap::Start()
{
    px2dSpriteAnimator* clips = pravik::NotNull(animator);
    // Combined with the handlers already there, so other listeners on the animator are kept.
    clips->onFrameEvent = pravik::Combine(
        clips->onFrameEvent, pravik::NewDelegate<px2dFrameEventHandler, &Trap::OnAnimationEvent>(this));
    clips->onClipFinished =
        pravik::Combine(clips->onClipFinished,
                        pravik::NewDelegate<px2dClipFinishedHandler, &Trap::OnAnimationCompleted>(this));

    triggerCornerA = triggerCornerA * kAreaScale;
    triggerCornerB = triggerCornerB * kAreaScale;
    rangeCornerA = rangeCornerA * kAreaScale;
    rangeCornerB = rangeCornerB * kAreaScale;
    // Saved after scaling and turning but before clamping, so RefreshArea can start again from the
    // full area each time.
    savedTriggerCornerA = triggerCornerA;
    savedTriggerCornerB = triggerCornerB;
    savedRangeCornerA = rangeCornerA;
    savedRangeCornerB = rangeCornerB;
    areasSaved = true;

    // With clampToWalkable set this needs the tile, so OnPlaced has to come first.
    RefreshArea();
    info = DataRepository::GetTrapInfo(kind);
    if (isFree)
        invested = 0;
    sourceKind = int32_t(kind);
    ApplyUpgrades();
    PlayAnimation(kIdleClip);
    // Comes last so that the indicator is attached to corners that are already scaled and clamped.
    CreateIndicator();
}

// Multiplies the research bonuses into cooldown and damageBonus. Level 1 changes nothing; at level
// 3 with a value of 0.1 there are 2 steps, so a cooldown of 3 becomes 3 * 0.8 = 2.4 and damage
// grows by a factor of 1.2.
void Trap::ApplyUpgrades()
{
    if (upgradesApplied)
        return;
    // Set before the lookups: both Start and SetTier call this, and a second pass would compound
    // the factors. A missing record also counts as applied and is not tried again.
    upgradesApplied = true;
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    if (upgrades == nullptr)
        return;
    const int32_t level = upgrades->GetUpgradeLevel(kind);
    TrapUpgradeInfo* record = DataRepository::GetTrapUpgradeInfo(kind);
    if (record == nullptr || record->values == nullptr)
        return;
    const float steps = float(level - 1);
    for (auto entry : *record->values)
    {
        System::String* key = entry.get_Key();
        const float value = entry.get_Value();
        if (key == nullptr)
            continue;
        // Clamp01 keeps the factor between 0 and 1, so large steps bring the cooldown to 0 and not
        // below.
        if (key->EqualsUtf8(kCooldownResearchKey))
            cooldown = cooldown * TavroEngine::Mathf::Clamp01(1.0f - steps * value);
        else if (key->EqualsUtf8(kDamageResearchKey))
            damageBonus = damageBonus * (1.0f + steps * value);
    }
}

// A disabled trap stands still completely: neither cooldown nor targets nor indicator are looked
// at until the timer has run out.
void Trap::Update()
{
    if (disableTimer > 0.0f)
    {
        disableTimer -= TavroEngine::Time::get_deltaTime();
        return;
    }
    if (!isActivating)
    {
        if (!get_IsReady())
        {
            // A scale below 1 speeds the countdown up: at 0.5 a frame of 0.02 seconds takes 0.04
            // off the timer.
            cooldownTimer -= TavroEngine::Time::get_deltaTime() / cooldownScale;
            // Reload does not touch the timer, so while get_IsReady stays false this calls it
            // again each frame. An override that only starts a clip has to cope with that.
            if (cooldownTimer <= 0.0f)
                Reload();
        }
        else if (autoFire && HasTargetInArea())
        {
            Fire();
        }
    }
    if (!hideIndicator)
        UpdateIndicator();
}

// Hands each living, standing unit in the trigger area to visit, which returns false to stop. Hits
// are not checked for duplicates, so a unit found through two colliders is visited twice. The loop
// reads the shared areaHits between visits, so a visitor must not start another query on the same
// trap.
template <typename Visit> void Trap::VisitTargets(Visit visit)
{
    const Vector2 at = get_Position();
    const int32_t mask = GameGlobals::LayerMaskForSide(targetLayers);
    // The corners are offsets from the trap and become world positions here.
    const int32_t count = QueryArea(at + triggerCornerA, at + triggerCornerB, mask);
    for (int32_t i = 0; i < count; ++i)
    {
        TavroEngine::Collider2D* hit = areaHits->Data()[i];
        if (!TrapPresent(hit))
            continue;
        Unit* unit = UnitOfHit(hit, i);
        if (unit == nullptr || unit->get_IsDead() || unit->get_IsFalling())
            continue;
        if (!visit(unit))
            return;
    }
}

// Returns the number of hits, which lie at the front of areaHits; later entries may be left over
// from earlier queries. A full array counts as possibly cut off: 8 hits in 8 places ask again with
// 16. The larger array is kept, so later calls seldom allocate.
int32_t Trap::QueryArea(Vector2 a, Vector2 b, int32_t mask)
{
    if (areaHits == nullptr)
        areaHits = pravik::Array<TavroEngine::Collider2D*>::New(8);
    for (;;)
    {
        const int32_t count = TavroEngine::Physics2D::OverlapAreaNonAlloc(a, b, areaHits, mask);
        if (count < int32_t(areaHits->Length()))
            return count;
        // Full: there may be more; ask again with room for twice as many.
        areaHits = pravik::Array<TavroEngine::Collider2D*>::New(2 * areaHits->Length());
    }
}

// Finds the unit of a collider while sparing GetComponent calls. The cache holds collider and unit
// side by side, and the pair at the hit's own index is tried first, since an unchanged scene tends
// to report the same order. After that the other pairs are searched, and GetComponent is the last
// resort. Colliders without a unit are not cached and are looked up on each query.
Unit* Trap::UnitOfHit(TavroEngine::Collider2D* hit, uint32_t index)
{
    // A pair is written whole, so a cached unit always belongs to the
    // collider beside it; a destroyed unit is looked up again.
    pravik::Array<TavroEngine::Component*>* cache = unitCache;
    const uint32_t pairs = cache != nullptr ? cache->Length() / 2 : 0;
    TavroEngine::Component** slots = cache != nullptr ? cache->Data() : nullptr;
    auto cached = [&](uint32_t pair) -> Unit*
    {
        if (slots[2 * pair] != hit)
            return nullptr;
        auto* unit = static_cast<Unit*>(slots[2 * pair + 1]);
        return TrapPresent(unit) ? unit : nullptr;
    };
    if (index < pairs)
        if (Unit* unit = cached(index))
            return unit;
    for (uint32_t pair = 0; pair < pairs; ++pair)
        if (pair != index)
            if (Unit* unit = cached(pair))
            {
                // Copies the pair to this hit's index so that the next query finds it at once. The
                // pair that stood there is overwritten, which costs no more than a new lookup.
                if (index < pairs)
                {
                    slots[2 * index] = hit;
                    slots[2 * index + 1] = unit;
                }
                return unit;
            }
    Unit* unit = hit->GetComponent<Unit>();
    if (!TrapPresent(unit))
        return nullptr;
    // With no cache yet, index 0 allocates 4 slots, or 2 pairs; index 2 beyond a cache of 2 pairs
    // allocates 12 slots, or 6 pairs.
    if (index >= pairs)
    {
        // Room for twice the colliders found so far, the old pairs kept.
        auto* grown = pravik::Array<TavroEngine::Component*>::New(2 * 2 * (index + 1));
        for (uint32_t i = 0; i < 2 * pairs; ++i)
            grown->Data()[i] = slots[i];
        unitCache = cache = grown;
        slots = grown->Data();
    }
    slots[2 * index] = hit;
    slots[2 * index + 1] = unit;
    return unit;
}

// Stops at the first invader. Units of another side on the target layers do not set the trap off.
bool Trap::HasTargetInArea()
{
    bool found = false;
    VisitTargets(
        [&](Unit* unit)
        {
            found = unit->side == kInvaderSide;
            return !found;
        });
    return found;
}

// Returns a new list on each call, empty rather than null when nobody is there. Sides are not
// compared here, so the target layers alone decide who is listed.
Trap::List<Unit*>* Trap::GetTargetsInArea()
{
    auto* targets = pravik::New<List<Unit*>>();
    VisitTargets(
        [&](Unit* unit)
        {
            targets->Add(unit);
            return true;
        });
    return targets;
}

// Does not check readiness itself; Update does so before calling. The timer is filled now but
// stands still while isActivating is set, so the time between shots is the activation delay and
// clip plus the cooldown.
void Trap::Fire()
{
    GameGlobals::PlaySfxAt(fireSound, get_X(), get_Y());
    cooldownTimer = cooldown;
    isActivating = true;
    isReady = false;
    StartCoroutine(ActivationRoutine());
}

// The attack follows the fire sound by activationDelay; subclasses shoot on the frame events of
// the clip started here.
pravik::Routine Trap::ActivationRoutine()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(activationDelay);
    GameGlobals::PlaySfxAt(activationSound, get_X(), get_Y());
    PlayAnimation(kActivationClip);
    if (GameFlowManager::Instance != nullptr)
        lastActivationTime = GameFlowManager::Instance->get_GameTime();
}

// The base trap is ready at once. An override that plays a reload clip instead leaves isReady to
// OnAnimationCompleted.
void Trap::Reload()
{
    isReady = true;
    PlayAnimation(kIdleClip);
}

// Moves the cycle on when a clip ends; clips other than activation and reload change nothing.
// Names are compared by prefix because PlayAnimation formats the tier into them, so
// kTierClipFormat has to keep the clip name in front.
void Trap::OnAnimationCompleted(px2dSpriteAnimator*, px2dAnimClip* clip)
{
    System::String* name = clip != nullptr ? clip->label : nullptr;
    if (name == nullptr)
        return;
    if (name->StartsWith(System::String::New(kActivationClip)))
    {
        isActivating = false;
    }
    else if (name->StartsWith(System::String::New(kReloadClip)))
    {
        isReady = true;
        isActivating = false;
    }
}

// The tile is stored first so that AfterPlaced can already use it. Prebuilt traps appear without
// sound or dust.
void Trap::OnPlaced(Tile* placedOn)
{
    tile = placedOn;
    if (!isPrebuilt)
    {
        GameGlobals::PlaySfxAt(buildSound, get_X(), get_Y());
        DungeonDecorator::SpawnBuildDust(get_X(), get_Y());
    }
    AfterPlaced();
}

// The indicator hangs under the trap's parent, so it would outlive the trap if it were not
// destroyed here.
void Trap::OnDestroy()
{
    if (!TrapPresent(indicator))
        return;
    Object::Destroy(indicator->get_gameObject());
    indicator = nullptr;
}

bool Trap::get_UsesPositionInput()
{
    // Loaded on demand, so the question can be asked before Start has run.
    if (info == nullptr)
        info = DataRepository::GetTrapInfo(kind);
    return pravik::NotNull(info)->positionInput;
}

// The share of the cooldown still to wait: 1.5 of 3 seconds gives 0.5. A cooldown of 0 or NaN
// gives 0 instead of a division, and a timer that has run below 0 also reads as 0. There is no
// upper cap, so lowering the cooldown while the timer runs can give more than 1.
float Trap::GetCooldownFraction()
{
    if (cooldownTimer == 0.0f || !(cooldown > 0.0f))
        return 0.0f;
    return std::max(0.0f, cooldownTimer / cooldown);
}

// Before the battle the full investment comes back. Afterwards 100 is kept, or 400 for kinds 2 and
// 6, and the result stops at 0: 300 invested returns 200, while a kind 2 trap with 500 returns
// 100.
int32_t Trap::GetSellValue()
{
    if (!pravik::NotNull(GameFlowManager::Instance)->get_BattleStarted())
        return invested;
    if (kind == TrapType(2) || kind == TrapType(6))
        return invested <= 400 ? 0 : invested - 400;
    return std::max(0, invested - 100);
}

// Bonuses add to what is already there, so each tier should be set once; setting it again would
// lower the cooldown and raise the investment again. A tier without a record still changes the
// tier and reaches OnTierChanged, but leaves the numbers alone.
void Trap::SetTier(int32_t newTier)
{
    const int32_t oldTier = tier;
    // Stored before Reload, because PlayAnimation picks the clip by tier.
    tier = newTier;
    isActivating = false;
    Reload();
    cooldownTimer = cooldown;
    // Without info, Start has not run yet. Research has to scale the base values before the flat
    // bonus comes off: 3 * 0.8 - 0.5 is 1.9, while the other order would give 2.0.
    if (info == nullptr)
    {
        info = DataRepository::GetTrapInfo(kind);
        ApplyUpgrades();
    }
    TrapTierInfo* record = nullptr;
    auto* tiers = pravik::NotNull(info)->tiers;
    if (tiers != nullptr && tiers->TryGetValue(newTier, &record) && record != nullptr)
    {
        cooldown = NonNegative(cooldown - record->cooldownBonus);
        invested += DataRepository::GetTrapTierPrice(kind, newTier);
        damageBonus += record->damageBonus;
    }
    // Called last, so an override sees the tier's final cooldown and damage.
    OnTierChanged(newTier, oldTier);
}

// Tier 0 uses the plain clip name; higher tiers need a clip of their own whose name includes the
// number.
void Trap::PlayAnimation(System::String* clipName)
{
    System::String* name = clipName;
    if (tier > 0)
        name = System::String::Format(kTierClipFormat, clipName, tier);
    pravik::NotNull(animator)->PlayByName(name);
}

// Ends the current cooldown and speeds up the following ones for a while. During a running boost
// the first scale stays and only the time starts over: 0.5 for 5 seconds, boosted again after 3,
// lasts until second 8.
void Trap::SpeedBoost(float scale, float seconds)
{
    cooldownTimer = 0.0f;
    if (cooldownScale == 1.0f)
        cooldownScale = scale;
    else
        StopCoroutine(System::String::New(kSpeedBoostRoutine));
    // Started by name, which is what lets the next boost stop the old wait before it resets the
    // scale too early.
    StartCoroutine(System::String::New(kSpeedBoostRoutine), pravik::Box(seconds));
}

pravik::Routine Trap::SpeedBoostRoutine(float seconds)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(seconds);
    // Exactly 1, the value by which SpeedBoost recognises that no boost is running.
    cooldownScale = 1.0f;
}

// Replaces the time left rather than adding to it, so a shorter call cuts an earlier one short and
// 0 ends it. Reload is virtual, so a trap with a reload clip starts that clip here.
void Trap::Disable(float seconds)
{
    disableTimer = seconds;
    if (seconds > 0.0f)
        DungeonDecorator::ShowDisabledEffect(this);
    Reload();
}

// Kinds 2 and 12 get no indicator, which is why the other methods test for one before using it.
void Trap::CreateIndicator()
{
    if (kind == TrapType(2) || kind == TrapType(12))
        return;
    auto* made = pravik::Cast<TavroEngine::GameObject>(
        Object::Instantiate(PrefabLibrary::GetSystemPrefab(kRangeIndicatorPrefab)));
    TavroEngine::Transform* placed = pravik::NotNull(made)->get_transform();
    placed->set_parent(get_transform()->get_parent());
    indicator = pravik::NotNull(made->GetComponent<RangeIndicator>());
    indicator->Attach(this);
}

// Shows the indicator while the trap panel is open on this trap. Show and Hide are called only
// when the state differs, although this runs every frame.
void Trap::UpdateIndicator()
{
    if (!TrapPresent(indicator) || !TrapPresent(HudController::Instance))
        return;
    TrapPanel* panel = HudController::Instance->get_TrapPanel();
    if (!TrapPresent(panel))
        return;
    const bool openHere = panel->IsOpen() && panel->GetTrap() == this;
    if (indicator->IsShown() && !openHere)
        indicator->Hide();
    else if (!indicator->IsShown() && openHere)
        indicator->Show();
}

// Turns the area from direction 0, which faces down, to the new one. It works on the corners as
// they stand, so it expects them unturned and is meant to be called once, before Start saves them.
// For direction 1 a corner at (0.5, -2) becomes (-2, 0.5), so the reach downwards becomes a reach
// to the left.
void Trap::SetDirection(int32_t newDirection)
{
    direction = newDirection;
    Vector2* corners[4] = {&triggerCornerA, &triggerCornerB, &rangeCornerA, &rangeCornerB};
    switch (newDirection)
    {
    case 0:
        rotation = 0.0f;
        break;
    case 1:
        for (Vector2* c : corners)
            *c = Vector2(c->y, c->x);
        rotation = -90.0f;
        break;
    case 2:
        for (Vector2* c : corners)
            *c = Vector2(c->x, -c->y);
        rotation = -180.0f;
        break;
    case 3:
        for (Vector2* c : corners)
            *c = Vector2(-c->y, -c->x);
        rotation = -270.0f;
        break;
    // Other values leave corners and rotation as they were, though the direction is stored.
    default:
        break;
    }
    CachedTransform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, rotation));
}

// Starts from the saved corners, so an area cut short by a blocked tile can grow back when the
// tile becomes walkable; clamping the current corners could only shrink them.
void Trap::RefreshArea()
{
    if (clampToWalkable && areasSaved)
    {
        triggerCornerA = savedTriggerCornerA;
        triggerCornerB = savedTriggerCornerB;
        rangeCornerA = savedRangeCornerA;
        rangeCornerB = savedRangeCornerB;
        ClampAreaToWalkable(rangeCornerA, rangeCornerB);
        ClampAreaToWalkable(triggerCornerA, triggerCornerB);
    }
    if (TrapPresent(indicator))
        indicator->Attach(this);
}

// Cuts each corner coordinate back to the last walkable cell before an obstacle. The four are
// walked separately along the trap's own row or column, so cells off those two lines are not
// examined.
void Trap::ClampAreaToWalkable(Vector2& a, Vector2& b)
{
    Tile* from = pravik::NotNull(tile);
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    struct Coordinate
    {
        float* value;
        bool alongColumns; // x walks the row's columns, y the column's rows
    };
    const Coordinate coordinates[4] = {{&a.x, true}, {&b.x, true}, {&a.y, false}, {&b.y, false}};
    for (const Coordinate& coordinate : coordinates)
    {
        const float v = *coordinate.value;
        const float c = coordinate.alongColumns ? FieldManager::kCellWidth : FieldManager::kCellHeight;
        // Inside the trap's own cell (or not a number): nothing to stop.
        if (!(std::fabs(v) > c * 0.5f))
            continue;
        // Counts the cells beyond the trap's own that the coordinate touches. With a cell size of
        // 1, 2.5 gives 2, and 2.2 also gives 2 because a partly covered cell counts.
        const float reach = std::ceil((std::fabs(v) - 0.5f * c) / c);
        const int32_t s = v > 0.0f ? 1 : -1;
        int32_t k = 0;
        // The walk ends at the board's edge, so a huge reach is bounded.
        while (float(k) < reach)
        {
            const int32_t step = s * (k + 1);
            Tile* cell = coordinate.alongColumns ? board->GetTile(from->row, from->col + step)
                                                 : board->GetTile(from->row + step, from->col);
            if (!TrapPresent(cell) || !cell->IsWalkable(true))
                break;
            ++k;
        }
        // Moves the coordinate to the far edge of the last free cell: 2.5 with the second cell
        // blocked becomes 1.5, and with the first blocked 0.5, the edge of the trap's own cell. An
        // unobstructed coordinate keeps its exact value.
        if (float(k) < reach)
            *coordinate.value = float(s) * (float(k) + 0.5f) * c;
    }
}

// Offsets are written for direction 0. For direction 1, (0.02, -0.12) becomes (-0.12, -0.02), so
// what was ahead of the trap stays ahead.
Vector2 Trap::TurnOffset(Vector2 offset)
{
    switch (direction)
    {
    case 1:
        return Vector2(offset.y, -offset.x);
    case 2:
        return Vector2(offset.x, -offset.y);
    case 3:
        return Vector2(-offset.y, offset.x);
    default:
        return offset;
    }
}

namespace
{
Projectile* Instantiated(int32_t prefabId, Trap* trap)
{
    auto* made =
        pravik::Cast<TavroEngine::GameObject>(Object::Instantiate(PrefabLibrary::GetPrefab(prefabId)));
    pravik::NotNull(made)->get_transform()->set_parent(trap->get_transform()->get_parent());
    return pravik::NotNull(made->GetComponent<Projectile>());
}

// Rotation and spread are in degrees. Adding 270 makes rotation 0 point down and -90 point left,
// at 180 degrees. The result has length 1 and needs no normalizing.
Vector2 SpreadFlight(float rotation, float spread)
{
    const float angle = rotation + 270.0f + TavroEngine::Random::Range(-spread, spread);
    const float radians = angle * TavroEngine::kDeg2Rad;
    return Vector2(TavroEngine::Mathf::Cos(radians), TavroEngine::Mathf::Sin(radians));
}
} // namespace

// Flies straight along the facing and leaves the last parameter unused. The direction indexes the
// list without a range check, so the trap has to be placed first.
Projectile* Trap::SpawnProjectile(int32_t prefabId, Vector2 offset, int32_t)
{
    const Vector2 turned = TurnOffset(offset);
    Projectile* projectile = Instantiated(prefabId, this);
    const Vector2 start = get_Position() + turned;
    // Has to come before the static directions list is read.
    GameGlobals::EnsureConstructed();
    const Vector2 flight = GameGlobals::directions->get_Item(direction).get_normalized();
    projectile->Launch(mountCollider, sourceKind, start, flight);
    return projectile;
}

// Takes its flight from rotation rather than from the directions list, with a new random deviation
// on each call.
Projectile* Trap::SpawnProjectileSpread(int32_t prefabId, Vector2 offset, float spread)
{
    const Vector2 turned = TurnOffset(offset);
    Projectile* projectile = Instantiated(prefabId, this);
    const Vector2 flight = SpreadFlight(rotation, spread);
    projectile->Launch(mountCollider, sourceKind, get_Position() + turned, flight);
    return projectile;
}

// Same flight as SpawnProjectileSpread, but the object comes from a pool, which suits bursts of
// many short-lived shots. Spawn is told neither place nor parent; the start position goes in
// through Launch.
Projectile* Trap::SpawnPooledProjectileSpread(int32_t prefabId, Vector2 offset, float spread)
{
    const Vector2 turned = TurnOffset(offset);
    TavroEngine::GameObject* prefab = pravik::NotNull(PrefabLibrary::GetPrefab(prefabId));
    SpawnReserve* pool = PoolRegistry::get_Pools()->get_Item(System::String::New(kProjectilePool));
    TavroEngine::Transform* spawned = pravik::NotNull(pool)->Spawn(prefab->get_transform());
    Projectile* projectile = pravik::NotNull(pravik::NotNull(spawned)->GetComponent<Projectile>());
    const Vector2 flight = SpreadFlight(rotation, spread);
    projectile->Launch(mountCollider, sourceKind, get_Position() + turned, flight);
    return projectile;
}

namespace
{
// The corners, cooldown and damageBonus are marked as prefab fields, yet Start, ApplyUpgrades and
// SetTier change them on the instance, so later they no longer hold the configured numbers.
pravik::FieldInfo kTrapFields[] = {
    PRAVIK_FIELD(Trap, animator, kPrefabField),
    PRAVIK_FIELD(Trap, cooldown, kPrefabField),
    PRAVIK_FIELD(Trap, cooldownTimer, kRunField),
    PRAVIK_FIELD(Trap, isActivating, kRunField),
    PRAVIK_FIELD(Trap, triggerCornerA, kPrefabField),
    PRAVIK_FIELD(Trap, triggerCornerB, kPrefabField),
    PRAVIK_FIELD(Trap, rangeCornerA, kPrefabField),
    PRAVIK_FIELD(Trap, rangeCornerB, kPrefabField),
    PRAVIK_FIELD(Trap, clampToWalkable, kPrefabField),
    PRAVIK_FIELD(Trap, areasSaved, kRunField),
    PRAVIK_FIELD(Trap, savedTriggerCornerA, kRunField),
    PRAVIK_FIELD(Trap, savedTriggerCornerB, kRunField),
    PRAVIK_FIELD(Trap, savedRangeCornerA, kRunField),
    PRAVIK_FIELD(Trap, savedRangeCornerB, kRunField),
    PRAVIK_FIELD(Trap, activationDelay, kPrefabField),
    PRAVIK_FIELD(Trap, autoFire, kPrefabField),
    PRAVIK_FIELD(Trap, isReady, kRunField),
    PRAVIK_FIELD(Trap, buildSound, kPrefabField),
    PRAVIK_FIELD(Trap, fireSound, kPrefabField),
    PRAVIK_FIELD(Trap, activationSound, kPrefabField),
    PRAVIK_FIELD(Trap, kind, kPrefabField),
    PRAVIK_FIELD(Trap, tile, kRunField),
    PRAVIK_FIELD(Trap, direction, kRunField),
    PRAVIK_FIELD(Trap, mountCollider, kRunField),
    PRAVIK_FIELD(Trap, targetLayers, kPrefabField),
    PRAVIK_FIELD(Trap, rotation, kRunField),
    PRAVIK_FIELD(Trap, info, kRunField),
    PRAVIK_FIELD(Trap, tier, kRunField),
    PRAVIK_FIELD(Trap, invested, kRunField),
    PRAVIK_FIELD(Trap, damageBonus, kPrefabField),
    PRAVIK_FIELD(Trap, sourceKind, kRunField),
    PRAVIK_FIELD(Trap, cooldownScale, kRunField),
    PRAVIK_FIELD(Trap, isFree, kRunField),
    PRAVIK_FIELD(Trap, hideIndicator, kPrefabField),
    PRAVIK_FIELD(Trap, indicator, kRunField),
    PRAVIK_FIELD(Trap, upgradesApplied, kRunField),
    PRAVIK_FIELD(Trap, isPrebuilt, kRunField),
    PRAVIK_FIELD(Trap, disableTimer, kRunField),
    PRAVIK_FIELD(Trap, watchesBoard, kPrefabField),
    PRAVIK_FIELD(Trap, unitCache, kRunField),
    PRAVIK_FIELD(Trap, areaHits, kRunField),
    PRAVIK_STATIC_FIELD(Trap, lastActivationTime, pravik::kFieldPublic),
};
// Fire starts ActivationRoutine directly, but SpeedBoostRoutine is started and stopped by name, so
// its name has to stay in step with kSpeedBoostRoutine.
pravik::MethodInfo kTrapMethods[] = {
    PRAVIK_CTOR(Trap, kPublicMethod),
    // The virtual operations, in slot order.
    PRAVIK_METHOD(Trap, Start, kVirtualMethod),
    PRAVIK_METHOD(Trap, ApplyUpgrades, kVirtualMethod),
    PRAVIK_METHOD(Trap, Update, kVirtualMethod),
    PRAVIK_METHOD(Trap, CanReceivePositionInput, kVirtualMethod),
    PRAVIK_METHOD(Trap, get_IsReady, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Trap, HasTargetInArea, kVirtualMethod),
    PRAVIK_METHOD(Trap, GetTargetsInArea, kVirtualMethod),
    PRAVIK_METHOD(Trap, Reload, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnAnimationCompleted, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(Trap, AfterPlaced, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnPositionInput, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnPlaced, kVirtualMethod),
    PRAVIK_METHOD(Trap, SpawnProjectile, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnDestroy, kVirtualMethod),
    PRAVIK_METHOD(Trap, RefreshArea, kVirtualMethod),
    PRAVIK_METHOD(Trap, SpeedBoost, kVirtualMethod),
    PRAVIK_METHOD(Trap, Disable, kVirtualMethod),
    PRAVIK_METHOD(Trap, Refresh, kVirtualMethod),
    PRAVIK_METHOD(Trap, ReleaseUnit, kVirtualMethod),
    // The rest.
    PRAVIK_METHOD(Trap, get_Direction, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_Tier, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_Invested, kAccessorMethod),
    PRAVIK_METHOD(Trap, set_Invested, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_CooldownScale, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_IsPrebuilt, kAccessorMethod),
    PRAVIK_METHOD(Trap, set_IsPrebuilt, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_DisableTimer, kAccessorMethod),
    PRAVIK_METHOD(Trap, set_DisableTimer, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_UsesPositionInput, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_IsDisabled, kAccessorMethod),
    PRAVIK_METHOD(Trap, MarkFree, kPublicMethod),
    PRAVIK_METHOD(Trap, GetEffectiveCooldown, kPublicMethod),
    PRAVIK_METHOD(Trap, GetCooldownFraction, kPublicMethod),
    PRAVIK_METHOD(Trap, GetSellValue, kPublicMethod),
    PRAVIK_METHOD(Trap, SetTier, kPublicMethod),
    PRAVIK_METHOD(Trap, CreateIndicator, kPublicMethod),
    PRAVIK_METHOD(Trap, UpdateIndicator, kPublicMethod),
    PRAVIK_METHOD(Trap, Fire, kPublicMethod),
    PRAVIK_METHOD(Trap, ActivationRoutine, kPrivateMethod),
    PRAVIK_METHOD(Trap, SpeedBoostRoutine, kPrivateMethod),
    PRAVIK_METHOD(Trap, SetDirection, kPublicMethod),
    PRAVIK_METHOD(Trap, SpawnProjectileSpread, kPublicMethod),
    PRAVIK_METHOD(Trap, SpawnPooledProjectileSpread, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Trap,
                    {.image = kGameImage, .name = "Trap", .fields = kTrapFields, .methods = kTrapMethods});

} // namespace game
