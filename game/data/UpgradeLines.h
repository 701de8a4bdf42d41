#pragma once
// The permanent upgrade lines of trap kinds (TrapUpgradeInfo, with their
// perks) and of spells (SpellUpgradeInfo).
#include <cstdint>

#include "game/data/GameEnums.h"
#include "platform/pravik/CountedField.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// Moves on with every write of a trap upgrade line's values map (the map
// itself, not its entries, which the map's own version counts): while it
// stands, each line holds the map it held.
struct UpgradeLineWrites
{
    static inline uint64_t s_Writes = 0;
};

class TrapPerkInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapPerkInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t unlockLevel;
    System::String* name; // text key
    System::String* desc; // text key
    System::String* icon;
    System::Collections::Generic::Dictionary<System::String*, float>* values;
};

class TrapUpgradeInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TrapUpgradeInfo, pravik::Object)
public:
    // A line the document gives no maximum goes to level 50.
    void Ctor() { maxLevel = 50; }

    // The step from level k to k + 1 costs k gems.
    int32_t GetUpgradeCost(int32_t level) { return level; }
    // A new list of the perks unlocked below the level.
    System::Collections::Generic::List<TrapPerkInfo*>* GetPerksBelowLevel(int32_t level);

    TrapType ownerTrapIndex; // stamped with the map key on load
    System::String* icon;
    int32_t priceBase;
    float priceMultiplier;
    // Named per-level effect values; kPriceValueName is the price rule's.
    pravik::CountedField<System::Collections::Generic::Dictionary<System::String*, float>*, UpgradeLineWrites>
        values;
    System::Collections::Generic::List<TrapPerkInfo*>* perks;
    int32_t maxLevel;
};

class SpellUpgradeInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SpellUpgradeInfo, pravik::Object)
public:
    void Ctor() { maxLevel = 50; }

    // Raising a spell from a level costs that many upgrade points.
    int32_t GetUpgradePrice(int32_t level) { return level; }

    SpellType ownerTrapIndex; // stamped with the map key on load
    System::String* icon;
    System::Collections::Generic::Dictionary<System::String*, float>* values;
    int32_t maxLevel;
};

} // namespace game
