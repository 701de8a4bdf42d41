/*
 * Runs a tap-driven gamble as a chain of events and coroutines. A tap on a ready trap fires it,
 * and frame events then count towards a roll, which stores its result in `outcome` before the
 * reveal starts. The reveal drops the icon into place, pauses for a second and has the stored
 * outcome carried out. Any outcome but a bust ends with a delayed reload clip. The bust chance
 * lives on between rolls and some results raise it, so later rolls can be riskier.
 */
#include "game/traps/FortuneTrap.h"

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

void FortuneTrap::Ctor()
{
    // The base constructor goes first so that the values below stand over anything it sets.
    // bustChance is in thousandths: 5 means draws 0 to 4, or 0.5%.
    Trap::Ctor();
    rollAt = 30.0f;
    resetDelay = 3.0f;
    bustChance = 5.0f;
}

void FortuneTrap::OnPositionInput(Vector2)
{
    if (get_IsReady())
        Fire();
}

void FortuneTrap::AfterPlaced()
{
    px2dSpriteAnimator* clips = pravik::NotNull(animator);
    // Combine keeps the handlers already attached to the animator; a plain assignment would drop
    // them.
    clips->onFrameEvent = pravik::Combine(
        clips->onFrameEvent, pravik::NewDelegate<px2dFrameEventHandler, &FortuneTrap::PlaySpin>(this));
}

void FortuneTrap::PlaySpin(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    PlayAnimation(kSpinClip);
}

void FortuneTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    CountAndRoll();
}

// The tests run in ascending order, so each band starts where the one before it ends. With bust at
// 5: 0-4 bust, 5-149 storm, 150-399 small gold, 400-449 big gold, 450-649 points, 650-999 blank. A
// higher bust chance eats into the storm band first: at 105, draws 5 to 104 turn from storm into
// bust.
int32_t FortuneTrap::PickOutcome(int32_t draw, float& bust)
{
    if (float(draw) < bust)
        return kBust;
    if (draw <= 149)
        return kStorm;
    if (draw <= 399)
        return kSmallGold;
    if (draw <= 449)
    {
        // The draw has already been compared with bust, so the rise counts from the next roll on.
        bust += 1.0f;
        return kBigGold;
    }
    if (draw <= 649)
    {
        bust += 1.0f;
        return kPoints;
    }
    return kBlank;
}

bool FortuneTrap::CountAndRoll()
{
    counter += 1.0f;
    // Compared exactly: a roll count of 0 or less, or a fraction, never rolls.
    if (counter != rollAt)
        return false;
    // ApplyOutcome takes no argument and reads this field once the reveal is over, so it must be
    // set before the coroutine starts.
    outcome = PickOutcome(TavroEngine::Random::Range(0, 1000), bustChance);
    if (Object::op_Implicit(resultIcon))
        resultIcon->SetSpriteByName(System::String::Format(kIconFormat, outcome));
    counter = 0.0f;
    StartCoroutine(System::String::New(kRevealRoutine));
    return true;
}

void FortuneTrap::PlaceIcon(float height)
{
    if (!Object::op_Implicit(resultIcon))
        return;
    // The position is read afresh on each call, so the icon stays with the trap if it moves.
    const Vector3 at = get_transform()->get_position();
    resultIcon->get_transform()->set_position(Vector3(get_X(), get_Y() + height, at.z + 0.1f));
}

// Height falls from 0.06 to -0.01 over 0.7 seconds, then rises to about 0 in 0.05, a small bounce.
// The second curve starts at the height where the first one ends, so the icon does not jump
// between them.
pravik::Routine FortuneTrap::RevealRoutine()
{
    float height = 0.0f;
    for (float t = 0.0f; t < 0.7f; t += TavroEngine::Time::get_deltaTime())
    {
        const float b = std::sin(-t * 1.5707964f / 0.7f);
        height = (b + 1.0f) * (b + 1.0f) * 0.07f - 0.01f;
        PlaceIcon(height);
        PlayAnimation(kRollingClip);
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.05f; t += TavroEngine::Time::get_deltaTime())
    {
        const float b = std::sin(t * 1.5707964f / 0.05f);
        height = (1.0f - b) * -0.010000002f;
        PlaceIcon(height);
        PlayAnimation(kRollingClip);
        co_yield nullptr;
    }
    PlaceIcon(height);
    co_yield pravik::New<TavroEngine::WaitForSeconds>(1.0f);
    ApplyOutcome();
}

pravik::Routine FortuneTrap::ResetRoutine()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(resetDelay);
    PlayAnimation(kReloadClip);
}

int32_t FortuneTrap::LightningStorm()
{
    for (int32_t i = 1; i <= 3; ++i)
        GameGlobals::PlaySfxAt(System::String::Format(kStormSoundFormat, i), get_X(), get_Y());
    int32_t struck = 0;
    List<Unit*>* targets = GetTargetsInArea();
    // The limit counts list slots, not strikes: an empty entry uses up one of the 20 but is left
    // out of the result.
    for (int32_t i = 0; i < targets->get_Count() && i < kStormLimit; ++i)
    {
        Unit* unit = targets->get_Item(i);
        if (!Object::op_Implicit(unit))
            continue;
        // A tenth of the unit's maximum health, capped at 100: 400 gives 40, 1500 gives 100. Units
        // of kind 25 take damageBonus alone.
        const float bonus = unit->kind == 25 ? 0.0f : std::min(0.1f * unit->maxHP, 100.0f);
        DungeonDecorator::SpawnLightning(this, unit, bonus + damageBonus);
        ++struck;
    }
    return struck;
}

void FortuneTrap::ApplyOutcome()
{
    GameFlowManager* flow = GameFlowManager::Instance;
    auto sound = [&](const char* name)
    { GameGlobals::PlaySfxAt(System::String::New(name), get_X(), get_Y()); };
    auto text = [&](const char* format, int32_t amount)
    {
        DungeonDecorator::SpawnFloatingText(System::String::Format(format, amount), get_X(), get_Y(),
                                            TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    };
    // The clip, sound and text play even without a flow manager; only the payment needs one.
    auto payGold = [&](int32_t amount)
    {
        PlayAnimation(kWinClip);
        sound(kWinSound);
        text(kGoldTextFormat, amount);
        if (Object::op_Implicit(flow))
            flow->ChangeGold(amount, GameFlowManager::kGoldTraps);
    };
    switch (outcome)
    {
    case kBust:
    {
        PlayAnimation(kLoseClip);
        DungeonDecorator::SpawnExplosion(Vector2(get_X(), get_Y()), kBustExplosion);
        FieldManager* board = FieldManager::Instance;
        if (Object::op_Implicit(board) && tile != nullptr)
            board->RemoveOccupant(tile->row, tile->col);
        // Returning here skips the shared tail of the switch, so no reload clip is scheduled after
        // a bust.
        return;
    }
    case kStorm:
        PlayAnimation(kWinClip);
        LightningStorm();
        break;
    case kBigGold:
        payGold(kBigGoldAmount);
        break;
    case kSmallGold:
        payGold(kSmallGoldAmount);
        break;
    case kPoints:
        // Outside a stage there is no counter to take the points: refused.
        if (Object::op_Implicit(flow) && flow->AddExp(kPointsAmount))
        {
            PlayAnimation(kWinClip);
            sound(kJackpotSound);
            text(kPointsTextFormat, kPointsAmount);
        }
        else
        {
            PlayAnimation(kLoseClip);
            sound(kLoseSound);
            text(kPointsTextFormat, 0);
            // A refusal makes the next rolls far riskier: from 5, the bust chance goes to 105, or
            // 10.5%.
            bustChance += kRefusedBustRise;
        }
        break;
    default:
        PlayAnimation(kLoseClip);
        sound(kLoseSound);
        break;
    }
    StartCoroutine(System::String::New(kResetRoutine));
}

namespace
{
pravik::FieldInfo kFortuneFields[] = {
    PRAVIK_FIELD(FortuneTrap, outcome, kRunField),       PRAVIK_FIELD(FortuneTrap, resultIcon, kPrefabField),
    PRAVIK_FIELD(FortuneTrap, rollAt, kPrefabField),     PRAVIK_FIELD(FortuneTrap, resetDelay, kPrefabField),
    PRAVIK_FIELD(FortuneTrap, bustChance, kPrefabField), PRAVIK_FIELD(FortuneTrap, counter, kRunField),
};
// StartCoroutine gets its routines as strings, and kRevealRoutine and kResetRoutine spell two of
// the names listed here. Renaming either method means changing its string as well.
pravik::MethodInfo kFortuneMethods[] = {
    PRAVIK_CTOR(FortuneTrap, kPublicMethod),
    PRAVIK_METHOD(FortuneTrap, OnPositionInput, kVirtualMethod),
    PRAVIK_METHOD(FortuneTrap, AfterPlaced, kVirtualMethod),
    PRAVIK_METHOD(FortuneTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(FortuneTrap, PlaySpin, kPublicMethod),
    PRAVIK_METHOD(FortuneTrap, CountAndRoll, kPublicMethod),
    PRAVIK_METHOD(FortuneTrap, ApplyOutcome, kPublicMethod),
    PRAVIK_METHOD(FortuneTrap, LightningStorm, kPublicMethod),
    PRAVIK_METHOD(FortuneTrap, RevealRoutine, kPrivateMethod),
    PRAVIK_METHOD(FortuneTrap, ResetRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FortuneTrap, {.image = kGameImage,
                                  .name = "FortuneTrap",
                                  .fields = kFortuneFields,
                                  .methods = kFortuneMethods});

} // namespace game
