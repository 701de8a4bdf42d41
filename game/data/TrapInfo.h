#pragma once
// TrapInfo: one trap kind as the trap document describes it, with its tiers
// (TrapTierInfo) by tier number. Plain data: prices are the repository's.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/UnlockCondition.h"
#include "platform/pravik/CountedField.h"
#include "platform/pravik/collections/Dictionary.h"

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

// Moves on with every write to the fields of any trap record that the build
// menu and the build prices read (its kind, traits, base price, group and
// gate): while it stands, none of them was written.
struct TrapRecordWrites
{
    static inline uint64_t s_Writes = 0;
};

class TrapInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapInfo, pravik::Object)
public:
    void Ctor() { parentTrap = TrapType::None; }

    pravik::CountedField<TrapType, TrapRecordWrites> index;
    System::String* name; // text key
    System::String* desc; // text key
    System::String* icon;
    System::String* previewSprite;
    pravik::CountedField<bool, TrapRecordWrites> direction;     // placed facing one of four directions
    bool wall;                                                  // placed on wall cells
    pravik::CountedField<bool, TrapRecordWrites> positionInput; // the trap menu offers the position choice
    bool buildContinually;
    pravik::CountedField<int32_t, TrapRecordWrites>
        price; // base gold; negative for a group kind that is not built itself
    System::Collections::Generic::Dictionary<int32_t, TrapTierInfo*>* tiers; // by tier number, from 1
    pravik::CountedField<TrapType, TrapRecordWrites> parentTrap; // group kind; None when it has none
    pravik::CountedField<UnlockCondition*, TrapRecordWrites> unlockCondition; // may be null
};

} // namespace game
