// Unit: data, start, the per-frame update, death and its presentation.
#include "game/units/Unit.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/board/CheckpointArea.h"
#include "game/board/CrowdMap.h"
#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/traps/Trap.h"
#include "game/types/GameInspectorAttributes.h"
#include "game/units/UnitSounds.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

// Game time of the latest update of a living side 1 unit other than kind 24. It stops advancing
// once no such unit updates.
float Unit::LastInvaderUpdate = 0.0f;
pravik::Array<TavroEngine::Collider2D*>* Unit::s_PushOutResults = nullptr;

namespace
{
using System::String;
using TavroEngine::Object;

// The single-precision number just below 0.05: the regeneration share of mode 8.
constexpr float kRegenerationShare = 0.049999997f;
// Distance from an exit cell at which a side 1 unit counts as escaped.
constexpr float kExitReach = 0.16f;
// Half the side of a square around the checkpoint marker, because Update tests each axis by
// itself.
constexpr float kLinkReach = 0.14f;
constexpr int32_t kNoRouteKind = 24; // neither scaled nor counted as a living invader
// Exempt from the regeneration of mode 8 and from removal for standing off the floor.
constexpr int32_t kUnitBossKind = 25;

} // namespace

// Sets the defaults that Start works from. The actions, lists and condition arrays are created
// here because other methods use them without a null test: PlayDeathEffects, for one, reads
// conditions and attachedObjects directly.
void Unit::Ctor()
{
    UnitBase::Ctor();
    kind = 30;
    side = 1;
    baseSpeed = speed = 2.0f;
    actionPace = 1.0f;
    damageTakenFactor = 1.0f;
    maxHP = hp = 10.0f;
    physicalDamage = magicDamage = 1.0f;
    baseHeight = -1.0f;
    steerWeight = 2.5f;
    steerLimitFactor = 4.0f;
    aggroRadius = 0.3f;
    attack1 = pravik::New<UnitAction>();
    attack2 = pravik::New<UnitAction>();
    skill1 = pravik::New<UnitAction>();
    skill2 = pravik::New<UnitAction>();
    // -1 means that no route has been given; Start uses this value as the lookup key.
    routeId = -1;
    spawnGroup = -1;
    heading = pravik::New<HeadingSmoother>();
    goreSprite = String::Empty();
    attachedObjects = pravik::New<List<TavroEngine::GameObject*>>();
    hurtSound = String::Empty();
    ownHurtSoundChance = 10;
    deathSound = String::Empty();
    deathSoundChance = 20;
    sourceId = -1;
    engagementId = -1;
    wallToggle = true;
    // Indexed by condition type, with a null entry for a condition the unit does not have. Kill
    // and PlayDeathEffects test the entries by number, so the numbering must stay as it is.
    conditions = pravik::Array<Condition*>::New(Condition::kTypeCount);
    conditionEffects = pravik::Array<TavroEngine::GameObject*>::New(Condition::kTypeCount);
    typeFourFxTimer = 0.5f;
    hurtSoundReady = true;
    comboSources = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
}

// Turns the configured values into the ones this unit plays with: it finds the components, scales
// invaders, fills hit points, hooks up the animation events, gathers the actions and last looks up
// the route. Subclasses call it first and then go on with their own setup, even when it returns
// early for want of a route.
void Unit::Start()
{
    ownObject = get_gameObject();
    auto* collider = GetComponent<TavroEngine::Collider2D>();
    // Stays null when the collider is not a circle, so users of bodyCollider cannot take it for
    // granted.
    bodyCollider = pravik::As<TavroEngine::CircleCollider2D>(collider);
    if (side == 1 && Live(collider))
        collider->set_usedByEffector(true);
    body = GetComponent<TavroEngine::Rigidbody2D>();
    entityInfo = DataRepository::GetEntityInfo(EntityType(kind));

    // Invaders grow with the stage's difficulty and the run's modes.
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // Without unlock data no mode counts as active.
    auto modeOn = [unlocks](ModeType mode) { return unlocks != nullptr && unlocks->IsModeActive(mode); };
    const bool invaderScaled = side == 1 && kind != kNoRouteKind;
    const bool weakerInvaders = invaderScaled && modeOn(ModeType(0));
    // Worked out here but applied only after the attacks list has been built. Mode 0 switches it
    // off, as it does the other modes below.
    const bool halvedCooldowns = invaderScaled && !weakerInvaders && modeOn(ModeType(6));
    if (invaderScaled)
    {
        // g multiplies hit points, f speed and m mass; b is added to the mass, and r is the share
        // of maximum hit points regained per second. These starting values leave the unit as
        // configured, apart from the speed cap.
        float g = 1.0f, f = 1.0f, m = 1.0f, b = 0.0f, r = 0.0f;
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        {
            // d is the difficulty above 1. At a scale of 11, d is 10: a unit with 10 hit points
            // first gets 20 and then, with g at 1.7, ends at 34. Its speed factor is 1.3, and a
            // mass of 1 becomes 1.0 + 2.4 = 3.4.
            const float d = flow->get_DifficultyScale() - 1.0f;
            maxHP += d;
            g = 1.0f + 0.07f * d;
            f = std::min(1.0f + 0.03f * d, 5.0f);
            m = 1.0f + 0.14f * d;
            b = 0.1f * d;
        }
        // Works on hit points that already include d: 20 becomes 18, 10 becomes 9 because the
        // comparison is strict, and 1.5 becomes 1. The factor g is still applied afterwards.
        if (weakerInvaders)
        {
            // One less of a small pool would leave nothing to kill: never below 1.
            maxHP = maxHP > 10.0f ? maxHP * 0.9f : std::max(maxHP - 1.0f, 1.0f);
            f -= 0.15f;
        }
        else
        {
            // These modes add up. With modes 3 and 4 both active, g grows by 0.25 in all.
            if (modeOn(ModeType(2)))
                f += 0.1f;
            if (modeOn(ModeType(3)))
                g += 0.2f;
            if (modeOn(ModeType(4)))
            {
                g += 0.05f;
                m += 1.0f;
                b += 1.0f;
            }
            // A unit without attacks gains nothing from this mode: its damage is not raised here,
            // and the cooldown loop further down runs zero times.
            if (modeOn(ModeType(6)) && attackCount >= 1)
            {
                physicalDamage *= 1.1f;
                magicDamage *= 1.1f;
            }
            if (modeOn(ModeType(8)) && kind != kUnitBossKind)
                r = kRegenerationShare;
        }
        // Comes after all additions to g and before the regeneration line, which needs the final
        // maximum.
        maxHP *= g;
        // The cap holds for the product, even when f is 1: the constructor's 2.0 is cut to 1.2 for
        // a scaled invader. Units that are not scaled keep their configured speed.
        baseSpeed = std::min(f * baseSpeed, 1.2f);
        if (Live(body))
            body->set_mass(b + m * body->get_mass());
        // Added to any regeneration the unit already has. A maximum of 34 in mode 8 gives about
        // 1.7 hit points per second.
        regeneration += r * maxHP;
    }
    // Has to follow the scaling, or a strengthened invader would start wounded. Units of the other
    // side pass through here as well, with their maximum unchanged.
    hp = maxHP;

    TavroEngine::Color colour =
        Live(sprite) ? sprite->GetColor() : TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    // Stored as the distance from white: a sprite colour of (1, 0.5, 1) gives (0, 0.5, 0), and a
    // unit without a live sprite gives zero.
    baseTint = Vector3(1.0f - colour.r, 1.0f - colour.g, 1.0f - colour.b);
    RecalculateConditionModifiers();

    if (Live(animator))
    {
        pravik::EventAdd(animator->onClipFinished,
                         pravik::NewDelegate<px2dClipFinishedHandler, &Unit::OnAnimationCompleted>(this));
        pravik::EventAdd(animator->onFrameEvent,
                         pravik::NewDelegate<px2dFrameEventHandler, &Unit::OnAnimationEvent>(this));
    }
    set_Height(baseHeight);

    // Both slots are listed whatever attackCount says, and attackReach is the longest range among
    // them. It starts at 0, so it cannot turn negative.
    attacks = pravik::New<List<UnitAction*>>();
    attacks->Add(attack1);
    attacks->Add(attack2);
    attackReach = 0.0f;
    for (UnitAction* attack : *attacks)
    {
        attack->set_SharesCooldown(true);
        attackReach = std::max(attackReach, attack->maxRange);
    }
    // attackCount is a configured number and may exceed the two slots, hence the smaller of the
    // two as the bound.
    if (halvedCooldowns)
        for (int32_t i = 0; i < std::min(attackCount, attacks->get_Count()); ++i)
            attacks->get_Item(i)->cooldown *= 0.5f;
    skills = pravik::New<List<UnitAction*>>();
    skills->Add(skill1);
    skills->Add(skill2);

    // Shared by all units of one kind: kind 30 reports 2030. It replaces the constructor's -1.
    sourceId = kind + 2000;
    route = nullptr;
    if (FieldManager* board = FieldManager::Instance; Live(board) && board->routes != nullptr)
        board->routes->TryGetValue(routeId, &route);
    // Without a route, exitPoints stays null and routeHasLink keeps its value, which is why Update
    // tests both before it touches route data. The kResume state at the end is not set either.
    if (route == nullptr)
    {
        TavroEngine::Debug::Log(
            String::New("A unit has no route " + std::to_string(routeId) + " on this board"));
        return;
    }
    // Exit cells stand where the board put them for the whole stage.
    exitPoints = pravik::Array<Vector2>::New(uint32_t(route->endTiles->get_Count()));
    for (int32_t i = 0; i < route->endTiles->get_Count(); ++i)
        if (Tile* exit = route->endTiles->get_Item(i); Live(exit))
            exitPoints->Data()[i] = exit->get_Position();
    // A checkpoint of -1 marks a route without one; Update then skips the search for its marker.
    routeHasLink = route->checkpoint != -1;
    // Comes last, so that the state change finds the actions, route and exits in place.
    SetState(kResume);
}

// Opens the frame's copies for the length of an update.
struct Unit::FrameScope
{
    // inFrame is raised last, after the copies are filled: FrameDelta trusts the copy as soon as
    // the flag is set, and would otherwise return the previous frame's value.
    explicit FrameScope(Unit* owner) : unit(owner)
    {
        unit->frameDelta = TavroEngine::Time::get_deltaTime();
        unit->frameFlying = unit->get_IsFlying();
        unit->framePosition = unit->get_Position();
        unit->inFrame = true;
    }
    // Update has several early returns. Clearing the flag in the destructor covers each of them,
    // so no stale copy is used between frames.
    ~FrameScope() { unit->inFrame = false; }
    Unit* unit;
};

// During an update this is the copy taken at its start; outside one, as in a coroutine or an
// engine message, the engine is asked.
float Unit::FrameDelta()
{
    return inFrame ? frameDelta : TavroEngine::Time::get_deltaTime();
}

// Refreshes the copy too, so that code running later in the same update sees where the unit has
// moved.
void Unit::set_Position(float x, float y)
{
    UnitBase::set_Position(x, y);
    framePosition = Vector2(x, y);
}

// One frame of a living unit, in a fixed order: stun, exits, floor, height and conditions, then
// the handler of the current state, and last regeneration and reports. Several steps can kill the
// unit, so the death test is repeated after them; a new step that can kill needs one as well.
void Unit::Update()
{
    if (get_IsDead())
        return;
    FrameScope frame(this);
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Live(flow))
        flow = nullptr;
    if (side == 1 && kind != kNoRouteKind && flow != nullptr)
        LastInvaderUpdate = flow->get_GameTime();

    const float dt = frameDelta;
    // The time that brings the counter to zero also ends the stun, so the unit resumes in this
    // same frame.
    if (stunTime > 0.0f)
    {
        stunTime -= dt;
        if (stunTime <= 0.0f)
            SetState(kResume);
    }

    Vector2 position = framePosition;
    // Only side 1 escapes through exits. The loop does not stop at a hit; a second Kill returns at
    // its own death test, and the test after the loop ends the update.
    if (side == 1 && exitPoints != nullptr)
        for (Vector2 exit : *exitPoints)
            if (Vector2::Distance(position, exit) < kExitReach)
                Kill(kEscaped);
    if (get_IsDead())
        return;

    FieldManager* board = FieldManager::Instance;
    Tile* tile = Live(board) ? board->GetTileAtPosition(position.x, position.y) : nullptr;
    // A missing board gives no tile either, so both cases count as a fall.
    if (tile == nullptr)
    {
        Kill(kFell);
        return;
    }
    // Pits count as floor here, and so does the wall strip of a tile if the unit stands inside its
    // rectangle. The counter is compared before it is raised: nine frames in a row pass, and the
    // tenth, which finds 9, removes the unit. One frame back on the floor starts the count anew.
    if (tile->walkable || tile->isPit || (tile->hasEdgeWall && tile->edgeWallRect.Contains(position)))
        offFloorFrames = 0;
    else if (offFloorFrames++ > 8 && kind != kUnitBossKind)
    {
        Kill(kOffFloor);
        return;
    }

    UpdateHeight(tile);
    TickSkillCooldowns();
    UpdateConditions();
    if (get_IsDead())
        return;
    // A reversed unit drops its target and is sent back to walking from any other state, before
    // the switch, so that the walk already happens in this frame.
    if (reversed && state != kWalking)
    {
        target = nullptr;
        SetState(kWalking);
    }
    switch (state)
    {
    case kWalking:
        WalkRoute(tile);
        break;
    case kKnocked:
        UpdateKnocked(tile);
        break;
    case kGuarding:
        UpdateGuarding();
        break;
    case kChasing:
        UpdateChasing();
        break;
    case kAttacking:
        UpdateAttacking();
        break;
    case kReturning:
        UpdateReturning();
        break;
    // States not listed have no work per frame, but the steps before and after the switch still
    // run for them.
    default:
        break;
    }
    // A handler can kill the unit, as when a trampler is worn out by its own damage. Without this
    // test the regeneration below could give hit points to a dead unit.
    if (get_IsDead())
        return;
    if (regeneration > 0.0f && maxHP > get_HP())
        set_HP(get_HP() + regeneration * dt);

    // Read again because the handler may have moved the unit through set_Position since the first
    // copy.
    position = framePosition;
    // Once set, reachedLink ends this search for good as far as this method goes. An offset of
    // (0.13, 0.13) counts as reached although the straight distance is about 0.18.
    if (routeHasLink && !reachedLink && Live(board))
    {
        CheckpointArea* link = nullptr;
        if (board->checkpointAreas != nullptr &&
            board->checkpointAreas->TryGetValue(route->checkpoint, &link) && link != nullptr &&
            Live(link->target))
        {
            const Vector2 marker = link->target->get_Position();
            if (std::fabs(position.x - marker.x) < kLinkReach &&
                std::fabs(position.y - marker.y) < kLinkReach)
                reachedLink = true;
        }
    }
    CrowdMap::ReportPosition(0.06f, position.x, position.y);
}

// Ends the unit for the given reason: a presentation chosen by reason, then the hook, the kill
// report, the release from a trap and the drops. A unit already dead is left alone, so the report
// and the rewards come once.
void Unit::Kill(int32_t reason)
{
    if (get_IsDead())
        return;
    // Set before the effects and reports, so that whatever they call meets a unit that is already
    // dead.
    SetState(kDead);
    ReturnHealthBar();

    const Vector2 position = get_Position();
    switch (reason)
    {
    case kKilled:
    case kBuriedByBarricade:
    case kReleased:
    case kThrownAgainstImpact:
        PlayDeathEffects(reason);
        break;
    case kFell:
    {
        // Debris only where the player shows it and the tile set has a gore piece.
        // A tile set without a gore entry has none.
        TilesetInfo* tileset = Tile::CurrentTileSet;
        System::String* gore = nullptr;
        if (PlayerOptions::GetDisplayFlagB() && tileset != nullptr && tileset->fluid != nullptr &&
            tileset->fluid->ContainsKey(System::String::New(TilesetInfo::kGoreKey)))
            gore = tileset->GetGoreSpriteName();
        if (!System::String::IsNullOrEmpty(gore))
        {
            GameGlobals::PlayGroupSfxAt(System::String::New(UnitSounds::kFallDebrisGroup), position.x,
                                        position.y);
            // Moves the debris from the unit's ground position to where its picture is drawn.
            const Vector2 offset =
                Live(visual) ? Vector2::op_Implicit(visual->get_localPosition()) : Vector2();
            DungeonDecorator::SpawnFallDebris(gore, kFallDebrisPieces, position + offset);
        }
        Remove();
        break;
    }
    case kEscaped:
        DungeonDecorator::SpawnVanishEffect(position.x, position.y);
        GameGlobals::PlaySfx(String::New(UnitSounds::kEscape));
        Remove();
        break;
    case kOffFloor:
    case kReplaced:
        Remove();
        break;
    // An unlisted reason stops here: the unit is dead, but the hook, the report and the drops
    // below are skipped.
    default:
        return;
    }
    OnKilled(reason);

    // Stays -1 unless the unit fell and a tile lies under it.
    int32_t pit = -1;
    if (reason == kFell)
        if (FieldManager* board = FieldManager::Instance; Live(board))
            if (Tile* under = board->GetTileAtPosition(position.x, position.y))
                pit = under->pitIndex;
    if (Condition* bounty = conditions->Data()[7])
        DungeonDecorator::SpawnConditionEffect(bounty->Source, position.x, position.y);
    // The combo is held between 1 and 5: a count of 0 is reported as 1, and a count of 8 as 5.
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        flow->ReportKill(kind, side, reason, pit, std::clamp(get_ComboCount(), 1, 5), position);
    if (reason != kReleased && Live(holdingTrap))
        holdingTrap->ReleaseUnit(this);
    if (conditions->Data()[9] != nullptr)
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        {
            // killBonusGold is static data, so its class must be set up before the value is read.
            GameGlobals::EnsureConstructed();
            const int32_t bonus = GameGlobals::killBonusGold;
            flow->ChangeGold(bonus, GameFlowManager::kGoldKill);
            DungeonDecorator::SpawnFloatingText(String::New("+" + std::to_string(bonus)), position.x,
                                                position.y + 0.12f,
                                                TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        }
    // This drop depends on the reason as well: a unit with condition 11 that falls or escapes
    // leaves no object.
    if (reason == kKilled && conditions->Data()[11] != nullptr)
        if (FieldManager* board = FieldManager::Instance; Live(board))
        {
            board->SpawnObjectAt(12, 0, position.x, position.y);
            DungeonDecorator::SpawnVanishEffect(position.x, position.y);
        }
    // Start normally fills body; a unit killed before that still has its rigid body found and put
    // to sleep.
    if (!Live(body))
        body = GetComponent<TavroEngine::Rigidbody2D>();
    if (Live(body))
        body->Sleep();
    // Layer 0 is the one SkillTargeting searches for fallen units, so a corpse can be found from
    // here on.
    get_gameObject()->set_layer(0);
}

// The first matching ending wins: damage type 3 removes the unit without any show, conditions 0
// and 6 shatter it, condition 9 turns it to gold, and the rest leave a corpse or gore. All endings
// but the corpse call Remove; a new one must do so too, or the dead object stays on the board.
void Unit::PlayDeathEffects(int32_t reason)
{
    const Vector2 p = get_Position();
    using TavroEngine::Random;
    if (lastDamageType == 3)
    {
        Remove();
        return;
    }
    if (conditions->Data()[0] != nullptr || conditions->Data()[6] != nullptr)
    {
        DungeonDecorator::SpawnBloodSplat(p);
        DungeonDecorator::SpawnDeathBurst(p);
        // Drawn in a statement of its own because C++ does not fix the order in which arguments
        // are evaluated; this keeps the two random draws in order.
        const int32_t pieces = Random::Range(4, 6);
        DungeonDecorator::SpawnScatter(pieces, p, 0.0f, 360.0f, Random::Range(0.5f, 1.5f));
        GameGlobals::PlayGroupSfxAt(String::New(UnitSounds::kShatterGroup), p.x, p.y);
        AchievementTracker::OnUnitBurst();
        Remove();
        return;
    }
    if (conditions->Data()[9] != nullptr)
    {
        GameGlobals::PlayGroupSfxAt(String::New(UnitSounds::kGoldDeathGroup), p.x, p.y);
        DungeonDecorator::SpawnKindEffect(Random::Range(10, 15), p);
        Remove();
        return;
    }
    // The draw comes last, so that a unit that cannot leave a corpse draws nothing for it.
    const bool corpse = HasAnimation(6) && height == 0.0f && hp > -3.0f && reason != kBuriedByBarricade &&
                        reason != kThrownAgainstImpact && Random::Range(0, 50) >= 1;
    // A corpse needs animation 6, a height of exactly 0 and limited overkill: a unit at -2.5 hit
    // points can leave one, a unit at -3 cannot. A random draw of 0 denies it even then.
    if (corpse)
    {
        // The chance is compared with a draw that starts at 1, so a chance of 0 stays silent. The
        // draw is made even when no sound is set.
        if (deathSoundChance >= Random::Range(1, 100) && !String::IsNullOrEmpty(deathSound))
            GameGlobals::PlayGroupSfxAt(deathSound, p.x, p.y);
        PlayAnimation(6);
        if (Live(sprite))
            if (auto* renderer = sprite->GetComponent<TavroEngine::Renderer>(); Live(renderer))
                renderer->set_sortingOrder(7);
        // Takes the place of Remove on this path: the routine destroys the object once the corpse
        // has faded.
        StartCoroutine(String::New("CorpseFadeRoutine"));
        if (kind == 6 || kind == 7)
            DungeonDecorator::SpawnBoneBits(Random::Range(4, 6), p);
        else if (kind == 15)
            DungeonDecorator::SpawnKindEffect(5, p);
        // Attached objects stay on the corpse, each tilted by up to 45 degrees either way and
        // flattened. Some may have been destroyed earlier, hence the test.
        for (TavroEngine::GameObject* attached : *attachedObjects)
        {
            if (!Live(attached))
                continue;
            TavroEngine::Transform* t = attached->get_transform();
            t->Rotate(Vector3(0.0f, 0.0f, float(Random::Range(-45, 45))));
            t->set_localScale(Vector3(1.0f, Random::Range(0.2f, 0.9f), 1.0f));
        }
        return;
    }
    if (kind == 28)
    {
        DungeonDecorator::SpawnGoreParticle(p, 0.5f);
        GameGlobals::PlaySfxAt(deathSound, p.x, p.y);
    }
    else
    {
        DungeonDecorator::SpawnBloodSplat(p);
        GameGlobals::PlayGroupSfxAt(String::New(UnitSounds::kDeathGroup), p.x, p.y);
        if (!String::IsNullOrEmpty(goreSprite))
        {
            // Kinds 7, 19 and 22 break into 4 pieces, others into 3. Kind 7 also skips the blood
            // and gets its bone bits further down.
            const int32_t pieces = kind == 7 || kind == 19 || kind == 22 ? 4 : 3;
            DungeonDecorator::SpawnGorePieces(goreSprite, pieces, p, Random::Range(0.5f, 2.0f));
            if (kind != 7)
            {
                const int32_t count = Random::Range(2, 4);
                DungeonDecorator::SpawnBloodPieces(count, p, 0.0f, 360.0f, Random::Range(0.5f, 2.0f));
            }
        }
        else
        {
            const int32_t count = Random::Range(5, 7);
            DungeonDecorator::SpawnBloodPieces(count, p, 0.0f, 360.0f, Random::Range(0.5f, 2.0f));
        }
    }
    if (kind == 6 || kind == 7)
        DungeonDecorator::SpawnBoneBits(Random::Range(4, 6), p);
    else if (kind == 15)
        DungeonDecorator::SpawnKindEffect(2, p);
    Remove();
}

// Starts the removal by name and returns; the object still exists while the caller finishes, which
// Kill relies on.
void Unit::Remove()
{
    StartCoroutine(String::New("RemoveRoutine"));
}

// Objects listed here are tilted and flattened when the unit leaves a corpse.
void Unit::AttachObject(TavroEngine::GameObject* attached)
{
    attachedObjects->Add(attached);
}

// Hook for subclasses. Kill calls it after the presentation and before the kill is reported.
void Unit::OnKilled(int32_t) {}

// Hook for subclasses, given the new hit points first and the old ones second. BerserkerUnit uses
// it to revive.
void Unit::OnHPLost(float, float) {}

// The picture points down at rotation 0, hence the 90 degrees: z = 0 gives about (0, -1) and z =
// 90 gives (1, 0). The factor turns degrees into radians. Without a live visual the unit faces
// down.
TavroEngine::Vector2 Unit::get_Facing()
{
    const float z = Live(visual) ? visual->get_localEulerAngles().z : 0.0f;
    const float angle = (z - 90.0f) * 0.017453292f;
    return Vector2(std::cos(angle), std::sin(angle));
}

// Looks at the first attack alone; a second attack with effect kind 2 does not count.
bool Unit::HasRangedAttack()
{
    return attackCount > 0 && attack1 != nullptr && attack1->effectKind == 2;
}

// Decided by the object's layer, not by its height. The object is fetched on first use because the
// question may come before Start has stored it.
bool Unit::get_IsFlying()
{
    if (ownObject == nullptr)
        ownObject = get_gameObject();
    return ownObject->get_layer() == kFlyingLayer;
}

// The yield puts the destruction off to a later step, so that Kill can still use the rigid body
// and the game object after it has called Remove. The removed flag is already set during that
// wait.
pravik::Routine Unit::RemoveRoutine()
{
    removed = true;
    co_yield nullptr;
    Object::Destroy(get_gameObject());
}

// The corpse lies for 5 seconds with removed still false, then fades within half a second and is
// destroyed.
pravik::Routine Unit::CorpseFadeRoutine()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(5.0f);
    removed = true;
    float elapsed = 0.0f;
    while (true)
    {
        // The clamp makes the last step land on exactly 0.5, so the sprite ends at an opacity of 0
        // and not below. At 0.25 it is half transparent.
        elapsed = std::clamp(elapsed + TavroEngine::Time::get_deltaTime(), 0.0f, 0.5f);
        if (Live(sprite))
            sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f - elapsed / 0.5f));
        if (elapsed >= 0.5f)
            break;
        co_yield nullptr;
    }
    Object::Destroy(get_gameObject());
}

} // namespace game

// The class record: fields in declaration order under their inspector
// headers, then the operations with the virtual slots in order.
namespace game
{
namespace
{
// The editor's section headers (white on blue) and field notes.
#define UNIT_SECTION(text)                                                                                   \
    PRAVIK_ATTRIBUTE(SectionHeaderAttribute, System::String::New(text), 0, 0, InspectorColorName::White,     \
                     InspectorColorName::Blue)
#define UNIT_NOTE(text) PRAVIK_ATTRIBUTE(FieldNoteAttribute, System::String::New(text), 1, 0)

// A section header hangs on one field, the first of its group, so it moves along if that field is
// moved.
const pravik::AttributeDecl kBasicStatsHeader[] = {UNIT_SECTION("Basic Stats")};
const pravik::AttributeDecl kSideTooltip[] = {UNIT_NOTE("Side:\nDo not use 'Ally' and 'Opponent'")};
const pravik::AttributeDecl kBaseHeightTooltip[] = {
    UNIT_NOTE("Base Height:\nSet as -1 when it is ground unit, 0.5 for flying units")};
const pravik::AttributeDecl kResistanceTooltip[] = {
    UNIT_NOTE("Physical resistance & Magic resistance:\n0 to 1 Scale(reduce 100% of "
              "damage when resistance is 1)")};
const pravik::AttributeDecl kAIHeader[] = {UNIT_SECTION("AI")};
const pravik::AttributeDecl kSkillsHeader[] = {UNIT_SECTION("Skills")};
const pravik::AttributeDecl kBattleStatsHeader[] = {UNIT_SECTION("Battle stats")};
const pravik::AttributeDecl kGoreHeader[] = {UNIT_SECTION("Gore")};
const pravik::AttributeDecl kSfxHeader[] = {UNIT_SECTION("SFX")};

// The copies that FrameScope fills are not listed here: they mean something only during one
// update. A field placed before the first of a group, such as kind or attackCount, lands under the
// previous header.
pravik::FieldInfo kUnitFields[] = {
    PRAVIK_FIELD(Unit, animator, kShown),
    PRAVIK_FIELD(Unit, visual, kShown),
    PRAVIK_FIELD(Unit, variant, kShown),
    PRAVIK_FIELD(Unit, entityInfo, kKept),
    PRAVIK_FIELD_ATTR(Unit, kind, kShown, kBasicStatsHeader),
    PRAVIK_FIELD_ATTR(Unit, side, kShown, kSideTooltip),
    PRAVIK_FIELD(Unit, baseSpeed, kShown),
    PRAVIK_FIELD(Unit, speed, kShown),
    PRAVIK_FIELD(Unit, actionPace, kShown),
    PRAVIK_FIELD(Unit, damageTakenFactor, kShown),
    PRAVIK_FIELD(Unit, velocity, kShown),
    PRAVIK_FIELD(Unit, maxHP, kShown),
    PRAVIK_FIELD(Unit, hp, kShown),
    PRAVIK_FIELD(Unit, physicalDamage, kShown),
    PRAVIK_FIELD(Unit, magicDamage, kShown),
    PRAVIK_FIELD(Unit, regeneration, kShown),
    PRAVIK_FIELD_ATTR(Unit, baseHeight, kShown, kBaseHeightTooltip),
    PRAVIK_FIELD_ATTR(Unit, physicalResistance, kShown, kResistanceTooltip),
    PRAVIK_FIELD(Unit, magicResistance, kShown),
    PRAVIK_FIELD_ATTR(Unit, fixedFacing, kShown, kAIHeader),
    PRAVIK_FIELD(Unit, ignoresUnits, kShown),
    PRAVIK_FIELD(Unit, steerWeight, kShown),
    PRAVIK_FIELD(Unit, steerLimitFactor, kShown),
    PRAVIK_FIELD(Unit, lastDamageType, kShown),
    PRAVIK_FIELD_ATTR(Unit, attackCount, kShown, kSkillsHeader),
    PRAVIK_FIELD(Unit, attack1, kShown),
    PRAVIK_FIELD(Unit, attack2, kShown),
    PRAVIK_FIELD(Unit, skillCount, kShown),
    PRAVIK_FIELD(Unit, skill1, kShown),
    PRAVIK_FIELD(Unit, skill2, kShown),
    PRAVIK_FIELD(Unit, aggroRadius, kShown),
    PRAVIK_FIELD_ATTR(Unit, attacks, kKept, kBattleStatsHeader),
    PRAVIK_FIELD(Unit, skills, kKept),
    PRAVIK_FIELD(Unit, target, kKept),
    PRAVIK_FIELD(Unit, selectedAction, kKept),
    PRAVIK_FIELD(Unit, attackReach, kKept),
    PRAVIK_FIELD(Unit, routeId, kKept),
    PRAVIK_FIELD(Unit, route, kKept),
    PRAVIK_FIELD(Unit, routeHasLink, kKept),
    PRAVIK_FIELD(Unit, reachedLink, kKept),
    PRAVIK_FIELD(Unit, spawnGroup, kKept),
    PRAVIK_FIELD(Unit, heading, kKept),
    PRAVIK_FIELD_ATTR(Unit, goreSprite, kShown, kGoreHeader),
    PRAVIK_FIELD(Unit, baseTint, kKept),
    PRAVIK_FIELD(Unit, tint, kKept),
    PRAVIK_FIELD(Unit, hitFlash, kKept),
    PRAVIK_FIELD(Unit, attachedObjects, kKept),
    PRAVIK_FIELD_ATTR(Unit, hurtSound, kShown, kSfxHeader),
    PRAVIK_FIELD(Unit, ownHurtSoundChance, kShown),
    PRAVIK_FIELD(Unit, deathSound, kShown),
    PRAVIK_FIELD(Unit, deathSoundChance, kShown),
    PRAVIK_FIELD(Unit, sourceId, kKept),
    PRAVIK_FIELD(Unit, engagementId, kKept),
    PRAVIK_FIELD(Unit, hitCount, kKept),
    PRAVIK_FIELD(Unit, state, kKept),
    PRAVIK_FIELD(Unit, height, kKept),
    PRAVIK_FIELD(Unit, healthBar, kKept),
    PRAVIK_FIELD(Unit, body, kKept),
    PRAVIK_FIELD(Unit, bodyCollider, kKept),
    PRAVIK_FIELD(Unit, removed, kKept),
    PRAVIK_FIELD(Unit, stunTime, kKept),
    PRAVIK_FIELD(Unit, holdingTrap, kKept),
    PRAVIK_FIELD(Unit, offFloorFrames, kKept),
    PRAVIK_FIELD(Unit, awayFromHomeTime, kKept),
    PRAVIK_FIELD(Unit, measuredSpeed, kKept),
    PRAVIK_FIELD(Unit, verticalVelocity, kKept),
    PRAVIK_FIELD(Unit, falling, kKept),
    PRAVIK_FIELD(Unit, separationToggle, kKept),
    PRAVIK_FIELD(Unit, separationPush, kKept),
    PRAVIK_FIELD(Unit, wallToggle, kKept),
    PRAVIK_FIELD(Unit, wallPush, kKept),
    PRAVIK_FIELD(Unit, colliderToggle, kKept),
    PRAVIK_FIELD(Unit, conditions, kKept),
    PRAVIK_FIELD(Unit, conditionEffects, kKept),
    PRAVIK_FIELD(Unit, reversed, kKept),
    PRAVIK_FIELD(Unit, typeFourFxTimer, kKept),
    PRAVIK_FIELD(Unit, typeThreeFxTimer, kKept),
    PRAVIK_FIELD(Unit, acquireCounter, kKept),
    PRAVIK_FIELD(Unit, selectCounter, kKept),
    PRAVIK_FIELD(Unit, hurtSoundReady, kKept),
    PRAVIK_FIELD(Unit, comboSources, kKept),
    PRAVIK_FIELD(Unit, comboStamp, kKept),
    PRAVIK_FIELD(Unit, homePosition, kKept),
    PRAVIK_FIELD(Unit, fallSpin, kKept),
    PRAVIK_FIELD(Unit, fallDuration, kKept),
    PRAVIK_FIELD(Unit, fallElapsed, kKept),
    PRAVIK_FIELD(Unit, fallBase, kKept),
    PRAVIK_FIELD(Unit, carriedConditions, kKept),
    PRAVIK_FIELD(Unit, exitPoints, kKept),
    PRAVIK_FIELD(Unit, ownObject, kKept),
    PRAVIK_STATIC_FIELD(Unit, LastInvaderUpdate, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Unit, s_PushOutResults, kKept),
};

// The entries up to OnHPLost follow the order of the virtual slots and must not be sorted or mixed
// with the others. RemoveRoutine and CorpseFadeRoutine are started by name as strings above, so a
// rename has to change those strings too.
pravik::MethodInfo kUnitMethods[] = {
    PRAVIK_CTOR(Unit, kPublicMethod),
    // The virtual slots after GameBehaviour's two, in order.
    PRAVIK_METHOD(Unit, TakeDamage, kOverride),
    PRAVIK_METHOD(Unit, get_IsDead, kOverrideAccessor),
    PRAVIK_METHOD(Unit, get_HP, kOverrideAccessor),
    PRAVIK_METHOD(Unit, set_HP, kOverrideAccessor),
    PRAVIK_METHOD(Unit, get_Height, kOverrideAccessor),
    PRAVIK_METHOD(Unit, set_Height, kOverrideAccessor),
    PRAVIK_METHOD(Unit, UpdateGuarding, kNewSlot),
    PRAVIK_METHOD(Unit, WalkRoute, kNewSlot),
    PRAVIK_METHOD(Unit, OnAnimationCompleted, kNewSlot),
    PRAVIK_METHOD(Unit, OnAnimationEvent, kNewSlot),
    PRAVIK_METHOD(Unit, OnKilled, kNewSlot),
    PRAVIK_METHOD(Unit, OnHPLost, kNewSlot),
    // Engine messages and the rest.
    PRAVIK_METHOD(Unit, Start, kPublicMethod),
    PRAVIK_METHOD(Unit, Update, kPublicMethod),
    PRAVIK_METHOD(Unit, Kill, kPublicMethod),
    PRAVIK_METHOD(Unit, Remove, kPublicMethod),
    PRAVIK_METHOD(Unit, PlayDeathEffects, kPublicMethod),
    PRAVIK_METHOD(Unit, AttachObject, kPublicMethod),
    PRAVIK_METHOD(Unit, get_EntityInfo, kAccessorMethod),
    PRAVIK_METHOD(Unit, GetInfoStrength, kPublicMethod),
    PRAVIK_METHOD(Unit, get_Variant, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_State, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_Target, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_Facing, kAccessorMethod),
    PRAVIK_METHOD(Unit, HasRangedAttack, kPublicMethod),
    PRAVIK_METHOD(Unit, get_HomePosition, kAccessorMethod),
    PRAVIK_METHOD(Unit, set_HomePosition, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_ReachedLink, kAccessorMethod),
    PRAVIK_METHOD(Unit, set_ReachedLink, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_FollowsLink, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_IsFlying, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_SourceId, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_Speed, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_StunTime, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_IsStunned, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_IsFalling, kAccessorMethod),
    PRAVIK_METHOD(Unit, set_HoldingTrap, kAccessorMethod),
    PRAVIK_METHOD(Unit, Steer, kPublicMethod),
    PRAVIK_METHOD(Unit, SteerToward, kPublicMethod),
    PRAVIK_METHOD(Unit, FollowRoute, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateSeparation, kPublicMethod),
    PRAVIK_METHOD(Unit, AvoidColliders, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateHeight, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateKnocked, kPublicMethod),
    PRAVIK_METHOD(Unit, ApplyKnockback, kPublicMethod),
    PRAVIK_METHOD(Unit, KnockbackNextFrame, kPublicMethod),
    PRAVIK_METHOD(Unit, SetState, kPublicMethod),
    PRAVIK_METHOD(Unit, Stun, kPublicMethod),
    PRAVIK_METHOD(Unit, PlayAnimation, kPublicMethod),
    PRAVIK_METHOD(Unit, PlayAnimationAtFrameRate, kPublicMethod),
    PRAVIK_METHOD(Unit, HasAnimation, kPublicMethod),
    PRAVIK_METHOD(Unit, TickSkillCooldowns, kPublicMethod),
    PRAVIK_METHOD(Unit, TryAcquireTarget, kPublicMethod),
    PRAVIK_METHOD(Unit, TrySelectSkill, kPublicMethod),
    PRAVIK_METHOD(Unit, UseSelectedSkill, kPublicMethod),
    PRAVIK_METHOD(Unit, ExecuteSelectedSkill, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateChasing, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateAttacking, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateReturning, kPublicMethod),
    PRAVIK_METHOD(Unit, ShouldPlayHurtSound, kPublicMethod),
    PRAVIK_METHOD(Unit, RestartHitFlash, kPublicMethod),
    PRAVIK_METHOD(Unit, GetTintColor, kPublicMethod),
    PRAVIK_METHOD(Unit, RecordDamageSource, kPublicMethod),
    PRAVIK_METHOD(Unit, get_ComboCount, kAccessorMethod),
    PRAVIK_METHOD(Unit, AddCondition, kPublicMethod),
    PRAVIK_METHOD(Unit, AddConditionIfAbsent, kPublicMethod),
    PRAVIK_METHOD(Unit, RecalculateConditionModifiers, kPublicMethod),
    PRAVIK_METHOD(Unit, UpdateConditions, kPublicMethod),
    PRAVIK_METHOD(Unit, SetConditionEffect, kPublicMethod),
    PRAVIK_METHOD(Unit, HasConditionEffect, kPublicMethod),
    PRAVIK_METHOD(Unit, RemoveConditionEffect, kPublicMethod),
    PRAVIK_METHOD(Unit, get_IsLargeKind, kAccessorMethod),
    PRAVIK_METHOD(Unit, SetSpawnPoint, kPublicMethod),
    PRAVIK_METHOD(Unit, RemoveRoutine, kPrivateMethod),
    PRAVIK_METHOD(Unit, CorpseFadeRoutine, kPrivateMethod),
    PRAVIK_METHOD(Unit, FallRoutine, kPrivateMethod),
    PRAVIK_METHOD(Unit, HitFlashRoutine, kPrivateMethod),
    PRAVIK_METHOD(Unit, HurtSoundCooldownRoutine, kPrivateMethod),
    PRAVIK_METHOD(Unit, KnockbackNextFrameRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Unit,
                    {.image = kGameImage, .name = "Unit", .fields = kUnitFields, .methods = kUnitMethods});

} // namespace game
