#pragma once
// TrapInfo: one trap kind as the trap document describes it, with its tiers
// (TrapTierInfo) by tier number. Plain data: prices are the repository's.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/UnlockCondition.h"
#include "platform/pravik/Collections/Dictionary.h"

namespace game
{

// One upgrade tier of a trap kind.
class TrapTierInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapTierInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t parentTier; // the tier this one is bought from
    System::String* icon;
    System::String* name; // text key
    System::String* desc; // text key
    int32_t price;        // base gold, scaled by the repository
    float damageBonus;
    float cooldownBonus;  // seconds off the cooldown
    pravik::Object* perk; // carried, not read by the board or the repository
};

class TrapInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapInfo, pravik::Object)
public:
    void Ctor() { parentTrap = TrapType::None; }

    TrapType index;
    System::String* name; // text key
    System::String* desc; // text key
    System::String* icon;
    System::String* previewSprite;
    bool direction;     // placed facing one of four directions
    bool wall;          // placed on wall cells
    bool positionInput; // the trap menu offers the position choice
    bool buildContinually;
    int32_t price; // base gold; negative for a group kind that is not built itself
    System::Collections::Generic::Dictionary<int32_t, TrapTierInfo*>* tiers; // by tier number, from 1
    TrapType parentTrap;              // group kind; None when it has none
    UnlockCondition* unlockCondition; // may be null
};

} // namespace game
