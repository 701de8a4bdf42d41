/*
 * Drives a placed spell from its animation and decides the two spells that are cast straight onto
 * a tile. A placed object takes its source id in Start, has its damage raised once in
 * ApplyUpgrades and then waits for clip events, whose text makes it leave, finish or fire; firing
 * reaches the concrete spell through the virtual OnFire. TryCastOnTile is a separate static path
 * that needs no spell object. A dry run there passes the same tests and shows the same refusals as
 * a cast and leaves out only the effect.
 */
#include "game/spells/SpellTrap.h"
#include "game/plugins/Live.h"

#include "game/board/DefendedObject.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/UpgradeLines.h"
#include "game/effects/DungeonDecorator.h"
#include "game/hud/HudController.h"
#include "game/spells/SpellState.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/traps/Barricade.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

namespace
{
// The layer of the defended objects' parts.
constexpr int32_t kDefendedObjectMask = 1 << 23;

// Null text matches no prefix, so a frame without event text does nothing.
bool StartsWith(System::String* text, const char* prefix)
{
    return text != nullptr && text->StartsWith(System::String::New(prefix));
}
} // namespace

void SpellTrap::Ctor()
{
    Trap::Ctor();
    spellKind = SpellType::None;
    running = true;
}

void SpellTrap::Start()
{
    Trap::Start();
    // Computed here and not in the constructor, because the prefab sets spellKind in between; kind
    // 3 gives 1003. It follows the base start so that the spell's id is the one that stays.
    sourceKind = int32_t(spellKind) + kSourceIdBase;
    isSpell = true;
}

int32_t SpellTrap::GetLevel()
{
    return SpellState::GetLevel(spellKind);
}

void SpellTrap::ApplyUpgrades()
{
    if (powerDone)
        return;
    // The damage is multiplied in place, so a second pass would compound the bonus. The flag is
    // set before the line is looked up, so a spell without upgrade values is not looked up again
    // either.
    powerDone = true;
    SpellUpgradeInfo* line = DataRepository::GetSpellUpgradeInfo(spellKind);
    if (line == nullptr || line->values == nullptr)
        return;
    const int32_t level = GetLevel();
    System::String* name = System::String::New(SpellState::kPowerValueName);
    for (auto entry : *line->values)
    {
        // At level 5 with an entry of 0.1 the factor is 4 * 0.1 + 1 = 1.4, so a damage of 50
        // becomes 70; level 1 keeps the damage as it is.
        if (System::String::Equals(entry.key, name))
            damage = damage * (float(level - 1) * entry.value + 1.0f);
    }
}

void SpellTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip* clip, int32_t frame)
{
    if (clip == nullptr)
        return;
    OnAnimationEvent(clip->FrameAt(frame)->eventText);
}

void SpellTrap::OnAnimationEvent(System::String* eventText)
{
    // Only the start of the text counts, so "fire2" fires as well. None of the three names begins
    // with another, so the order of the tests does not affect the result.
    if (StartsWith(eventText, kLeaveEvent))
    {
        running = false;
        // The board finds the trap by the row and column of its tile, so the tile must be set by
        // the time the leave event comes.
        Tile* own = pravik::NotNull(tile);
        pravik::NotNull(FieldManager::Instance)->RemoveAttachedTrap(own->row, own->col);
    }
    else if (StartsWith(eventText, kFinishEvent))
    {
        finished = true;
        running = false;
    }
    else if (StartsWith(eventText, kFireEvent))
        OnFire();
}

bool SpellTrap::CanBoostTrapKind(int32_t kind)
{
    switch (kind)
    {
    case 2:
    case 4:
    case 6:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
        return false;
    // The list names exclusions: a trap kind added later can be boosted unless it is entered
    // above.
    default:
        return true;
    }
}

void SpellTrap::ShowRefusal(const char* key)
{
    // Takes a text key, which is translated here, and shows the message in red.
    pravik::NotNull(HudController::Instance)
        ->ShowElement(TextLocalizer::Get(System::String::New(key)), kMessageElement,
                      TavroEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

bool SpellTrap::TryCastOnTile(int32_t kind, Tile* tile, bool dryRun)
{
    const bool mastered = SpellState::GetLevel(SpellType(kind)) >= kMasteryLevel;
    if (kind == kBoostKind)
    {
        // A tile whose trap is no longer live counts as empty and gets the same refusal.
        Trap* trap = Live(pravik::NotNull(tile)->trap) ? tile->trap : nullptr;
        if (trap == nullptr)
        {
            ShowRefusal(kNoTrapMessage);
            return false;
        }
        if (!CanBoostTrapKind(int32_t(trap->kind)))
        {
            ShowRefusal(kNotAllowedMessage);
            return false;
        }
        if (!dryRun)
        {
            // Level 10 lowers the factor from 0.5 to 0.3; the duration stays 9.9 seconds.
            trap->SpeedBoost(mastered ? kMasteredBoostFactor : kBoostFactor, kBoostSeconds);
            DungeonDecorator::SpawnTargetMarker(trap);
        }
        return true;
    }
    if (kind == kRepairKind)
    {
        // The barricade on the tile: its second slot, or a blocking trap standing there.
        Barricade* barricade = nullptr;
        // The blocking slot has precedence: while it holds a live object the trap slot is not
        // looked at, even if that object is no Barricade. In the second test kRepairKind serves as
        // a trap kind.
        if (Live(pravik::NotNull(tile)->blockingObject))
            barricade = pravik::As<Barricade>(tile->blockingObject);
        else if (Live(tile->trap) && int32_t(tile->trap->kind) == kRepairKind)
            barricade = pravik::As<Barricade>(tile->trap);
        // A barricade settles the cast, repaired or refused; the defended object is considered
        // only when there is none.
        if (barricade != nullptr)
        {
            if (barricade->durability >= barricade->maxDurability)
            {
                ShowRefusal(kAlreadyFullMessage);
                return false;
            }
            if (!dryRun)
                barricade->Repair(mastered);
            return true;
        }
        // The defended object is found by physics, not through the tile: a circle of 0.08 around
        // the tile's position must touch a collider on its layer, and the part that is hit leads
        // to its owner.
        const TavroEngine::Vector2 at = tile->get_Position();
        auto* found = TavroEngine::Physics2D::OverlapCircle(at, kDefendedObjectReach, kDefendedObjectMask);
        auto* part = Live(found) ? found->GetComponent<DefendedObjectPart>() : nullptr;
        DefendedObject* target = part != nullptr ? part->get_Owner() : nullptr;
        // Nothing to repair is refused silently; only a target at full strength shows a message.
        if (!Live(target))
            return false;
        if (target->get_HitPoints() >= target->maxHitPoints)
        {
            ShowRefusal(kAlreadyFullMessage);
            return false;
        }
        if (!dryRun)
            target->Repair(mastered);
        return true;
    }
    return false;
}

namespace
{
pravik::FieldInfo kSpellTrapSpellFields[] = {
    PRAVIK_FIELD(SpellTrap, spellKind, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, effect1, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, effect2, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, effect3, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, effect4, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, damage, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellTrap, isSpell, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpellTrap, finished, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpellTrap, running, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpellTrap, powerDone, pravik::kFieldPrivate),
};
pravik::MethodInfo kSpellTrapSpellMethods[] = {
    PRAVIK_CTOR(SpellTrap, kPublicMethod),
    PRAVIK_METHOD(SpellTrap, TryCastOnTile, kStaticMethod),
    PRAVIK_METHOD(SpellTrap, CanBoostTrapKind, kStaticMethod),
    PRAVIK_METHOD(SpellTrap, OnFire, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpellTrap, {.image = kGameImage,
                                .name = "SpellTrap",
                                .fields = kSpellTrapSpellFields,
                                .methods = kSpellTrapSpellMethods});

} // namespace game
